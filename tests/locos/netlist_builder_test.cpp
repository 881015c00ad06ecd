// The shared netlist builder and sheet layout on small netlists: numbered element ranges, several
// open at once; elements drawn on several sheets; a sheet copied onto the twin elements; and the
// missing-id check on a model whose return node is the zero record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/load_errors.h"
#include "core/circuit_tables.h"
#include "locos/common/netlist_rows.h"
#include "locos/common/sheet_layout.h"
#include "netlist_counts.h"
#include "tests/core/physics_fixture.h"

namespace {

class NetlistBuilder : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    ResetModelTables();
    ClearLoadErrors();
  }
  static void Build(const TNetlist& Net, const TSheetLayout& Layout = {}) {
    BuildNetlist(Net, Layout, nullptr);
  }
};

// Ranges numbered by the netlist, opened and closed where their rows stand: range 3 opens and
// closes first, ranges 1 and 2 overlap and close together; each bound is the index of the element
// appended last, and once built the count is 3 with every range whole.
TEST_F(NetlistBuilder, NumberedRangesKeepTheirNumbersWhateverTheirOrder) {
  const char* rows[] = {
      "# Цепь | 1", "10 10", "11 10",  "range 3 first", "12 11", "13 12", "range 3 last",
      "14 13",      "range 1 first", "15 14", "range 2 first", "16 15", "17 16",
      "range 2 last", "range 1 last", "18 17",
  };
  const TNetlist net = ParseNetlistRows(rows, "проба");
  ASSERT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  ASSERT_EQ(net.RangeMarks.size(), 6u);
  AddCircuitElement(5, 5, 0, 1, 0, 0, 0, 0);  // an element registered before the netlist
  Build(net);
  ASSERT_EQ(Circuit.Ranges.Count(), 3);
  const struct {
    int32_t Number, First, Last;
  } expected[] = {{1, 6, 9}, {2, 7, 9}, {3, 3, 5}};
  for (const auto& r : expected) {
    SCOPED_TRACE(r.Number);
    EXPECT_EQ(Circuit.Ranges[r.Number].First, r.First);
    EXPECT_EQ(Circuit.Ranges[r.Number].Last, r.Last);
  }
  EXPECT_EQ(Circuit.Elements[Circuit.Ranges[3].First].Id, 11);
  EXPECT_EQ(Circuit.Elements[Circuit.Ranges[1].Last].Id, 17);
}

// The unnumbered rows are range 1; a range taken before the first element starts at the zero
// record.
TEST_F(NetlistBuilder, UnnumberedRangeIsRangeOneFromTheZeroRecord) {
  const char* rows[] = {"range first", "# Цепь | 1", "10 10", "11 10", "range last"};
  Build(ParseNetlistRows(rows, "проба"));
  EXPECT_TRUE(LoadErrorList().empty());
  ASSERT_EQ(Circuit.Ranges.Count(), 1);
  EXPECT_EQ(Circuit.Ranges[1].First, 0);
  EXPECT_EQ(Circuit.Ranges[1].Last, 2);
}

TEST_F(NetlistBuilder, MalformedRangesAreLoadErrors) {
  const struct {
    std::vector<const char*> Rows;
    const char* Error;
  } cases[] = {
      {{"# Цепь | 1", "10 10", "range 1 last"}, "диапазон 1 не открыт"},
      {{"# Цепь | 1", "range 1 first", "10 10", "range 1 first", "range 1 last"}, "диапазон 1 уже открыт"},
      {{"# Цепь | 1", "range 11 first"}, "не по форме"},
      {{"# Цепь | 1", "range 1 middle"}, "не по форме"},
      {{"# Цепь | 1", "range 2 first", "10 10", "range 2 last"}, "диапазон 1 пропущен"},
      {{"# Цепь | 1", "range 1 first", "10 10"}, "диапазон 1 не закрыт"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    ClearLoadErrors();
    ParseNetlistRows(c.Rows, "проба");
    ASSERT_EQ(LoadErrorList().size(), 1u);
    EXPECT_NE(LoadErrorList().front().find(c.Error), std::string::npos) << LoadErrorList().front();
    EXPECT_EQ(LoadErrorList().front().rfind("Схема проба", 0), 0u);
  }
}

// A link row registers a link from an earlier element where it stands: after the element above it
// and that element's own links, before the next element's.
TEST_F(NetlistBuilder, LinkRowsTakeTheirPlaceInTheLinkTable) {
  const char* rows[] = {"# Цепь | 1", "10 10 g", "20 10 =10", "link 10 >20", "link 20 g", "30 20 =20"};
  const TNetlist net = ParseNetlistRows(rows, "проба");
  ASSERT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  Circuit.GroundId = 999;
  Build(net);
  ASSERT_EQ(Circuit.Links.Count(), 5);
  const int32_t expected[][3] = {{10, 999, 1}, {20, 10, 0}, {10, 20, 1}, {20, 999, 1}, {30, 20, 0}};
  for (int32_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Circuit.Links[i].A, expected[i - 1][0]);
    EXPECT_EQ(Circuit.Links[i].B, expected[i - 1][1]);
    EXPECT_EQ(Circuit.Links[i].Directed, expected[i - 1][2]);
  }
}

TEST_F(NetlistBuilder, MalformedLinkRowsAreLoadErrors) {
  const std::vector<const char*> cases[] = {
      {"# Цепь | 1", "10 10", "link 10"},
      {"# Цепь | 1", "10 10", "link 10 20"},
      {"# Цепь | 1", "10 10", "link x =10"},
      {"# Цепь | 1", "10 10", "link 10 =10 g"},
      {"# Цепь | 1", "link 10 g", "10 10"},
  };
  for (const auto& rows : cases) {
    SCOPED_TRACE(rows.back());
    ClearLoadErrors();
    const TNetlist net = ParseNetlistRows(rows, "проба");
    ASSERT_EQ(LoadErrorList().size(), 1u);
    EXPECT_EQ(LoadErrorList().front().rfind("Схема проба", 0), 0u);
    EXPECT_TRUE(net.LinkRows.empty());
  }
}

const TSheetRow TwoSheets[] = {{1, 0, 0, 600, 400, 0, 0, 600, 400, 600, 400, ""},
                                {2, 0, 0, 600, 400, 0, 0, 600, 400, 600, 400, ""}};

// An element whose symbols name two sheets gets a cell on each, with that sheet's symbols only;
// the registered segments name it on both sheets.
TEST_F(NetlistBuilder, AnElementDrawsOnEverySheetItsSymbolsName) {
  const char* rows[] = {"# Цепь | 1", "10 10", "11 10 s1:2 s2:23", "12 11 L1 s2:3 g"};
  const TNetlist net = ParseNetlistRows(rows, "проба");
  const TSheetLayout layout = LayoutSheets(net, TwoSheets, {});
  EXPECT_TRUE(LoadErrorList().empty());
  std::vector<std::pair<int, int>> kinds;  // (sheet, kind) of 11's symbols, wires to parents left out
  int lastSheet = 0;
  for (const TLayoutShape& s : layout.ElementShapes[1]) {
    EXPECT_GE(s.Sheet, lastSheet) << "one sheet's shapes after the other's";
    lastSheet = s.Sheet;
    if (s.Kind != lkWire || s.X2 - s.X1 == 14) kinds.push_back({s.Sheet, s.Kind});
  }
  EXPECT_EQ(kinds, (std::vector<std::pair<int, int>>{{1, lkWire}, {2, lkWire}, {2, lkCrossedBox}}));
  // 12 hangs below 11 on sheet 2: a wire runs down from 11's cell there.
  const TLayoutShape& down = layout.ElementShapes[2].front();
  EXPECT_EQ(down.Sheet, 2);
  EXPECT_EQ(down.X1, down.X2);
  EXPECT_LT(down.Y1, down.Y2);
  Build(net, layout);
  int32_t onSheet[3] = {};
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    if (l.ElementId == 11) ++onSheet[l.Sheet];
  }
  EXPECT_GT(onSheet[1], 0);
  EXPECT_GT(onSheet[2], 0);
}

// Sheet 2 repeats sheet 1 shape for shape at an offset, each copy bound to the twin of the element
// it copies; an element without a twin keeps its copy (one element shown on both sheets); the
// twins' own rows draw nothing else, as sheet 2 has no cells of its own.
TEST_F(NetlistBuilder, SheetCopyIsBoundToTheTwins) {
  const char* rows[] = {"# Секция 1 | 1", "10 10", "11 10 s1:01", "12 11 L1 s1:3 g",
                        "# Секция 2 | 2", "21 10 s2:01", "22 21 L1 s2:3 g"};
  const TNetlist net = ParseNetlistRows(rows, "проба");
  const TSheetRow sheetOne[] = {TwoSheets[0]};
  const TSheetTwin twins[] = {{1, 2, 3, 7, "11/21 12/22"}};
  const TSheetLayout layout = LayoutSheets(net, sheetOne, {}, twins);
  EXPECT_TRUE(LoadErrorList().empty());
  const struct {
    size_t From, To;
  } pairs[] = {{0, 0}, {1, 3}, {2, 4}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(net.Elements[p.From].Id);
    std::vector<TLayoutShape> original, copy;
    for (const TLayoutShape& s : layout.ElementShapes[p.From]) {
      if (s.Sheet == 1) original.push_back(s);
    }
    for (const TLayoutShape& s : layout.ElementShapes[p.To]) copy.push_back(s);
    if (p.From == p.To) copy.erase(copy.begin(), copy.begin() + static_cast<long>(original.size()));
    ASSERT_EQ(copy.size(), original.size());
    for (size_t k = 0; k < copy.size(); ++k) {
      EXPECT_EQ(copy[k].Sheet, 2);
      EXPECT_EQ(copy[k].Kind, original[k].Kind);
      EXPECT_EQ(copy[k].X1, original[k].X1 + 3);
      EXPECT_EQ(copy[k].Y1, original[k].Y1 + 7);
      EXPECT_EQ(copy[k].X2, original[k].X2 + 3);
      EXPECT_EQ(copy[k].Y2, original[k].Y2 + 7);
    }
  }
  Build(net, layout);
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    if (l.Sheet == 2) {
      EXPECT_TRUE(l.ElementId == 10 || l.ElementId == 21 || l.ElementId == 22) << l.ElementId;
    }
  }
}

// A copy of listed pairs only: an element without a pair keeps no copy; a copy on the same sheet
// lies at its offset beside the original, bound to the twin.
TEST_F(NetlistBuilder, ListedOnlyCopyLeavesUnlistedElementsAlone) {
  const char* rows[] = {"# Секция 1 | 1", "10 10 s1:2", "11 10 s1:01", "12 11 L1 s1:3 g",
                        "# Секция 2 | 1", "21 10 n", "22 21 L1 n g"};
  const TNetlist net = ParseNetlistRows(rows, "проба");
  const TSheetRow sheetOne[] = {TwoSheets[0]};
  const TSheetTwin twins[] = {{1, 2, 0, 0, "11/21", true}, {1, 1, 0, -40, "12/22", true}};
  const TSheetLayout layout = LayoutSheets(net, sheetOne, {}, twins);
  EXPECT_TRUE(LoadErrorList().empty());
  for (const TLayoutShape& s : layout.ElementShapes[0]) EXPECT_EQ(s.Sheet, 1);
  std::vector<TLayoutShape> eleven;
  for (const TLayoutShape& s : layout.ElementShapes[1]) {
    if (s.Sheet == 1) eleven.push_back(s);
  }
  ASSERT_EQ(layout.ElementShapes[3].size(), eleven.size());
  for (size_t k = 0; k < eleven.size(); ++k) {
    EXPECT_EQ(layout.ElementShapes[3][k].Sheet, 2);
    EXPECT_EQ(layout.ElementShapes[3][k].Y1, eleven[k].Y1);
  }
  const std::vector<TLayoutShape>& twelve = layout.ElementShapes[2];
  ASSERT_EQ(layout.ElementShapes[4].size(), twelve.size());
  for (size_t k = 0; k < twelve.size(); ++k) {
    EXPECT_EQ(layout.ElementShapes[4][k].Sheet, 1);
    EXPECT_EQ(layout.ElementShapes[4][k].Kind, twelve[k].Kind);
    EXPECT_EQ(layout.ElementShapes[4][k].Y1, twelve[k].Y1 - 40);
    EXPECT_EQ(layout.ElementShapes[4][k].X2, twelve[k].X2);
  }
}

TEST_F(NetlistBuilder, TwinPairNamingNoElementIsALoadError) {
  const char* rows[] = {"# Секция 1 | 1", "11 11 s1:2"};
  const TSheetRow sheetOne[] = {TwoSheets[0]};
  const TSheetTwin twins[] = {{1, 2, 0, 0, "11/21 12"}};
  const TSheetLayout layout = LayoutSheets(ParseNetlistRows(rows, "проба"), sheetOne, {}, twins);
  ASSERT_EQ(LoadErrorList().size(), 2u);
  EXPECT_NE(LoadErrorList()[0].find("«12»"), std::string::npos);
  EXPECT_NE(LoadErrorList()[1].find("21"), std::string::npos);
  for (const TLayoutShape& s : layout.ElementShapes[0]) EXPECT_EQ(s.Sheet, 1);
}

// A model whose return node is the zero record (no element 999): its links to the ground are not
// missing ids, a link to any other absent id is.
TEST_F(NetlistBuilder, MissingIdsKnowTheModelsGround) {
  const char* rows[] = {"# Цепь | 1", "10 10", "11 10 L1 g", "12 11 >13"};
  Circuit.GroundId = 999;
  Build(ParseNetlistRows(rows, "проба"));
  EXPECT_FALSE(ElementExists(999));
  EXPECT_EQ(MissingNetlistIds(), (std::vector<std::string>{"link end 13 of 12"}));
  EXPECT_EQ(MissingNetlistIds(0), (std::vector<std::string>{"link end 999 of 11", "link end 13 of 12"}));
}

// A link into an element, registered with that element's links (after it), not with its start.
TEST_F(NetlistBuilder, LinkIntoAnElementIsRegisteredAfterIt) {
  const char* rows[] = {"# Цепь | 1", "10 10", "11 11 <10 >12", "12 12"};
  Build(ParseNetlistRows(rows, "проба"));
  ASSERT_EQ(Circuit.Links.Count(), 2);
  EXPECT_EQ(std::vector<int>({Circuit.Links[1].A, Circuit.Links[1].B, Circuit.Links[1].Directed}),
            std::vector<int>({10, 11, 1}));
  EXPECT_EQ(std::vector<int>({Circuit.Links[2].A, Circuit.Links[2].B, Circuit.Links[2].Directed}),
            std::vector<int>({11, 12, 1}));
}

// The by-id writes of the models' steps: an id without an element leaves the zero record alone.
TEST_F(NetlistBuilder, WritesByIdSkipIdsWithoutAnElement) {
  const char* rows[] = {"# Цепь | 1", "10 10 o"};
  Build(ParseNetlistRows(rows, "проба"));
  EXPECT_TRUE(SetElementClosed(10, 1));
  EXPECT_EQ(ElementById(10).Closed, 1);
  EXPECT_FALSE(SetElementClosed(999, 1));
  EXPECT_FALSE(WriteElementById(77, [](TCircuitElement& E) { E.ReturnState = rsReturn; }));
  EXPECT_EQ(Circuit.Elements[0].Closed, 0);
  EXPECT_EQ(Circuit.Elements[0].ReturnState, rsNone);
}

}  // namespace
