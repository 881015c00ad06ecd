// The VL82's sheets: both pictures drawn from the layout its netlist registers, every segment of
// sheets 1 to 4 on ink of its picture, section 2's shapes at their twins' places, the four sheets
// registered in order, and the sample tool writing the two pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "core/circuit_tables.h"
#include "core/model_tables.h"
#include "locos/vl82/vl82_netlist.h"
#include "sheet_ink.h"
#include "tools/sample/sheets.h"
#include "tools/sample/vl82_sheets.h"

namespace {


TEST(Vl82Sheets, EveryShapeLiesOnItsPicture) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ClearLoadErrors();
  const TSheetLayout layout = Vl82SheetLayout();
  EXPECT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  for (const TSheetRow& sheet : Vl82SheetRows()) {
    SCOPED_TRACE(int(sheet.Sheet));
    const sample::Canvas picture = sample::RenderVl82Sheet(layout, sheet);
    int32_t shapes = 0;
    for (const auto& element : layout.ElementShapes) {
      for (const TLayoutShape& s : element) {
        // Sheets 2 and 4 show the pictures of sheets 1 and 3.
        if (s.Sheet != sheet.Sheet && s.Sheet != sheet.Sheet + 1) continue;
        ++shapes;
        ExpectShapeOnInk(picture, sheet, s);
      }
    }
    EXPECT_GT(shapes, 500);
  }
}

// Sheets 2 and 4 are sheets 1 and 3 shape for shape at the same places, each shape on the twin
// of the element it shows there; what exists once stays on sheets 1 and 3, but the train wires,
// drawn on both control sheets as themselves.
TEST(Vl82Sheets, SectionTwoIsDrawnAtItsTwinsPlaces) {
  ResetModelTables();
  ClearLoadErrors();
  Vl82BuildCircuit();
  std::map<int32_t, int32_t> twin;
  for (const auto& [a, b] : Vl82TwinPairs()) twin[a] = b;
  for (int32_t from : {1, 3}) {
    SCOPED_TRACE(from);
    std::vector<std::vector<int32_t>> copied, drawn;
    int32_t once = 0;
    for (const TSchemeLine& l : Circuit.SchemeLines) {
      std::vector<int32_t> shape = {l.Kind, l.X1, l.Y1, l.X2, l.Y2, l.ElementId};
      if (l.Sheet == from) {
        const auto t = twin.find(l.ElementId);
        std::set<int32_t> sheets;
        for (const TSchemeLine& m : Circuit.SchemeLines) {
          if (m.ElementId == l.ElementId) sheets.insert(m.Sheet);
        }
        if (t != twin.end()) {
          shape.back() = t->second;
        } else if (!sheets.count(from + 1)) {
          ++once;
          continue;
        }
        copied.push_back(shape);
      } else if (l.Sheet == from + 1) {
        drawn.push_back(shape);
      }
    }
    std::sort(copied.begin(), copied.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(copied, drawn);
    EXPECT_GT(once, 0);
  }
}

TEST(Vl82Sheets, SheetsAreRegisteredInTheirOrder) {
  ResetModelTables();
  Vl82AddSchemePages();
  ASSERT_EQ(Circuit.SchemePages.Count(), 4);
  const char* titles[] = {"1 секция", "2 секция", "1 секция", "2 секция"};
  for (int32_t s = 1; s <= 4; ++s) EXPECT_EQ(Circuit.SchemePages[s].Title, titles[s - 1]) << s;
  EXPECT_EQ(Circuit.SchemePages[2].Picture, Circuit.SchemePages[1].Picture);
  EXPECT_EQ(Circuit.SchemePages[4].Picture, Circuit.SchemePages[3].Picture);
  EXPECT_EQ(std::string(Vl82SheetRows()[0].Picture), "data\\vl82\\sch_silov.bmp");
  EXPECT_EQ(std::string(Vl82SheetRows()[1].Picture), "data\\vl82\\sch_cu.bmp");
}

TEST(Vl82Sheets, TheSampleToolWritesBothPictures) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vl82_sheets_test";
  std::filesystem::remove_all(root);
  sample::WriteVl82Sheets(root);
  for (const char* name : {"sch_silov", "sch_cu"}) {
    EXPECT_TRUE(std::filesystem::exists(root / "Data" / "vl82" / (std::string(name) + ".bmp"))) << name;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
