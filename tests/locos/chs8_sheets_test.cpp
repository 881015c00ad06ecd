// The ChS8's sheet pictures drawn from the layout its netlist registers: every wire and every
// symbol lies on ink, the power-circuit picture carries both sections' ids, and the sample tool
// writes the seven pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/load_errors.h"
#include "core/circuit_tables.h"
#include "locos/chs8/chs8_netlist.h"
#include "tools/sample/chs8.h"
#include "sheet_ink.h"
#include "tools/sample/sheets.h"

namespace {


TEST(Chs8Sheets, EveryShapeLiesOnItsPicture) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ClearLoadErrors();
  const TSheetLayout layout = Chs8SheetLayout();
  EXPECT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  for (const TSheetRow& sheet : Chs8SheetRows()) {
    SCOPED_TRACE(int(sheet.Sheet));
    const sample::Canvas picture = sample::RenderChs8Sheet(layout, sheet);
    int32_t shapes = 0;
    for (const auto& element : layout.ElementShapes) {
      for (const TLayoutShape& s : element) {
        // Sheet 8 shows sheet 7's picture: its shapes sit where sheet 7's do.
        if (s.Sheet != sheet.Sheet && !(sheet.Sheet == 7 && s.Sheet == 8)) continue;
        ++shapes;
        ExpectShapeOnInk(picture, sheet, s);
      }
    }
    EXPECT_GT(shapes, 0);
  }
}

// The layout keeps section 1's ids on sheet 7; its picture labels each element with its twin too,
// so it differs from the plain rendering exactly where ids are written.
TEST(Chs8Sheets, PowerPictureNamesBothSections) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const TSheetLayout layout = Chs8SheetLayout();
  const TSheetRow& power = Chs8SheetRows()[6];
  ASSERT_EQ(power.Sheet, 7);
  const sample::Canvas labelled = sample::RenderChs8Sheet(layout, power);
  const sample::Canvas plain = sample::RenderSheet(layout, power);
  int32_t differ = 0, outsideIds = 0;
  for (int y = 0; y < power.Height; ++y) {
    for (int x = 0; x < power.Width; ++x) {
      if (DarkInk(labelled.At(x, y)) == DarkInk(plain.At(x, y))) continue;
      ++differ;
      bool inId = false;
      for (const TLayoutText& t : layout.Ids) {
        inId = inId || (t.Sheet == 7 && x >= t.X - 1 && x <= t.X + t.W + 40 && y >= t.Y - 1 && y <= t.Y + t.H + 1);
      }
      outsideIds += !inId;
    }
  }
  EXPECT_GT(differ, 0);
  EXPECT_EQ(outsideIds, 0);
}

TEST(Chs8Sheets, TheSampleToolWritesTheSevenPictures) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "chs8_sheets_test";
  std::filesystem::remove_all(root);
  sample::WriteChs8Sheets(root);
  for (const char* name : {"sch_ab_osv", "sch_gv_380", "sch_revers", "sch_blok850", "sch_nabor",
                           "sch_vspommash", "sch_silov"}) {
    EXPECT_TRUE(std::filesystem::exists(root / "Data" / "chs8" / (std::string(name) + ".bmp"))) << name;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
