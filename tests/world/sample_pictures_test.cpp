// The sample world's pictures a trainee reads on the pages, decoded as the engine decodes them:
// the cock is one handle on the colour key, so the page shows one cock that turns; the M62's
// machine room fills the sample's 768-pixel screen and its title stands below the jumper buttons.
#ifdef CABSIM_SAMPLE_WORLD_TOOL

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct TDecoded {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgb;
  std::array<int, 3> At(int X, int Y) const {
    const size_t i = (static_cast<size_t>(Y) * Width + X) * 3;
    return {Rgb[i], Rgb[i + 1], Rgb[i + 2]};
  }
};

TDecoded Decode(const std::filesystem::path& File, int Channels = 3) {
  TDecoded d;
  int channels = 0;
  unsigned char* pixels = stbi_load(File.c_str(), &d.Width, &d.Height, &channels, Channels);
  if (pixels == nullptr) return d;
  d.Rgb.assign(pixels, pixels + static_cast<size_t>(d.Width) * d.Height * Channels);
  stbi_image_free(pixels);
  return d;
}

// The alpha of pixel (X, Y) of a picture decoded with four channels.
int AlphaAt(const TDecoded& D, int X, int Y) { return D.Rgb[(static_cast<size_t>(Y) * D.Width + X) * 4 + 3]; }

class SamplePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = std::filesystem::temp_directory_path() / ("cabsim-sample-pictures-" + std::to_string(getpid()));
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }
  static inline std::filesystem::path Root;
};

bool Dark(const std::array<int, 3>& C) { return C[0] < 12 && C[1] < 12 && C[2] < 12; }
bool Reddish(const std::array<int, 3>& C) { return C[0] > 150 && C[1] < 90 && C[2] < 90; }

TEST_F(SamplePictures, TheCockIsOneHandleOnTheColourKey) {
  const TDecoded cock = Decode(Root / "Data/loc/kran.jpg");
  ASSERT_GT(cock.Width, 0);
  EXPECT_EQ(cock.Width, cock.Height);  // turned a quarter, it keeps its box
  const int c = cock.Width / 2;
  // The handle runs across the whole picture one way (along the pipe while open) ...
  EXPECT_TRUE(Reddish(cock.At(cock.Width / 10, c)));
  EXPECT_TRUE(Reddish(cock.At(cock.Width - 1 - cock.Width / 10, c)));
  // ... and not the other way, and nothing else stands beside it: the corners are the key colour.
  EXPECT_FALSE(Reddish(cock.At(c, cock.Height / 10)));
  EXPECT_TRUE(Dark(cock.At(c, 2)));
  for (const auto& [x, y] : {std::pair{2, 2}, {cock.Width - 3, 2}, {2, cock.Height - 3}, {cock.Width - 3, cock.Height - 3}})
    EXPECT_TRUE(Dark(cock.At(x, y))) << x << "," << y;
}

TEST_F(SamplePictures, TheM62MachineRoomFillsTheScreenClearOfTheButtons) {
  const TDecoded room = Decode(Root / "Data/m62/machinnoe.bmp");
  ASSERT_GT(room.Width, 0);
  EXPECT_GE(room.Height, 768);
  EXPECT_GE(room.Width, 1024);
  // The jumper buttons stay at the screen's top left whatever the scroll: under them there is only
  // the page's plain ground, whatever it is.
  const auto ground = room.At(2, 2);
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ink += std::abs(room.At(x, y)[0] - ground[0]) > 40;
  EXPECT_EQ(ink, 0);
  // The ways back into the cab and out are marked where they are clicked.
  const auto outlined = [&](int X1, int Y1, int X2, int Y2) {
    int n = 0;
    for (int y = Y1; y <= Y2; ++y)
      for (int x = X1; x <= X2; ++x) n += room.At(x, y)[0] > 180 && room.At(x, y)[1] > 150 && room.At(x, y)[2] < 120;
    return n;
  };
  EXPECT_GT(outlined(97, 163, 205, 208), 2 * (108 + 45));  // into the cab
  EXPECT_GT(outlined(224, 164, 273, 308), 2 * (49 + 144));  // out
  // The bottom rows are the page's, not black.
  EXPECT_FALSE(Dark(room.At(room.Width / 2, room.Height - 5)));
}

// The pressure gauges of the pages are drawn at 0.4 to 0.43 of their picture: the digits of the
// dial stand at least 10 pixels high there.
TEST_F(SamplePictures, PageGaugeDigitsStandTenPixelsHighOnThePage) {
  const TDecoded dial = Decode(Root / "Data/loc/manometr.bmp");
  ASSERT_GT(dial.Width, 0);
  // The "0" at the scale's start, 225 degrees round from the right, 0.62 of the radius out.
  const double r = dial.Width / 2.0 - 2, pi = 3.14159265358979;
  const int cx = static_cast<int>(dial.Width / 2.0 + std::cos(225 * pi / 180) * r * 0.62);
  const int cy = static_cast<int>(dial.Height / 2.0 - std::sin(225 * pi / 180) * r * 0.62);
  const int reach = static_cast<int>(r * 0.14);
  int top = dial.Height, bottom = -1;
  for (int y = cy - reach; y <= cy + reach; ++y)
    for (int x = cx - reach; x <= cx + reach; ++x)
      if (Dark(dial.At(x, y)) || (dial.At(x, y)[0] < 80 && dial.At(x, y)[2] < 80)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, top) << "no digit at " << cx << "," << cy;
  EXPECT_GE((bottom - top + 1) * 0.4, 10.0) << bottom - top + 1 << " pixels in the picture";
}

// The high-voltage chamber's door covers the whole page 9 of both ChS4 models: a grille through
// which the page shows, its top rail below the page's title.
TEST_F(SamplePictures, TheHighVoltageChambersDoorIsAGrilleBelowThePageTitle) {
  int doors = 0;
  for (const char* folder : {"Data/chs4", "Data/chs4kvr"}) {
    const std::filesystem::path file = Root / folder / "door4.bmp";
    if (!std::filesystem::exists(file)) continue;
    ++doors;
    const TDecoded door = Decode(file, 4);
    ASSERT_EQ(door.Width, 1024) << folder;
    ASSERT_EQ(door.Height, 768) << folder;
    int clear = 0, all = 0;
    for (int y = 0; y < door.Height; y += 4)
      for (int x = 0; x < door.Width; x += 4) {
        clear += AlphaAt(door, x, y) == 0;
        ++all;
      }
    EXPECT_GT(clear, all * 3 / 4) << folder;  // mostly the page behind it
    for (int x = 100; x < 600; x += 10)
      for (int y = 0; y < 40; ++y) EXPECT_EQ(AlphaAt(door, x, y), 0) << folder << " title at " << x << "," << y;
    EXPECT_EQ(AlphaAt(door, 5, 400), 255) << folder;      // the frame
    EXPECT_EQ(AlphaAt(door, 512, 50), 255) << folder;     // the top rail
    EXPECT_EQ(AlphaAt(door, 50, 400), 0) << folder;       // between the bars
  }
  EXPECT_GE(doors, 1);
}

}  // namespace

#endif
