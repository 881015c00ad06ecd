// The ChS4's sheet pictures drawn from the layout the load registers: every wire lies on ink,
// every hover label inside its area, everything inside the sheet's bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/circuit_tables.h"
#include "base/load_errors.h"
#include "locos/chs4/chs4_netlist.h"
#include "tools/sample/sheets.h"

namespace {

bool Dark(const sample::Rgba& P) { return P.R + P.G + P.B < 3 * 128; }

TEST(Chs4Sheets, WiresAreDrawnAndLabelsLieInsideTheirAreas) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ClearLoadErrors();
  const TSheetLayout layout = Chs4SheetLayout();
  EXPECT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  for (const TSheetRow& sheet : Chs4SheetRows()) {
    SCOPED_TRACE(int(sheet.Sheet));
    const sample::Canvas picture = sample::RenderSheet(layout, sheet);
    int32_t wires = 0;
    for (const auto& shapes : layout.ElementShapes) {
      for (const TLayoutShape& s : shapes) {
        if (s.Sheet != sheet.Sheet) continue;
        // Inside the sheet's bounds (circles by their bounding box).
        EXPECT_GE(std::min(s.X1, s.X2), sheet.X1);
        EXPECT_LE(std::max(s.X1, s.X2), sheet.X2);
        EXPECT_GE(std::min(s.Y1, s.Y2), sheet.Y1);
        EXPECT_LE(std::max(s.Y1, s.Y2), sheet.Y2);
        if (s.Kind != lkWire) continue;
        ++wires;
        const int mx = (s.X1 + s.X2) / 2, my = (s.Y1 + s.Y2) / 2;
        EXPECT_TRUE(Dark(picture.At(mx, my))) << "wire " << s.X1 << "," << s.Y1 << " - " << s.X2
                                              << "," << s.Y2;
      }
    }
    EXPECT_GT(wires, 0);
    for (const TLayoutArea& a : layout.Areas) {
      if (a.Sheet != sheet.Sheet) continue;
      SCOPED_TRACE(a.Name);
      EXPECT_LT(a.X1, a.X2);
      EXPECT_LT(a.Y1, a.Y2);
      EXPECT_GE(a.X1, sheet.AreaX1);
      EXPECT_LE(a.X2, sheet.AreaX2);
      EXPECT_GE(a.Y1, sheet.AreaY1);
      EXPECT_LE(a.Y2, sheet.AreaY2);
      EXPECT_LE(a.X2, sheet.Width - 1);
      EXPECT_LE(a.Y2, sheet.Height - 1);
      const TLayoutText& l = a.Label;
      EXPECT_GE(l.X, a.X1);
      EXPECT_GE(l.Y, a.Y1);
      EXPECT_LE(l.X + l.W, a.X2);
      EXPECT_LE(l.Y + l.H, a.Y2);
      int32_t ink = 0;
      for (int y = l.Y; y < l.Y + l.H; ++y) {
        for (int x = l.X; x < l.X + l.W; ++x) ink += Dark(picture.At(x, y));
      }
      EXPECT_GT(ink, 0) << "no label drawn";
    }
  }
}

TEST(Chs4Sheets, TheSampleToolWritesBothPictures) {
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "chs4_sheets_test";
  std::filesystem::remove_all(root);
  sample::WriteChs4Sheets(root);
  EXPECT_TRUE(std::filesystem::exists(root / "Data" / "chs4" / "chs4_silov.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root / "Data" / "chs4" / "chs4_52Е4.bmp"));
  std::filesystem::remove_all(root);
}

// A twin sheet gets every shape of its source, shifted.
TEST(SheetLayout, TwinCopiesShapesWithTheirOffset) {
  const char* rows[] = {"# Цепь | 7", "10 10", "11 10 L1 s7:3"};
  const TNetlist net = ParseNetlistRows(rows, "проба");
  const TSheetRow specs[] = {{7, 0, 0, 600, 400, 0, 0, 600, 400, 600, 400, ""},
                              {8, 0, 0, 600, 400, 0, 0, 600, 400, 600, 400, ""}};
  const TSheetTwin twins[] = {{7, 8, 5, 300}};
  const TSheetLayout layout = LayoutSheets(net, specs, {}, twins);
  ASSERT_EQ(layout.ElementShapes[1].size() % 2, 0u);
  const size_t half = layout.ElementShapes[1].size() / 2;
  for (size_t k = 0; k < half; ++k) {
    const TLayoutShape& a = layout.ElementShapes[1][k];
    const TLayoutShape& b = layout.ElementShapes[1][half + k];
    EXPECT_EQ(b.Sheet, 8);
    EXPECT_EQ(b.X1, a.X1 + 5);
    EXPECT_EQ(b.Y2, a.Y2 + 300);
  }
}

}  // namespace

namespace {

// The ChS4KVR adds its elements where the ChS4's rows keep slots: laid out with real elements in
// those places, the sheets keep every hover area of the ChS4, rectangle and name.
TEST(Chs4Sheets, WhatTheKvrAddsTakesTheReservedPlaces) {
  std::vector<std::string> texts;
  for (const char* row : Chs4NetlistRowTexts()) {
    std::string t = row;
    if (t.rfind("slot ", 0) == 0) t = t.substr(5) + " 15 L1";  // any element drawn as a wire
    texts.push_back(t);
  }
  std::vector<const char*> rows;
  for (const std::string& t : texts) rows.push_back(t.c_str());
  ClearLoadErrors();
  const TSheetLayout kvr = LayoutSheets(ParseNetlistRows(rows, "ЧС4КВР"), Chs4SheetRows(), Chs4HoverRows());
  const TSheetLayout chs4 = Chs4SheetLayout();
  EXPECT_TRUE(LoadErrorList().empty());
  ASSERT_EQ(kvr.Areas.size(), chs4.Areas.size());
  int32_t nowDrawn = 0;
  for (size_t i = 0; i < kvr.Areas.size(); ++i) {
    const TLayoutArea& a = kvr.Areas[i];
    const TLayoutArea& b = chs4.Areas[i];
    EXPECT_EQ(std::vector<int>({a.Sheet, a.X1, a.Y1, a.X2, a.Y2}), std::vector<int>({b.Sheet, b.X1, b.Y1, b.X2, b.Y2}))
        << b.Name;
    EXPECT_EQ(a.Name, b.Name);
    nowDrawn += b.PictureOnly && !a.PictureOnly;
  }
  // The heating winding and line, the STOP contacts, the current transformer and its two relays.
  EXPECT_EQ(nowDrawn, 6);
}

}  // namespace
