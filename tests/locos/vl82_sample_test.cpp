// The VL82's sample data: every cab model has the frames the cab draws, the files its load names
// are written, and every item clicked on a walk page lies on its drawn box inside its picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/cab_boxes.h"
#include "core/cab_tables.h"
#include "core/model_tables.h"
#include "locos/vl82/vl82_cab.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_load.h"
#include "locos/vl82/vl82_state.h"
#include "tests/locos/page_clearance.h"
#include "tests/locos/sample_files.h"
#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"
#include "tools/sample/vl82.h"
#include "tools/sample/vl82_pictures.h"

namespace {

namespace fs = std::filesystem;

int FramesOf(const fs::path& File) {
  std::ifstream in(File);
  int frames = 0;
  for (std::string line; std::getline(in, line);) frames += line.rfind("o ", 0) == 0 ? 1 : 0;
  return frames;
}

using sample_files::TBmp;

class Vl82Sample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = fs::temp_directory_path() / ("cabsim-vl82-sample-" + std::to_string(::getpid()));
    ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    sample::WriteVl82(Root, "001");
  }
  static void TearDownTestSuite() { fs::remove_all(Root); }
  static inline fs::path Root;
};

TEST_F(Vl82Sample, CabModelsHaveTheFramesTheCabDraws) {
  const fs::path cab = Root / "Data/vl82/001";
  const struct {
    const char* File;
    int Frames;
  } models[] = {
      {"cab_pult.dmd", 1},    {"kontroller.dmd", 2}, {"reversivka.dmd", 2},   {"strelka_man.dmd", 2},
      {"tumbler.dmd", 2},     {"kontr_op.dmd", 2},   {"strelka_amp.dmd", 2},  {"lamp.dmd", 2},
      {"tumbler2.dmd", 2},    {"strelka_amp2.dmd", 2}, {"vl82a.dmd", 1},      {"vl82b.dmd", 1},
  };
  for (const auto& m : models) EXPECT_EQ(FramesOf(cab / m.File), m.Frames) << m.File;
  for (const char* file : {"cab_pult.bmp", "kuzov.tga"}) EXPECT_TRUE(fs::exists(cab / file)) << file;
  for (const TSoundRow& s : Vl82Sounds) EXPECT_TRUE(fs::exists(sample::DataFile(Root, s.File))) << s.File;
  for (const char* file : {"Data/vl82/machinnoe.bmp", "Data/vl82/tambur.bmp", "Data/vl82/vvk2.bmp",
                           "Data/vl82/bogie.bmp", "Data/vl82/vent1.bmp", "Data/vl82/relay1_-1.bmp",
                           "Data/vl82/tumb1.bmp"})
    EXPECT_TRUE(fs::exists(Root / file)) << file;
}

// Each desk toggle a key works has a light plate of its own on the desk top at its right (the desk is
// drawn turned: its model's point (x, y, z) stands at (y, -x, z) in the cab), clear of every lever;
// the levers are light against the dark desk.
TEST_F(Vl82Sample, DeskTogglesAreLightAndEachKeyedOneHasItsPlate) {
  const fs::path cab = Root / "Data/vl82/001";
  const TBmp picture(cab / "cab_pult.bmp");
  std::vector<std::array<double, 2>> plates;  // cab X, Y of each plate lying face up on the desk
  for (const sample_files::TQuad& q : sample_files::Quads(cab / "cab_pult.dmd"))
    if (q.Normal[2] > 0.99 && q.Centre[2] > -0.70 && q.Centre[2] < -0.69 && q.UMax - q.UMin < 0.1)
      plates.push_back({q.Centre[1], -q.Centre[0]});
  std::vector<TVl82Toggle> toggles(std::begin(Vl82DeskToggles), std::end(Vl82DeskToggles));
  toggles.insert(toggles.end(), std::begin(Vl82DeskToggles2), std::end(Vl82DeskToggles2));
  size_t keyed = 0;
  for (const TVl82Toggle& t : toggles) {
    if (t.Rule == Vl82TrFixedOff) continue;
    ++keyed;
    SCOPED_TRACE(t.Control);
    size_t near = 0;
    for (const auto& p : plates) near += std::fabs(p[0] - t.X) < 0.015 && p[1] < t.Y && p[1] > t.Y - 0.03 ? 1 : 0;
    EXPECT_EQ(near, 1u);
  }
  EXPECT_EQ(plates.size(), keyed);
  // No plate under a lever (8 mm square) or on another plate (2 x 2.4 cm).
  for (size_t i = 0; i < plates.size(); ++i) {
    for (const TVl82Toggle& t : toggles)
      EXPECT_FALSE(std::fabs(plates[i][0] - t.X) < 0.012 + 0.004 && std::fabs(plates[i][1] - t.Y) < 0.01 + 0.004);
    for (size_t j = i + 1; j < plates.size(); ++j)
      EXPECT_FALSE(std::fabs(plates[i][0] - plates[j][0]) < 0.024 && std::fabs(plates[i][1] - plates[j][1]) < 0.02);
  }
  // The lever's picture cell against the desk's: far lighter.
  const std::vector<int> desk = picture.Pixel(50, 50), lever = picture.Pixel(160, 50);
  ASSERT_EQ(desk.size(), 3u);
  ASSERT_EQ(lever.size(), 3u);
  EXPECT_GT(lever[0] + lever[1] + lever[2], desk[0] + desk[1] + desk[2] + 300);
}

// The pictures the VL82 borrows are written once, by their own writers, not by its page writer.
TEST_F(Vl82Sample, BorrowedPicturesComeFromTheirOwnWriters) {
  const fs::path root = Root / "borrowed";
  sample::WriteVl82(root, "001");
  const std::vector<std::string> borrowed = sample::Vl82BorrowedPictures();
  ASSERT_EQ(borrowed.size(), 7u);
  for (const std::string& file : borrowed) EXPECT_FALSE(fs::exists(sample::DataFile(root, file))) << file;
  sample::WriteVl82HandBrakePictures(root);
  sample::WriteVl82WheelPicture(root);
  sample::WriteVl82GovernorPictures(root);
  for (const std::string& file : borrowed) EXPECT_TRUE(fs::exists(sample::DataFile(root, file))) << file;
  EXPECT_EQ(TBmp(sample::DataFile(root, "data\\chs8\\koleso.bmp")).W, sample::WheelSide);
}

// Every switch, indicator and cock a page registers is inside the page's picture, outlined where it
// is clicked; the two sections' pages of a pair share one picture that holds both.
TEST_F(Vl82Sample, EveryHitBoxLiesOnItsDrawnItemInsideItsPicture) {
  const std::vector<int> outline = {250, 220, 40};
  sample::LoadRecorded(Vl82Load);
  std::map<int, std::string> files;
  for (int32_t p = 1; p <= Cab.WalkPages.Count(); ++p) files[p] = sample::RecordedFile(Cab.WalkPages[p].Picture);
  struct TItem {
    int Page;
    int X, Y;
    std::string What;
  };
  std::vector<TItem> items;
  for (const TSwitch& s : Cab.Switches)
    if (s.Page > 0) items.push_back({s.Page, s.X, s.Y, "switch " + std::to_string(s.Id)});
  for (const TIndicator& i : Cab.Indicators) items.push_back({i.Page, i.X, i.Y, "indicator " + std::to_string(i.ElementId)});
  for (const TCock& c : Air.Cocks)
    if (c.Page > 0)
      items.push_back({c.Page, static_cast<int>(c.X - 32 * c.Scale), static_cast<int>(c.Y - 32 * c.Scale),
                       "cock " + std::to_string(c.Id)});
  ResetModelTables();
  ResetVl82State();
  ASSERT_EQ(items.size(), 21u + 45u + 15u);  // the cocks on page 0 are the cab's
  std::map<std::string, TBmp> pictures;
  for (const TItem& item : items) {
    const std::string& file = files[item.Page];
    auto at = pictures.find(file);
    if (at == pictures.end()) at = pictures.emplace(file, TBmp(sample::DataFile(Root, file))).first;
    const TBmp& bmp = at->second;
    ASSERT_GT(bmp.W, 0) << file;
    EXPECT_LT(item.X, bmp.W) << item.What << " on " << file;
    EXPECT_LT(item.Y, bmp.H) << item.What << " on " << file;
    EXPECT_EQ(bmp.Pixel(item.X, item.Y), outline) << item.What << " on " << file;
  }
  // Seven pictures for the thirteen pages; the vestibule panel is larger than the screen.
  EXPECT_EQ(pictures.size(), 7u);
  EXPECT_GE(pictures.at("data\\vl82\\tambur.bmp").W, 1882 + 64);
  EXPECT_GE(pictures.at("data\\vl82\\tambur.bmp").H, 1427 + 64);
}

// The generated jumper terminals keep clear of the page's controls and indicators: no terminal's
// hit square meets the hit box of a control in any of its positions, or of an indicator in any of
// its states, on the same page, at the sizes of the pictures the sample world holds.
TEST_F(Vl82Sample, TerminalsClearOfEveryControlAndIndicatorOnTheirPage) {
  sample::WriteVl82HandBrakePictures(Root);
  sample::WriteVl82WheelPicture(Root);
  sample::WriteVl82GovernorPictures(Root);
  sample::LoadRecorded(Vl82Load);
  static std::map<uint32_t, std::pair<int, int>> sizes;  // picture handle: width, height
  sizes.clear();
  std::vector<std::pair<int32_t, TBox>> boxes;  // page, hit box
  std::vector<std::string> what;
  const auto size = [&](uint16_t Picture) {
    if (Picture == 0 || sizes.count(Picture) > 0) return;
    const std::string file = sample::RecordedFile(Picture);
    const TBmp bmp(sample::DataFile(Root, file));
    EXPECT_GT(bmp.W, 0) << file;
    sizes[Picture] = {bmp.W, bmp.H};
  };
  for (const TSwitch& s : Cab.Switches)
    for (int32_t p = 0; p <= 9; ++p) size(s.Pictures[p]);
  for (const TIndicator& i : Cab.Indicators)
    for (int32_t k = -2; k <= 2; ++k) size(i.Pictures[k]);
  const auto savedInfo = GetTextureInfo;
  GetTextureInfo = [](TTextureInfo* Info, uint32_t T) {
    const auto at = sizes.find(T);
    Info->Width = at != sizes.end() ? at->second.first : 0;
    Info->Height = at != sizes.end() ? at->second.second : 0;
  };
  for (const TSwitch& s : Cab.Switches)
    for (int32_t p = 0; p <= 9; ++p) {
      boxes.push_back({s.Page, PictureBox(s.Pictures[p], s.X, s.Y, s.Scale)});
      what.push_back("control " + std::to_string(s.Id) + " in " + std::to_string(p));
    }
  for (const TIndicator& i : Cab.Indicators)
    for (int32_t k = -2; k <= 2; ++k) {
      boxes.push_back({i.Page, PictureBox(i.Pictures[k], i.X, i.Y, i.Scale)});
      what.push_back("indicator " + std::to_string(i.ElementId) + " in " + std::to_string(k));
    }
  GetTextureInfo = savedInfo;
  ASSERT_EQ(Cab.Terminals.Count(), 1528);
  int32_t checked = 0;
  for (int32_t k = 1; k <= Cab.Terminals.Count(); ++k) {
    const TTerminal& t = Cab.Terminals[k];
    for (size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].first != t.Page || boxes[b].second.W <= 0) continue;
      ++checked;
      EXPECT_FALSE(loco_test::BoxesMeet(loco_test::TerminalSquare(t), boxes[b].second))
          << "terminal " << k << " (wire " << t.WireId << ", page " << int{t.Page} << " at " << t.X << ", "
          << t.Y << ") on " << what[b];
    }
  }
  EXPECT_GT(checked, 0);
  ResetModelTables();
  ResetVl82State();
}

TEST_F(Vl82Sample, SevenPagePicturesEachHoldingItsMarks) {
  const auto drawings = sample::Vl82PageDrawings();
  EXPECT_EQ(drawings.size(), 7u);
  for (const auto& [file, d] : drawings)
    for (const sample::TPageMark& m : d.Marks) {
      EXPECT_GE(m.X1, 0) << file << " " << m.Label;
      EXPECT_GE(m.Y1, 0) << file << " " << m.Label;
      EXPECT_LE(m.X2, d.Width) << file << " " << m.Label;
      EXPECT_LE(m.Y2, d.Height) << file << " " << m.Label;
    }
}

}  // namespace
