// The ChS8's sample data: every cab model has the frames the cab draws, every picture its records
// show exists at a size whose hit box stays on its page, and the page pictures outline each
// clickable item where it is clicked, with their labels clear of one another.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_state.h"
#include "tests/locos/page_labels.h"
#include "tests/locos/sample_files.h"
#include "tools/sample/chs4.h"
#include "tools/sample/chs8.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"

namespace {

namespace fs = std::filesystem;
using sample_files::FramesOf;
using sample_files::PixelOf;

std::string Bytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width and height of a BMP or TGA the sample writer saved.
std::pair<int, int> SizeOf(const fs::path& File) {
  const std::string d = Bytes(File);
  auto le = [&](size_t At) { return int(uint8_t(d[At])) | int(uint8_t(d[At + 1])) << 8; };
  if (File.extension() == ".tga") return d.size() >= 18 ? std::make_pair(le(12), le(14)) : std::make_pair(0, 0);
  return d.size() >= 26 ? std::make_pair(le(18), le(22)) : std::make_pair(0, 0);
}

class Chs8Sample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = fs::temp_directory_path() / ("cabsim-chs8-sample-" + std::to_string(::getpid()));
    ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    sample::WriteChs8Data(Root, "001");
  }
  static void TearDownTestSuite() { fs::remove_all(Root); }
  static inline fs::path Root;
};

TEST_F(Chs8Sample, CabModelsHaveTheFramesTheCabDraws) {
  const fs::path cab = Root / "Data/chs8/001";
  const struct {
    const char* File;
    int Frames;
  } models[] = {
      {"chs8a.dmd", 2},   // frame Round(pantograph position): 0 or 1
      {"chs8b.dmd", 1},      {"cab_stenki.dmd", 1},  {"pult.dmd", 1},        {"kontroller.dmd", 2},
      {"reversivka.dmd", 3}, {"limb_gv.dmd", 2},     {"paketnik.dmd", 8},    {"strelka_man.dmd", 2},
      {"lamp.dmd", 2},       {"limb_otopl.dmd", 2},  {"strelka_amp.dmd", 2}, {"pss.dmd", 1},
      {"propusk.dmd", 1},    {"lamp_ept.dmd", 2},    {"reostat_kontr.dmd", 3}, {"paketnik2.dmd", 3},
  };
  for (const auto& m : models) EXPECT_EQ(FramesOf(cab / m.File), m.Frames) << m.File;
  for (const char* texture : {"chs8.bmp", "inside.bmp", "cab_pult.tga", "lamp_vspom.bmp", "lamp_zem_vp.bmp",
                              "lamp_380.bmp"})
    EXPECT_TRUE(fs::exists(cab / texture)) << texture;
  EXPECT_TRUE(fs::exists(Root / "Data/sound/chs8/chs8_tifon.wav"));
  EXPECT_TRUE(fs::exists(Root / "Data/sound/chs8/PSpshik.wav"));
}

// Each picture a record shows, as large as its hit box may be: inside its page, the drive pictures
// filling the hand drive's zones (x 101..187, y 544..624), the wheel's height giving its radius, the
// doors drawn into their boxes.
TEST_F(Chs8Sample, PicturesAreSizedForTheirHitBoxes) {
  const fs::path data = Root / "Data/chs8";
  for (int phase = 10; phase <= 45; phase += 5)
    EXPECT_EQ(SizeOf(data / ("p157_" + std::to_string(phase) + ".bmp")), std::make_pair(86, 80)) << phase;
  sample::LoadRecorded(Chs8Load);
  // The wheel is round: its height, scaled, is the radius the registry keeps, so the wheel drawn
  // at the wheelset's centre stays on the plan.
  const auto [wheelWidth, wheelHeight] = SizeOf(data / "koleso.bmp");
  EXPECT_EQ(wheelWidth, wheelHeight);
  for (const TWheelset& w : Gear.Wheelsets) {
    const double radius = std::lround(wheelHeight * w.Scale / 2);
    EXPECT_TRUE(w.X - radius >= 0 && w.X + radius <= sample::PageWidth && w.Y + radius <= sample::PageHeight) << w.X;
  }
  // Every control, indicator and hand brake picture: its scaled box stays on the 1024 x 768 page.
  const auto onPage = [&](uint32_t Handle, int X, int Y, double Scale, const std::string& What) {
    const std::string file = sample::RecordedFile(Handle);
    if (file.empty()) return;
    const auto [w, h] = SizeOf(sample::DataFile(Root, file));
    EXPECT_GT(w, 0) << What << " " << file;
    EXPECT_LE(X + w * Scale, sample::PageWidth + 0.5) << What << " " << file;
    EXPECT_LE(Y + h * Scale, sample::PageHeight + 0.5) << What << " " << file;
  };
  for (const TSwitch& c : Cab.Switches)
    for (int p = 0; p <= 9; ++p) onPage(c.Pictures[p], c.X, c.Y, c.Scale, std::to_string(c.Id));
  for (const TIndicator& i : Cab.Indicators)
    for (int s = -2; s <= 2; ++s) onPage(i.Pictures[s], i.X, i.Y, i.Scale, std::to_string(i.ElementId));
  for (const THandBrake& h : Gear.HandBrakes)
    for (int s = 0; s <= 1; ++s) onPage(h.Pictures[s], h.X, h.Y, h.Scale, "hand brake");
  // A door's picture is drawn into the door's box, whatever its size.
  for (const TDoor& d : Cab.Doors) EXPECT_GT(SizeOf(sample::DataFile(Root, sample::RecordedFile(d.Picture))).first, 0) << d.Page;
  ResetModelTables();
  ResetChs8State();
}

// The page pictures outline what is clicked where it is clicked: the controls 8501 and 8502 of
// block 850, a breaker, a cock and the jumper terminals of pages 11 and 12.
TEST_F(Chs8Sample, PagesOutlineEachItemWhereItIsClicked) {
  const std::vector<int> outline = {250, 220, 40};
  const fs::path data = Root / "Data/chs8";
  EXPECT_EQ(PixelOf(data / "azv_850blok1.bmp", 266, 301), outline);  // control 8501
  EXPECT_EQ(PixelOf(data / "azv_850blok2.bmp", 266, 301), outline);  // control 8502
  EXPECT_EQ(PixelOf(data / "azv_850blok1.bmp", 632, 30), outline);   // breaker 31401
  EXPECT_EQ(PixelOf(data / "klem_sborka1.bmp", 139 - 7, 60 - 7), outline);  // the first terminal
  EXPECT_EQ(PixelOf(data / "klem_sborka2.bmp", 823 - 7, 744 - 7 - 38 * 3), outline);  // page 12's last
  EXPECT_NE(PixelOf(data / "klem_sborka2.bmp", 823 - 7, 744 - 7), outline);  // the column ends there
}

// WCAG's contrast ratio of two sRGB colours (1 to 21).
double Contrast(const std::vector<int>& A, const std::vector<int>& B) {
  const auto luminance = [](const std::vector<int>& C) {
    double l = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
      const double c = C[k] / 255.0;
      l += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
  };
  const double a = luminance(A), b = luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The block 850 pages write each section's energy reading (white on page 7, black on page 8) into
// the meter's box: everywhere the reading may ink, seven figures from its top left in the cab's
// small text (its line starts 7 px below the top, 9 px high), the box is filled with a face the
// reading's colour stands out on at least 7 to 1.
TEST_F(Chs8Sample, EnergyReadingsStandOnAFaceTheyContrastWith) {
  const char* files[] = {"azv_850blok1.bmp", "azv_850blok2.bmp"};
  ASSERT_EQ(std::size(Chs8EnergyCounters), std::size(files));
  for (size_t k = 0; k < std::size(files); ++k) {
    const TChs8EnergyCounter& c = Chs8EnergyCounters[k];
    SCOPED_TRACE(c.Page);
    const std::vector<int> ink = {int(c.Colour & 0xFF), int(c.Colour >> 8 & 0xFF), int(c.Colour >> 16 & 0xFF)};
    const sample_files::TBmp page(Root / "Data/chs8" / files[k]);
    ASSERT_GT(page.W, 0);
    double least = 21;
    for (int y = c.Y + 7; y < c.Y + 7 + 11; ++y)
      for (int x = c.X; x < c.X + 7 * 7; ++x) least = std::min(least, Contrast(page.Pixel(x, y), ink));
    EXPECT_GE(least, 7.0);
  }
}

// A picture the ChS4 shows too (data\\loc\\tumb0a.bmp, toggle 22011 on page 9) is written once into
// a world, by the model written first: the ChS8's page outlines it at that picture's size.
TEST(Chs8SharedPictures, APictureTwoModelsShowIsOutlinedAtItsOneSize) {
  const fs::path root = fs::temp_directory_path() / ("cabsim-chs8-shared-" + std::to_string(::getpid()));
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  sample::WriteChs4Data(root, "001");
  const auto [w, h] = SizeOf(root / "Data/loc/tumb0a.bmp");
  sample::WriteChs8Data(root, "001");
  EXPECT_EQ(SizeOf(root / "Data/loc/tumb0a.bmp"), std::make_pair(w, h));
  const int right = 248 + static_cast<int>(w * 0.5);  // 22011 at (248, 725), scale 0.5
  EXPECT_EQ(PixelOf(root / "Data/chs8/unipuls1.bmp", right - 1, 725 + 10), (std::vector<int>{250, 220, 40}));
  EXPECT_EQ(PixelOf(root / "Data/chs8/unipuls1.bmp", 248, 725 + 10), (std::vector<int>{250, 220, 40}));
  fs::remove_all(root);
}

// Every label of every ChS8 page is placed, inside the page, clear of the other labels, of what
// the cab draws over the picture and of every mark but those that hold its own: the terminals'
// wire ids beside their squares too.
TEST_F(Chs8Sample, PageLabelsStayClearOfOneAnother) {
  const auto drawings = sample::Chs8PageDrawings();
  ASSERT_FALSE(drawings.empty());
  EXPECT_EQ(drawings.front().first, "data\\chs8\\chs8_sections.bmp");
  page_labels::ExpectLabelsClear(drawings);
}

}  // namespace
