// The sample world's pictures a trainee reads on the pages, decoded as the engine decodes them:
// the cock is one handle on the colour key, so the page shows one cock that turns; the M62's
// machine room fills the sample's 768-pixel screen and its title stands below the jumper buttons.
#ifdef CABSIM_SAMPLE_WORLD_TOOL

#include <array>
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

TDecoded Decode(const std::filesystem::path& File) {
  TDecoded d;
  int channels = 0;
  unsigned char* pixels = stbi_load(File.c_str(), &d.Width, &d.Height, &channels, 3);
  if (pixels == nullptr) return d;
  d.Rgb.assign(pixels, pixels + static_cast<size_t>(d.Width) * d.Height * 3);
  stbi_image_free(pixels);
  return d;
}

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

TEST_F(SamplePictures, TheM62MachineRoomFillsTheScreenWithItsTitleClearOfTheButtons) {
  const TDecoded room = Decode(Root / "Data/m62/machinnoe.bmp");
  ASSERT_GT(room.Width, 0);
  EXPECT_GE(room.Height, 768);
  EXPECT_GE(room.Width, 1024);
  // The jumper buttons (48 pixels high) stay at the screen's top left whatever the scroll: above
  // the title's line there is only paper.
  const auto paper = room.At(room.Width / 2, 5);
  int ink = 0, inkUnder = 0;
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < room.Width; x += 2) ink += room.At(x, y) != paper;
  for (int y = 56; y < 130; ++y)
    for (int x = 0; x < room.Width; x += 2) inkUnder += room.At(x, y) != paper;
  EXPECT_EQ(ink, 0);
  EXPECT_GT(inkUnder, 200);  // the title
  // The bottom rows are the page's, not black.
  EXPECT_FALSE(Dark(room.At(room.Width / 2, room.Height - 5)));
}

}  // namespace

#endif
