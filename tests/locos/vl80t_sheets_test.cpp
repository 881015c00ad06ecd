// The VL80t's sheet pictures drawn from the layout its load registers: on each picture every shape
// of the sheets that share it lies on the drawing, section 2's power shapes where their twins'
// are; and the load registers the four sheets, none on a weak computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/settings.h"
#include "core/circuit_tables.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl80t/vl80t_netlist.h"
#include "tests/core/physics_fixture.h"
#include "tools/sample/sheets.h"
#include "tools/sample/vl80t.h"

namespace {

bool Dark(const sample::Rgba& P) { return P.R + P.G + P.B < 3 * 128; }

TEST(Vl80tSheets, EveryShapeOfTheSharingSheetsLiesOnItsPicture) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ClearLoadErrors();
  const TSheetLayout layout = Vl80tSheetLayout();
  ASSERT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  const std::span<const TSheetRow> sheets = Vl80tSheetRows();
  ASSERT_EQ(sheets.size(), 4u);
  // Sheets 1 and 2 share the power picture, 3 and 4 the control picture.
  for (size_t first : {size_t{0}, size_t{2}}) {
    const sample::Canvas picture = sample::RenderSheets(layout, sheets.subspan(first, 2));
    for (size_t k = first; k < first + 2; ++k) {
      const TSheetRow& sheet = sheets[k];
      SCOPED_TRACE(int(sheet.Sheet));
      EXPECT_EQ(sheet.Width, sheets[first].Width);
      EXPECT_EQ(sheet.Height, sheets[first].Height);
      int32_t shapes = 0;
      for (const auto& owned : layout.ElementShapes) {
        for (const TLayoutShape& s : owned) {
          if (s.Sheet != sheet.Sheet) continue;
          ++shapes;
          EXPECT_GE(std::min(s.X1, s.X2), sheet.X1);
          EXPECT_LE(std::max(s.X1, s.X2), sheet.X2);
          EXPECT_GE(std::min(s.Y1, s.Y2), sheet.Y1);
          EXPECT_LE(std::max(s.Y1, s.Y2), sheet.Y2);
          if (s.Kind != lkWire) continue;
          const int mx = (s.X1 + s.X2) / 2, my = (s.Y1 + s.Y2) / 2;
          EXPECT_TRUE(Dark(picture.At(mx, my))) << s.X1 << "," << s.Y1 << " - " << s.X2 << "," << s.Y2;
        }
      }
      EXPECT_GT(shapes, 0);
    }
  }
}

// On the shared pictures section 1's ids name their section-2 twins; a train wire, one element on
// both sheets, keeps its own id.
TEST(Vl80tSheets, SharedPicturesNameBothTwins) {
  const TSheetLayout layout = Vl80tSheetLayout();
  const struct {
    uint8_t Sheet;
    const char* Id;
    const char* Label;
  } cases[] = {{1, "231801", "231801/231802"}, {3, "3146", "3146/3147"}, {3, "3147", "3147/3146"},
               {3, "26501", "26501/26502"},    {3, "1214131", "1214131/15332"}, {3, "311", "311"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    const TSheetLayout labelled = sample::WithTwinIds(layout, Vl80tSheetTwins(), c.Sheet);
    ASSERT_EQ(labelled.Ids.size(), layout.Ids.size());
    size_t found = 0;
    for (size_t k = 0; k < layout.Ids.size(); ++k) {
      if (layout.Ids[k].Sheet != c.Sheet || layout.Ids[k].Text != c.Id) continue;
      ++found;
      EXPECT_EQ(labelled.Ids[k].Text, c.Label);
    }
    EXPECT_EQ(found, 1u);
  }
}

// The pictures are shown unscaled, at 1024 x 768 as at any size: each id, its twin's included, is
// drawn large enough to read there, its first figure at least 10 px high (the default text's are
// about 6) and within its row.
TEST(Vl80tSheets, IdsAreLargeEnoughToReadUnscaled) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const TSheetLayout layout = Vl80tSheetLayout();
  const std::span<const TSheetRow> sheets = Vl80tSheetRows();
  size_t measured = 0;
  for (size_t first : {size_t{0}, size_t{2}}) {
    const uint8_t sheet = sheets[first].Sheet;
    const TSheetLayout labelled = sample::WithTwinIds(layout, Vl80tSheetTwins(), sheet);
    const sample::Canvas picture = sample::RenderSheets(labelled, sheets.subspan(first, 2));
    for (const TLayoutText& t : labelled.Ids) {
      if (t.Sheet != sheet) continue;
      SCOPED_TRACE(t.Text);
      ++measured;
      // The rows of its row that the id's first figure inks, clear of the rows above and below.
      int top = INT_MAX, bottom = INT_MIN;
      for (int y = t.Y; y < t.Y + t.H; ++y)
        for (int x = t.X; x < t.X + 8; ++x)
          if (picture.At(x, y).R < 160) top = std::min(top, y), bottom = std::max(bottom, y);
      ASSERT_LE(top, bottom);
      EXPECT_GE(bottom - top + 1, 10);
      EXPECT_GT(top, t.Y);
      EXPECT_LT(bottom, t.Y + t.H - 1);
    }
  }
  EXPECT_GT(measured, 100u);
}

TEST(Vl80tSheets, TheSampleToolWritesBothPictures) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vl80t_sheets_test";
  std::filesystem::remove_all(root);
  sample::WriteVl80tSheets(root);
  EXPECT_TRUE(std::filesystem::exists(root / "Data" / "vl80t" / "sch_vl80t_silov.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root / "Data" / "vl80t" / "sch_vl80t_cu.bmp"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "Data" / "vl80t"),
                          std::filesystem::directory_iterator()),
            2);
  std::filesystem::remove_all(root);
}

class Vl80tLoadSheets : public PhysicsTest {};

// The load registers four sheets, the second and fourth taking the picture before them; on a weak
// computer none, the shapes still registered.
TEST_F(Vl80tLoadSheets, FourSheetsOrNoneOnAWeakComputer) {
  for (uint8_t weak : {0, 1}) {
    SCOPED_TRACE(int(weak));
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    Cfg.WeakComputer = weak;
    Vl80tLoad();
    EXPECT_EQ(Circuit.SchemePages.Count(), weak ? 0 : 4);
    if (!weak) {
      EXPECT_EQ(Circuit.SchemePages[2].Picture, Circuit.SchemePages[1].Picture);
      EXPECT_EQ(Circuit.SchemePages[4].Picture, Circuit.SchemePages[3].Picture);
      EXPECT_EQ(Circuit.SchemePages[1].Title, "1 секция");
      EXPECT_EQ(Circuit.SchemePages[4].Title, "2 секция");
    }
    std::map<int32_t, int32_t> bySheet;
    for (const TSchemeLine& s : Circuit.SchemeLines) ++bySheet[s.Sheet];
    EXPECT_EQ(bySheet.size(), 4u);
  }
}

}  // namespace
