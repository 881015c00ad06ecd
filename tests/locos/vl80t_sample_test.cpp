// The VL80t's sample data: the files its load names outside the cab folder are written, and every
// item clicked on a walk page lies on its drawn box inside its page's picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/model_tables.h"
#include "core/cab_controls.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl80t/vl80t_load.h"
#include "tests/locos/page_labels.h"
#include "tests/locos/sample_files.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"
#include "tools/sample/vl80t.h"

namespace {

namespace fs = std::filesystem;
using sample_files::PixelOf;
using sample_files::TBmp;

// The width and height of a BMP the sample writer saved.
std::pair<int, int> BmpSize(const fs::path& File) {
  const TBmp bmp(File);
  return {bmp.W, bmp.H};
}

class Vl80tSample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = fs::temp_directory_path() / ("cabsim-vl80t-sample-" + std::to_string(::getpid()));
    ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    sample::WriteVl80tData(Root);
  }
  static void TearDownTestSuite() { fs::remove_all(Root); }
  static inline fs::path Root;
};

// Every file the load names outside the cab folder is there; the cab folder is another writer's.
TEST_F(Vl80tSample, TheLoadsFilesOutsideTheCabFolderAreWritten) {
  sample::LoadRecorded(Vl80tLoad);
  std::vector<std::string> files;
  for (const TWalkPage& p : Cab.WalkPages) files.push_back(sample::RecordedFile(p.Picture));
  for (const TAuxMachine& m : Cab.AuxMachines)
    for (int k = 1; k <= 3; ++k) files.push_back(sample::RecordedFile(m.Frames[k]));
  for (const TSwitch& s : Cab.Switches)
    for (int p = 0; p <= 1; ++p) files.push_back(sample::RecordedFile(s.Pictures[p]));
  for (const THandBrake& h : Gear.HandBrakes)
    for (int p = 0; p <= 1; ++p) files.push_back(sample::RecordedFile(h.Pictures[p]));
  for (int s = -1; s <= 0; ++s) files.push_back(sample::RecordedFile(Cab.Indicators[1].Pictures[s]));
  files.push_back(sample::RecordedFile(Gear.Bogies[1].Picture));
  files.push_back(sample::RecordedFile(Gear.Wheelsets[1].Picture));
  ResetModelTables();
  for (const std::string& file : files) {
    if (file.empty()) continue;  // page-0 controls
    EXPECT_GT(BmpSize(sample::DataFile(Root, file)).first, 0) << file;
  }
  for (const TSoundRow& s : Vl80tSounds) EXPECT_TRUE(fs::exists(sample::DataFile(Root, s.File))) << s.File;
  EXPECT_FALSE(fs::exists(sample::DataFile(Root, "data\\vl80t\\001")));
  // The machine frames and the bogie on the blue key.
  EXPECT_EQ(PixelOf(sample::DataFile(Root, "data\\vl80t\\fr1.bmp"), 0, 0), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(PixelOf(sample::DataFile(Root, "data\\vl80t\\bogie.bmp"), 0, 0), (std::vector<int>{0, 0, 255}));
}

// Every control, the indicator, every breaker and jumper terminal, each page's entry spot and the
// plan's two spots to the cab and out: each outlined where it is clicked, whole inside its page's
// picture; the two sections' pages of a pair share one picture that holds both.
TEST_F(Vl80tSample, EveryHitBoxLiesOnItsDrawnItemInsideItsPicture) {
  const std::vector<int> outline = {250, 220, 40};
  sample::LoadRecorded(Vl80tLoad);
  std::map<int, std::string> files;
  for (int32_t p = 1; p <= Cab.WalkPages.Count(); ++p) files[p] = sample::RecordedFile(Cab.WalkPages[p].Picture);
  struct TItem {
    int Page;
    int X1, Y1, X2, Y2;
    std::string What;
  };
  std::vector<TItem> items;
  const auto sized = [&](uint16_t Picture, int X, int Y, double Scale) {
    const auto [w, h] = BmpSize(sample::DataFile(Root, sample::RecordedFile(Picture)));
    return std::make_pair(X + static_cast<int>(w * Scale), Y + static_cast<int>(h * Scale));
  };
  for (const TSwitch& s : Cab.Switches) {
    if (s.Page == 0) continue;
    const auto [x2, y2] = sized(s.Pictures[s.Position], s.X, s.Y, s.Scale);
    items.push_back({s.Page, s.X, s.Y, x2, y2, "control " + std::to_string(s.Id)});
  }
  for (const TIndicator& i : Cab.Indicators) {
    const auto [x2, y2] = sized(i.Pictures[-1], i.X, i.Y, i.Scale);
    items.push_back({i.Page, i.X, i.Y, x2, y2, "indicator " + std::to_string(i.ElementId)});
  }
  for (const TBreaker& b : Cab.Breakers)
    items.push_back({b.Page, b.X, b.Y, b.X + int(64 * b.Scale), b.Y + int(159 * b.Scale),
                     "breaker " + std::to_string(b.ElementId)});
  for (const TCock& c : Air.Cocks) {
    const int x = int(c.X - 32 * c.Scale), y = int(c.Y - 32 * c.Scale), side = int(64 * c.Scale);
    if (c.Page > 0) items.push_back({c.Page, x, y, x + side, y + side, "cock " + std::to_string(c.Id)});
  }
  for (const TTerminal& t : Cab.Terminals)
    items.push_back({t.Page, t.X - t.Radius, t.Y - t.Radius, t.X + t.Radius, t.Y + t.Radius,
                     "terminal " + std::to_string(t.WireId)});
  for (int32_t p = 2; p <= Cab.WalkPages.Count(); ++p) {
    const TWalkPage& page = Cab.WalkPages[p];
    items.push_back({1, page.HotX1, page.HotY1, page.HotX2, page.HotY2, "spot of page " + std::to_string(p)});
  }
  for (const TPageArea& a : {CabControls.ReturnToCabArea, CabControls.StepOutArea})
    items.push_back({1, a.Left, a.Top, a.Right, a.Bottom, "cab spot"});
  const int terminals = Cab.Terminals.Count();
  ResetModelTables();
  ASSERT_EQ(terminals, 1024);
  std::map<std::string, TBmp> pictures;
  for (const TItem& item : items) {
    SCOPED_TRACE(item.What);
    const std::string& file = files[item.Page];
    auto at = pictures.find(file);
    if (at == pictures.end()) at = pictures.emplace(file, TBmp(sample::DataFile(Root, file))).first;
    const TBmp& bmp = at->second;
    ASSERT_GT(bmp.W, 0) << file;
    EXPECT_LE(item.X2, bmp.W) << file;
    EXPECT_LE(item.Y2, bmp.H) << file;
    EXPECT_EQ(bmp.Pixel(item.X1, item.Y1), outline) << file;
    EXPECT_EQ(bmp.Pixel(item.X2 - 1, item.Y2 - 1), outline) << file;
  }
  // Nine pictures for the seventeen pages; the corridor panel is larger than the screen.
  std::set<std::string> distinct;
  for (const auto& [page, file] : files) distinct.insert(file);
  EXPECT_EQ(distinct.size(), 9u);
  EXPECT_GE(pictures.at("data\\vl80t\\korridor1.bmp").W, 1609 + 64);
  EXPECT_GE(pictures.at("data\\vl80t\\korridor1.bmp").H, 1696 + 64);
}

// Every label of every VL80t page is placed, inside the page, clear of the other labels, of what
// the cab draws over the picture and of every mark but those that hold its own.
TEST_F(Vl80tSample, PageLabelsStayClearOfOneAnother) {
  const auto drawings = sample::Vl80tPageDrawings();
  ASSERT_EQ(drawings.size(), 9u);
  EXPECT_EQ(drawings.front().first, "data\\vl80t\\machinnoe.bmp");
  page_labels::ExpectLabelsClear(drawings);
  // Each picture is headed in Russian, each spot on the plan named, the pages without a title by
  // the writer's names.
  for (const auto& [file, d] : drawings) EXPECT_FALSE(d.Title.empty()) << file;
  std::vector<std::string> plan;
  for (const sample::TPageMark& m : drawings.front().second.Marks) {
    EXPECT_FALSE(m.Label.empty()) << m.X1 << " " << m.Y1;
    plan.push_back(m.Label);
  }
  for (const char* name : {"В кабину", "Выход", "Тамбур", "ВВК", "Пневматика", "Панель АЗВ 215", "1101"})
    EXPECT_NE(std::find(plan.begin(), plan.end(), name), plan.end()) << name;
}

}  // namespace
