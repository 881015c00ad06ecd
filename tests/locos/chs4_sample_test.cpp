// The ChS4's sample data: every cab model has the frames the cab draws, and the pictures the
// pages load exist at the sizes the pages expect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>
#include <string>

#include "locos/chs4/chs4_load.h"
#include "tools/sample/chs4.h"
#include "tools/sample/media.h"
#include "tools/sample/pages.h"
#include "tools/sample/sheets.h"
#include "tests/locos/page_labels.h"
#include "tests/locos/sample_files.h"

namespace {

using sample_files::FramesOf;
using sample_files::PixelOf;

// The size along each axis of an OBJ model's first frame.
struct Extent {
  double X = 0, Y = 0, Z = 0;
};
Extent ExtentOf(const std::filesystem::path& File) {
  std::ifstream in(File);
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  int objects = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("o ", 0) == 0 && ++objects > 1) break;
    if (line.rfind("v ", 0) != 0) continue;
    std::istringstream v(line.substr(2));
    for (int k = 0; k < 3; ++k) {
      double c = 0;
      v >> c;
      lo[k] = std::min(lo[k], c);
      hi[k] = std::max(hi[k], c);
    }
  }
  return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

TEST(Chs4Sample, CabModelsHaveTheFramesTheCabDraws) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("cabsim-chs4-sample-" + std::to_string(::getpid()));
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  sample::WriteChs4Data(root, "001");
  const std::filesystem::path cab = root / "Data/chs4/001";
  const struct {
    const char* File;
    int Frames;
  } models[] = {
      {"Cab_chs_paketnik.dmd", 8},   // positions of 456 (0..3 as 7, 0, 1, 2) and 331 (2 x 0..3)
      {"Cab_chs_reversivka.dmd", 3}, {"cab_chs_kontroller.dmd", 2}, {"Cab_chs_limb_gv.dmd", 3},
      {"cab_chs4_pult.dmd", 2},      {"cab_strelka_man.dmd", 2},    {"Cab_chs_strelka_amp.dmd", 2},
      {"ukaz_ps.dmd", 2},            {"lamp.dmd", 2},               {"podsvetka_rs.dmd", 2},
      {"Cab_chs_pss.dmd", 2},        {"cab_chs4_stenki.dmd", 1},    {"chs4.dmd", 1},
      {"rs.dmd", 1},
  };
  for (const auto& m : models) EXPECT_EQ(FramesOf(cab / m.File), m.Frames) << m.File;
  // The needles and the pointer turn about X: each stands longer along Z than across, so it sweeps.
  for (const char* needle : {"cab_strelka_man.dmd", "Cab_chs_strelka_amp.dmd", "ukaz_ps.dmd"}) {
    const Extent e = ExtentOf(cab / needle);
    EXPECT_GT(e.Z, 4 * e.X) << needle;
    EXPECT_GT(e.Z, 4 * e.Y) << needle;
  }
  EXPECT_TRUE(std::filesystem::exists(root / "Data/chs4/machinnoe.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root / "Data/chs4/door1.tga"));
  EXPECT_TRUE(std::filesystem::exists(root / "Data/chs4kvr/knopka1.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root / "Data/loc/tumb0b.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root / "Data/sound/chs4/tifon.wav"));
  std::filesystem::remove_all(root);
}

// The width and height of a BMP the sample writer saved.
std::pair<int, int> SizeOf(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::string head(26, '\0');
  in.read(head.data(), 26);
  auto le = [&](size_t At) { return int(uint8_t(head[At])) | int(uint8_t(head[At + 1])) << 8; };
  return {le(18), le(22)};
}

// Pictures are as large as the page layout leaves room for: a picture stops at the page's edge and
// short of its neighbour, and the drive pictures fill the hand drive's click zones.
TEST(Chs4Sample, PicturesFitThePageLayout) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("cabsim-chs4-sizes-" + std::to_string(::getpid()));
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  sample::WriteChs4Data(root, "001");
  const std::filesystem::path data = root / "Data/chs4";
  const struct {
    const char* File;
    int Width, Height;
  } sizes[] = {
      {"p157_10.bmp", 86, 80},     // zones x 50..136 (2 x 43), y 577..657, drawn from (50, 578)
      {"p157_45.bmp", 86, 80},
      // The second hand brake at (991, 433): 1024 - 991 = 33 left to the edge; the end cock 9712
      // (centre 1010, 494, 64 x 0.15 = 9.6 wide) starts at 494 - 4.8 = 489.2 below it: 489 - 433 - 2.
      {"handbrake0.bmp", 32, 54},
      {"handbrake1.bmp", 32, 54},
      // At (241, 362), scale 0.6, its plan hot spot 126 x 128: 210 x 213; cock 996's picture
      // (centre 373, 331, 64 x 0.13 wide) starts at 368.8 on its row: (368.8 - 241 - 2) / 0.6 = 209.7.
      {"compr1.bmp", 209, 213},
      {"vent_vu1.bmp", 838, 458},  // alone at (93, 155), centred: 1024 - 2 x 93, 768 - 2 x 155
      // Lamps of groups 10 and 11 on page 3: 208 - 174 = 34 apart on the row y = 169, 169 - 116 = 53
      // down the column x = 65/66, each less a 2-pixel gap.
      {"blinker.bmp", 32, 51},
  };
  for (const auto& s : sizes)
    EXPECT_EQ(SizeOf(data / s.File), std::make_pair(s.Width, s.Height)) << s.File;
  // The bogie frame is see-through (the colour key) over its first wheel's hub (wheelset at
  // x = 82, y = 533; bogie at 21, 472): the wheel drawn under it stays in view.
  EXPECT_EQ(PixelOf(data / "telega.bmp", 82 - 21, 533 - 472), (std::vector<int>{0, 0, 255}));
  std::filesystem::remove_all(root);
}

// The ChS4KVR's data through the same writer: its own cab models, the pictures only it has, its
// sheets and its typhon, each under data\chs4kvr\.
TEST(Chs4Sample, TheKvrsDataComesFromItsTables) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("cabsim-chs4kvr-sample-" + std::to_string(::getpid()));
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  sample::WriteChs4kvrData(root, "001");
  sample::WriteChs4kvrSheets(root);
  const std::filesystem::path cab = root / "Data/chs4kvr/001";
  const struct {
    const char* File;
    int Frames;
  } models[] = {
      {"Cab_chs_paketnik.dmd", 8}, {"pult_only.dmd", 2},  {"strelka_amp.dmd", 2}, {"pss.dmd", 2},
      {"cab_stenki.dmd", 1},       {"chs4kvr.dmd", 1},    {"lamp.dmd", 2},
  };
  for (const auto& m : models) EXPECT_EQ(FramesOf(cab / m.File), m.Frames) << m.File;
  EXPECT_FALSE(std::filesystem::exists(cab / "rs.dmd"));
  for (const char* file : {"chs4kvr.bmp", "lamp_zamedl_hod_ps.bmp", "cab_chs4_inside.bmp"})
    EXPECT_TRUE(std::filesystem::exists(cab / file)) << file;
  for (const char* file : {"machinnoe.bmp", "v40e-1.bmp", "tyco0.bmp", "cable1.bmp", "door5.bmp", "p157_10.bmp",
                           "telega.bmp", "pak2.bmp", "wire-1.bmp", "chs4_silov.bmp", "chs4_52Е4.bmp"})
    EXPECT_TRUE(std::filesystem::exists(root / "Data/chs4kvr" / file)) << file;
  EXPECT_TRUE(std::filesystem::exists(root / "Data/chs4/fuse-1.bmp"));
  EXPECT_FALSE(std::filesystem::exists(root / "Data/chs4kvr/fuse-1.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root / "Data/sound/chs4kvr/tifon.wav"));
  // The pages are drawn from what the KVR's load registers: control 7001 outlined on page 9 (the
  // high-voltage chamber) at (681, 426), the first terminal of the page-4 board (892, 250,
  // radius 6) on page 4.
  const std::vector<int> outline = {250, 220, 40};
  EXPECT_EQ(PixelOf(root / "Data/chs4kvr/vvk.bmp", 681, 426), outline);
  EXPECT_EQ(PixelOf(root / "Data/chs4kvr/zad_kab1.bmp", 886, 244), outline);
  std::filesystem::remove_all(root);
}

// Every label of every ChS4 page is placed, inside the page, and clear of the other labels, of what
// the cab draws over the picture and of every mark but those that hold its own (a door around its
// items): the plan's narrow hot spots put theirs beside the box instead of over the neighbours.
TEST(Chs4Sample, PageLabelsStayClearOfOneAnother) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const auto drawings = sample::Chs4PageDrawings();
  ASSERT_FALSE(drawings.empty());
  EXPECT_EQ(drawings.front().first, "data\\chs4\\machinnoe.bmp");
  page_labels::ExpectLabelsClear(drawings);
}

// Pages 22 and 23 (the rectifiers, sharing one picture) register nothing to click: their picture
// shows the machines their hot spots open onto. Page 22's hot spot (199..235, down to 372) lies over
// machine 20's box (199..235 from 381), page 23's (793..828) over machine 22's (793..828 from 383);
// the sheets name them "ВУ 1тележки" and "ВУ 2тележки". Drawn, most of the page is no longer panel.
TEST(Chs4Sample, RectifierPagesShowTheirUnits) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const auto drawings = sample::Chs4PageDrawings();
  const auto vu = std::find_if(drawings.begin(), drawings.end(),
                               [](const auto& d) { return d.first == "data\\chs4\\vu.bmp"; });
  ASSERT_NE(vu, drawings.end());
  EXPECT_EQ(vu->second.Apparatus, (std::vector<std::string>{"ВУ 1тележки", "ВУ 2тележки"}));
  const sample::Canvas drawn = sample::RenderPage(vu->second);
  const sample::Canvas bare = sample::RenderPage({vu->second.Title, {}, {}, {}});
  int changed = 0;
  for (int y = 0; y < sample::PageHeight; ++y)
    for (int x = 0; x < sample::PageWidth; ++x) {
      const sample::Rgba a = drawn.At(x, y), b = bare.At(x, y);
      changed += a.R != b.R || a.G != b.G || a.B != b.B;
    }
  EXPECT_GT(changed, sample::PageWidth * sample::PageHeight / 3);
  // The other pages without their own picture content keep none: the energy counters (page 21)
  // show the cab's counter, the fans their animated machines.
  for (const auto& [file, d] : drawings)
    if (file != vu->first) { EXPECT_TRUE(d.Apparatus.empty()) << file; }
}

}  // namespace
