// The ChS4KVR's netlist against the ChS4's: the counts of both, built in turn; the KVR's
// tables equal to the ChS4's by id except for what the KVR adds and changes; the hover areas the
// same; and the added circuits on the real solver, the same set-ups run on both models.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "circuit_oracle.h"
#include "locos/chs4/chs4_netlist.h"
#include "locos/chs4kvr/chs4kvr_netlist.h"
#include "netlist_counts.h"
#include "tests/core/physics_fixture.h"

namespace {

// Seeds for the reseed before relay 3710's draws (delay Random(20), supply Random(15), and in the
// one-in-fifteen branch two Random(3)); Random(n) = next seed * n div 2^32, next = seed *
// 134775813 + 1:
//   0:          draws 0, 0          -> delay 5, supply 822
//   181:        draws 13, 3, 2, 2   -> delay 50, supply 660
//   0xFFFFFFFF: draws 19, 3, 1, 0   -> delay 50, supply 664
void SeedSupply822() { SetRandSeed(0); }
void SeedSupply660() { SetRandSeed(181); }
void SeedSupply664() { SetRandSeed(0xFFFFFFFFu); }

struct TModelBuild {
  const char* Name;
  void (*Build)(void (*Reseed)());
};
const TModelBuild Chs4Build{"ЧС4", Chs4BuildCircuitWith};
const TModelBuild KvrBuild{"ЧС4КВР", Chs4kvrBuildCircuitWith};

// The controls both netlists bind, and the KVR's 7001.
const int32_t FamilyControls[] = {31,  32,  35,  36,  201, 330, 331, 344,  346,  368,  396,
                                  402, 414, 418, 420, 456, 458, 536, 538,  606,  608,  635,
                                  850, 1503, 1505, 3401, 8191, 8192, 8193, 34021, 7001};

class Chs4kvrCircuits : public PhysicsTest {
 protected:
  static void BuildOnly(const TModelBuild& M, void (*Reseed)() = SeedSupply822) {
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    M.Build(Reseed);
  }
  // Ready to solve, as the ChS4's circuit tests: the return node, the contact wire, the controls
  // in position 0 (7001 only where the netlist binds it), a section with a charged battery.
  static void BuildForSolving(const TModelBuild& M, void (*Reseed)() = SeedSupply822) {
    BuildOnly(M, Reseed);
    Circuit.GroundId = 999;
    AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
    for (int32_t id : FamilyControls) AddSwitch(id, 0, 0, 9, 0, 0, 0, 1.0f);
    TSection& s = AddSection(1, 6, 809, 80312, 5'760'000, 1, 2);
    s.BatteryCharge = 5'760'000.0f;
    SetWireUnderTrain(false);
    World.ContactVoltage = 0.0;
  }
};

// Every figure of the count table, both columns.
TEST_F(Chs4kvrCircuits, CountsAreEachModelsOwnFigures) {
  const struct {
    const TModelBuild* Model;
    int32_t Elements, Links, ToReturn, OneWay, TwoWay, Sheet2Coils;
  } rows[] = {
      {&Chs4Build, 658, 169, 86, 16, 67, 71},
      {&KvrBuild, 679, 176, 90, 17, 69, 73},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Model->Name);
    BuildOnly(*r.Model);
    EXPECT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
    const TNetlistCounts c = TNetlistCounts::Take();
    EXPECT_EQ(c.Elements, r.Elements);
    EXPECT_EQ(Circuit.Links.Count(), r.Links);
    EXPECT_EQ(c.LinksToReturn, r.ToReturn);
    EXPECT_EQ(c.OneWayLinks, r.OneWay);
    EXPECT_EQ(c.TwoWayLinks, r.TwoWay);
    // Kinds 3-6 per sheet; blades and wires are the layout's own.
    const std::map<std::pair<int32_t, int32_t>, int32_t> kinds = {
        {{1, 5}, 32}, {{1, 6}, 24}, {{2, 3}, r.Sheet2Coils}, {{2, 4}, 14}, {{2, 5}, 20}, {{2, 6}, 2}};
    for (int32_t sheet = 1; sheet <= 2; ++sheet) {
      for (int32_t kind = 3; kind <= 6; ++kind) {
        const auto figure = kinds.find({sheet, kind});
        const auto built = c.ShapesBySheetKind.find({sheet, kind});
        EXPECT_EQ(built == c.ShapesBySheetKind.end() ? 0 : built->second,
                  figure == kinds.end() ? 0 : figure->second)
            << "sheet " << sheet << " kind " << kind;
      }
    }
    EXPECT_EQ(c.DelayByCoil, (std::map<int32_t, int32_t>{{2630, 30}, {3561, 5}, {3710, 5}}));
    EXPECT_EQ(Circuit.RelayTable[3710].Supply, r.Model == &KvrBuild ? 822 : 0);
    ASSERT_EQ(Circuit.Ranges.Count(), 1);
    EXPECT_EQ(Circuit.Ranges[1].First, 0);
    EXPECT_EQ(Circuit.Ranges[1].Last, r.Elements);
    EXPECT_EQ(Circuit.HoverAreas.Count(), 318);
    EXPECT_EQ(c.AreasBySheet, (std::map<int32_t, int32_t>{{1, 127}, {2, 191}}));
  }
}

// What one build leaves, by element id.
struct TBuilt {
  std::map<int32_t, std::vector<int32_t>> Fields;  // parent, load, closed, coils, click, control, mask
  std::map<int32_t, int32_t> Index;
  std::multiset<std::string> Links;
  std::map<int32_t, std::vector<std::vector<int32_t>>> Shapes;
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, std::string>> Areas;

  static TBuilt Take() {
    TBuilt b;
    int32_t index = 0;
    for (const TCircuitElement& e : Circuit.Elements) {
      std::vector<int32_t> f = {e.Parent, e.LoadWeight, e.Closed, e.CloseCoil, e.OpenCoil,
                                e.ClickVolume, e.ControlId};
      for (int32_t p = -2; p <= 9; ++p) f.push_back(e.PositionMask[p]);
      b.Fields[e.Id] = f;
      b.Index[e.Id] = ++index;
    }
    for (const TCircuitLink& l : Circuit.Links)
      b.Links.insert(std::to_string(l.A) + (l.B == 999 ? "-g" : l.Directed ? ">" : "=") + std::to_string(l.B));
    for (const TSchemeLine& s : Circuit.SchemeLines)
      b.Shapes[s.ElementId].push_back({s.Sheet, s.Kind, s.X1, s.Y1, s.X2, s.Y2});
    for (const THoverArea& a : Circuit.HoverAreas) b.Areas.emplace_back(a.Sheet, a.X1, a.Y1, a.X2, a.Y2, a.Name);
    return b;
  }
};

TEST_F(Chs4kvrCircuits, TheKvrIsTheChs4WithItsOwnDifferences) {
  BuildOnly(Chs4Build);
  const TBuilt chs4 = TBuilt::Take();
  BuildOnly(KvrBuild);
  const TBuilt kvr = TBuilt::Take();
  EXPECT_TRUE(LoadErrorList().empty());

  // The added elements, each right after the one the table names.
  const int32_t added[][2] = {
      {153, 15},       {700, 153},     {487, 38034},  {38612, 487},  {488, 38612},   {38512, 488},
      {7010, 8890},    {853, 7010},    {7011, 853},   {701112, 7011}, {7012, 701112}, {701212, 7012},
      {61112, 861212}, {373, 61112},   {525, 373},    {523, 525},    {8740, 523},    {85046, 8740},
      {84412, 85046},  {8440, 84412},  {372, 356112}};
  std::set<int32_t> addedIds;
  for (const auto& a : added) {
    addedIds.insert(a[0]);
    ASSERT_TRUE(kvr.Index.count(a[0])) << a[0];
    EXPECT_EQ(kvr.Index.at(a[0]), kvr.Index.at(a[1]) + 1) << a[0] << " after " << a[1];
    EXPECT_FALSE(chs4.Fields.count(a[0])) << a[0];
  }
  // parent, load, closed, close coil, open coil, click, control (masks: only 153's).
  const std::map<int32_t, std::vector<int32_t>> addedFields = {
      {153, {15, 1, 0, 0, 0, 0, 7001}},   {700, {153, 0, 1, 0, 0, 0, 0}},
      {487, {38034, 0, 1, 0, 0, 0, 0}},   {38612, {487, 0, 1, 0, 0, 0, 0}},
      {488, {38612, 0, 1, 0, 0, 0, 0}},   {38512, {488, 0, 1, 0, 0, 0, 0}},
      {7010, {-700, 0, 1, 0, 0, 0, 0}},   {853, {7010, 0, 1, 0, 0, 0, 0}},
      {7011, {853, 1, 1, 0, 0, 0, 0}},    {701112, {8501, 0, 0, 7011, 0, 0, 0}},
      {7012, {701112, 1, 1, 0, 0, 0, 0}}, {701212, {85000, 0, 0, 7012, 0, 0, 0}},
      {61112, {372, 0, 0, 0, 0, 0, 0}},   {373, {61112, 0, 1, 0, 0, 0, 0}},
      {525, {373, 0, 1, 0, 0, 0, 0}},     {523, {525, 0, 1, 0, 0, 0, 0}},
      {8740, {523, 1, 1, 0, 0, 0, 0}},    {85046, {373, 0, 1, 0, 0, 0, 0}},
      {84412, {85046, 0, 0, 8440, 0, 0, 0}}, {8440, {85046, 1, 1, 0, 0, 0, 0}},
      {372, {356112, 0, 1, 0, 0, 0, 0}}};
  for (const auto& [id, f] : addedFields) {
    const std::vector<int32_t>& built = kvr.Fields.at(id);
    EXPECT_EQ(std::vector<int32_t>(built.begin(), built.begin() + 7), f) << id;
    for (int32_t p = -2; p <= 9; ++p) EXPECT_EQ(built[static_cast<size_t>(7 + p + 2)], id == 153 && p == 1) << id;
  }
  // The changed elements: 210's load, 500's and 3562's parents, 37112's click; all else equal.
  std::map<int32_t, std::vector<int32_t>> expected = chs4.Fields;
  expected[210][1] = 1;
  expected[500][0] = 38512;
  expected[37112][5] = 0;
  expected[3562][0] = 372;
  std::map<int32_t, std::vector<int32_t>> kvrOld = kvr.Fields;
  for (int32_t id : addedIds) kvrOld.erase(id);
  EXPECT_EQ(kvrOld, expected);
  // The ChS4's order, the added elements taken out.
  std::vector<int32_t> order4, orderKvr;
  for (const auto& [id, i] : chs4.Index) order4.push_back(i);
  for (const TCircuitElement& e : Circuit.Elements)
    if (!addedIds.count(e.Id)) orderKvr.push_back(e.Id);
  std::vector<int32_t> chs4Order(chs4.Index.size());
  for (const auto& [id, i] : chs4.Index) chs4Order[static_cast<size_t>(i - 1)] = id;
  EXPECT_EQ(orderKvr, chs4Order);

  // Links: the ChS4's and the seven added.
  std::multiset<std::string> links = chs4.Links;
  for (const char* l : {"7011-g999", "7012-g999", "701212>8504", "701212=7012", "8740-g999", "84412=85000",
                        "8440-g999"})
    links.insert(l);
  EXPECT_EQ(kvr.Links, links);

  // Shapes by id: the same except the added elements', 500's (a new parent just above it), 3562's
  // (its parent is no longer drawn, so it loses its indent) and the wires from 500 to its three
  // children, which follow 500's indent.
  const std::set<int32_t> moved = {500, 3562, 261612, 40234, 39634};
  std::map<int32_t, std::vector<std::vector<int32_t>>> kvrShapes = kvr.Shapes, chs4Shapes = chs4.Shapes;
  for (int32_t id : addedIds) kvrShapes.erase(id);
  for (int32_t id : moved) kvrShapes.erase(id), chs4Shapes.erase(id);
  EXPECT_EQ(kvrShapes, chs4Shapes);
  for (int32_t id : moved) {
    ASSERT_TRUE(kvr.Shapes.count(id) && chs4.Shapes.count(id)) << id;
    // Symbols (kinds other than plain wire) stay where they were.
    auto symbols = [](const std::vector<std::vector<int32_t>>& S) {
      std::vector<std::vector<int32_t>> out;
      for (const auto& s : S)
        if (s[1] != lkWire) out.push_back(s);
      return out;
    };
    if (id != 500 && id != 3562) {
      EXPECT_EQ(symbols(kvr.Shapes.at(id)), symbols(chs4.Shapes.at(id))) << id;
    }
  }
  // The added shapes: 2 coils, 4 blades, no other symbol; the undrawn ones have none.
  int32_t coils = 0, blades = 0, other = 0;
  for (int32_t id : addedIds) {
    if (!kvr.Shapes.count(id)) continue;
    for (const auto& s : kvr.Shapes.at(id)) {
      coils += s[1] == lkCrossedBox;
      blades += s[1] == lkShownClosed;
      other += s[1] != lkCrossedBox && s[1] != lkShownClosed && s[1] != lkWire;
    }
  }
  EXPECT_EQ(coils, 2);
  EXPECT_EQ(blades, 4);
  EXPECT_EQ(other, 0);
  for (int32_t id : {61112, 373, 525, 523, 8740, 85046, 84412, 8440, 372}) EXPECT_FALSE(kvr.Shapes.count(id)) << id;
  for (int32_t id : {153, 700}) EXPECT_EQ(kvr.Shapes.at(id).front()[0], 1) << id;

  // The hover areas: the ChS4's, in order, rectangles and names.
  EXPECT_EQ(kvr.Areas, chs4.Areas);
}

// Relay 3710's hold supply: drawn once after its delay; with 660 or 664 dead the contact opens
// and stays open, with 822 it follows the coil as on the ChS4.
TEST_F(Chs4kvrCircuits, Relay3710HoldsFromItsDrawnSupply) {
  const struct {
    void (*Reseed)();
    int32_t Delay, Supply;
    const char* Breaker;  // the breaker whose opening kills the supply, "" none
  } cases[] = {
      {SeedSupply822, 5, 822, ""},
      {SeedSupply660, 50, 660, "-6050"},
      {SeedSupply664, 50, 664, "-6000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Supply);
    BuildForSolving(KvrBuild, c.Reseed);
    EXPECT_EQ(Circuit.RelayTable[3710].Delay, c.Delay);
    EXPECT_EQ(Circuit.RelayTable[3710].Supply, c.Supply);
    ApplyOracleSetUp("+8010 -1511910 -250112 -260112 -270112 -270212 -260212 -250212");
    for (int s = 0; s < 3; ++s) StepCircuits();
    EXPECT_TRUE(OracleHolds("3710 @37112 ~822 ~660 ~664"));
    if (c.Breaker[0] == '\0') continue;
    // The supply's breaker off: the contact opens although the coil carries current.
    ApplyOracleSetUp(c.Breaker);
    for (int s = 0; s < 2; ++s) StepCircuits();
    EXPECT_TRUE(OracleHolds("3710 !@37112 ~822"));
    // The other breaker plays no part.
    ApplyOracleSetUp(c.Supply == 660 ? "+6050 -6000" : "+6000 -6050");
    for (int s = 0; s < 2; ++s) StepCircuits();
    EXPECT_TRUE(OracleHolds("3710 @37112"));
  }
  // After the reseed the ChS4 draws once (the delay), the KVR four times in the branch (the
  // dead third supply draw included) and twice outside it.
  const struct {
    const TModelBuild* Model;
    void (*Reseed)();
    int32_t Draws;
  } counts[] = {{&Chs4Build, SeedSupply664, 1}, {&KvrBuild, SeedSupply664, 4}, {&KvrBuild, SeedSupply822, 2}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.Model->Name);
    c.Reseed();
    for (int32_t k = 0; k < c.Draws; ++k) Random(2);
    const uint32_t after = GetRandSeed();
    BuildOnly(*c.Model, c.Reseed);
    EXPECT_EQ(GetRandSeed(), after);
  }
}

// The added circuits on the real solver, the same set-ups on both models: what the KVR adds
// lives, what the ChS4 lacks stays absent, and what both have behaves the same.
constexpr const char* FamilyBase = "+8010 -1511910 -250112 -260112 -270112 -270212 -260212 -250212";
#define UNDER_WIRE "wire c31=1 c32=1 c201=1 "

TEST_F(Chs4kvrCircuits, AddedCircuitsSideBySide) {
  const struct {
    const char* Name;
    std::vector<TOraclePhase> Kvr, Chs4;
  } cases[] = {
      {"heating winding under control 7001",
       {{UNDER_WIRE "c7001=0", 3, "!@153 !~153 !~700 !~7010"},
        {"c7001=1", 3, "@153 ~153 ~700 ~15"}},
       {{UNDER_WIRE "c7001=0", 3, "~15"}, {"c7001=1", 3, "~15"}}},
      {"earth fault on the heating line picks up 7011, then 7012 holds through button 850",
       {{UNDER_WIRE "c368=2 c7001=1", 8, "61 3750 !7011 !7012 !8520"},
        {"earth:700", 5, "7011 @701112 7012 @701212 8520 !61"},
        {"clear", 4, "!7011 7012 8520 !61"},
        {"c850=1", 3, "!7012 !8520"},
        {"c850=0", 6, "!7012 !8520 61 3750"}},
       {{UNDER_WIRE "c368=2", 8, "61 3750 !8520"}, {"", 5, "61 !8520"}}},
      {"main-switch feed through the two STOP contacts",
       {{UNDER_WIRE "c368=2", 8, "61 3750 ~500"},
        {"-38612", 3, "!61 !~500"},
        {"+38612 -38512", 3, "!61 !~500"},
        {"+38512", 8, "61 ~500"}},
       {{UNDER_WIRE "c368=2", 8, "61 3750 ~500"}}},
      // Coil 3561 broken: its opening contact 356112 closes after the relay's delay of 5.
      {"slow-rotation relays behind the main switch's auxiliary contact",
       {{"", 3, "!~372 !8740 !8440 !@84412"},
        {"break:3561", 8, "@356112 ~372 3562 !~373 !8740"},
        {"+61112", 3, "~373 8740 8440 @84412 3562"},
        // Held from the button-850 bus through 84412, back through 85046 to 373 as well.
        {"-61112", 3, "8740 8440 @84412"},
        {"c850=1", 3, "!8740 !8440 !@84412"}},
       {{"break:3561", 8, "@356112 3562"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RunOracleCase({c.Name, c.Kvr}, [] { BuildForSolving(KvrBuild); }, FamilyBase);
    RunOracleCase({c.Name, c.Chs4}, [] { BuildForSolving(Chs4Build); }, FamilyBase);
  }
}

// A delta row that names no row of the base is refused with a load error.
TEST(NetlistDelta, RowsTakeSlotsFollowTheirElementsAndChangeTheBase) {
  ClearLoadErrors();
  const char* base[] = {"# Проба | 2", "10 10", "slot 11", "12 10 L1 s2:3"};
  const char* delta[] = {"11 10 L1", "after 12 13 12", "change 12 ^11 k5", "14 10", "after 99 15 10"};
  const std::vector<std::string> rows = NetlistRowsWithDelta(base, delta, "проба");
  EXPECT_EQ(rows, (std::vector<std::string>{"# Проба | 2", "10 10", "11 10 L1", "12 10 L1 s2:3 ^11 k5", "13 12"}));
  const TNetlist net = ParseNetlistRows(rows, "проба");
  ASSERT_EQ(net.Elements.size(), 4u);
  EXPECT_EQ(net.Elements[2].Parent, 11);
  EXPECT_EQ(net.Elements[2].Click, 5);
  ASSERT_EQ(LoadErrorList().size(), 2u);
  EXPECT_NE(LoadErrorList()[0].find("нет строки элемента 14"), std::string::npos);
  EXPECT_NE(LoadErrorList()[1].find("нет строки элемента 99"), std::string::npos);
}

}  // namespace
