// The VL80t's netlist as its load builds it: the figures of each stretch of the element table, the
// section-2 twins, the circuits on the real solver (and the plain reference), the jumpers on its
// terminals, its breakers and its fault candidates.
#include "locos/vl80t/vl80t_netlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "circuit_oracle.h"
#include "core/fault_tables.h"
#include "locos/vl80t/vl80t_circuits.h"
#include "netlist_counts.h"
#include "reference_jumpers.h"
#include "tests/core/circuit_reference.h"
#include "tests/core/circuit_snapshot.h"
#include "tests/core/physics_fixture.h"

namespace {

// One stretch of the element table: its positions, first and last ids, and what its rows set.
struct TStretch {
  int32_t First, Last;         // positions, 1-based
  int32_t FirstId, LastId;
  int32_t Open, Loads, CloseCoil, OpenCoil, Clicks, Bound, MaskBytes;
  int32_t Links, ToReturn;     // links registered in the stretch, and of them to 999
};

// Element 100 and the power circuits of both sections, then the stretches of the two control
// blocks. The per-stretch links are counted where they are registered: the link 3116->31107 right
// after 31107 (in the first stretch), 3117->31107, 3120-230212 and the four links from 314 in the
// second block's stretches.
constexpr TStretch Stretches[] = {
    {1, 145, 100, 181122, 44, 32, 44, 0, 24, 0, 0, 33, 12},
    {146, 242, 1501, 44178, 20, 12, 10, 1, 0, 7, 13, 22, 10},
    {243, 348, 2121, 13001, 28, 20, 9, 3, 0, 13, 13, 27, 18},
    {349, 423, 3171, 3136, 19, 21, 2, 9, 0, 8, 13, 24, 16},
    {424, 518, 121434, 252134, 23, 11, 7, 2, 0, 5, 18, 24, 11},
    {519, 643, 183112, 24201, 41, 23, 10, 7, 0, 9, 24, 50, 22},
    {644, 724, 1502, 49202, 15, 17, 10, 1, 0, 1, 1, 22, 14},
    {725, 806, 2132, 2172002, 18, 23, 2, 10, 0, 6, 6, 27, 17},
    {807, 883, 64102, 252234, 14, 10, 6, 0, 0, 0, 0, 21, 10},
    {884, 969, 183212, 24202, 28, 23, 10, 7, 0, 0, 0, 36, 22},
};

constexpr int32_t Roots[][2] = {{100, 145}, {1501, 755}, {31107, 21}, {15901, 2}, {3158, 2},
                                {1502, 38},  {15902, 2},  {151022, 2}, {151782, 2}};

constexpr int32_t ElementlessBreakers[] = {3141, 3142, 3152, 3161, 3162, 31101, 31102};

class Vl80tCircuits : public PhysicsTest {
 protected:
  static void BuildOnly() {
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    Vl80tBuildCircuit();
  }
  // The controls the netlist binds.
  static std::set<int32_t> Controls() {
    std::set<int32_t> out;
    for (const TCircuitElement& e : Circuit.Elements) {
      if (e.ControlId != 0) out.insert(e.ControlId);
    }
    return out;
  }
  // Ready to solve without the VL80t's stage hooks: the contact wire the core appends, every
  // bound control in position 0, the two sections with charged batteries, no line voltage.
  static void BuildForSolving() {
    BuildOnly();
    const std::set<int32_t> controls = Controls();
    AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
    for (int32_t id : controls) AddSwitch(id, 0, 0, 9, 0, 0, 0, 1.0f);
    AddSection(1, 41, 1501, 181111, 5'760'000, 11, 0).BatteryCharge = 5'760'000.0f;
    AddSection(1, 42, 1502, 181112, 5'760'000, 12, 0).BatteryCharge = 5'760'000.0f;
    SetWireUnderTrain(false);
    World.ContactVoltage = 0.0;
  }
  static int32_t Position(int32_t Id) { return Circuit.ElementIndex[Id]; }
};

TEST_F(Vl80tCircuits, CountsAreTheNetlistsFigures) {
  BuildOnly();
  ASSERT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  EXPECT_EQ(Circuit.GroundId, 999);
  EXPECT_FALSE(ElementExists(999));
  const TNetlistCounts c = TNetlistCounts::Take();
  EXPECT_EQ(c.Elements, 969);
  EXPECT_EQ(c.Roots, 9);
  EXPECT_EQ(c.Sensors, 0);
  EXPECT_EQ(c.LoadsByWeight, (std::map<int32_t, int32_t>{{1, 192}}));
  EXPECT_EQ(c.Closed, 719);
  EXPECT_EQ(c.Open, 250);
  EXPECT_EQ(c.Coils.size(), 59u);
  EXPECT_EQ(c.CoilContacts, 150);
  EXPECT_EQ(c.ClicksByVolume, (std::map<int32_t, int32_t>{{10, 24}}));
  int32_t bound = 0;
  for (const auto& [control, n] : c.BoundByControl) bound += n;
  EXPECT_EQ(bound, 49);
  EXPECT_EQ(Circuit.Links.Count(), 286);
  EXPECT_EQ(c.LinksToReturn, 152);
  EXPECT_EQ(c.DelayByCoil, (std::map<int32_t, int32_t>{{20401, 10}, {20402, 10}}));
  EXPECT_EQ(Circuit.RelayTable[20401].Supply, 0);
  EXPECT_EQ(Circuit.RelayTable[20402].Supply, 0);
  // Each section's drive-relay wire and coil, swept once more after the four sweeps.
  ASSERT_EQ(Circuit.Ranges.Count(), 2);
  EXPECT_EQ(Circuit.Ranges[1].First, Circuit.ElementIndex[15411]);
  EXPECT_EQ(Circuit.Ranges[1].Last, Circuit.ElementIndex[20801]);
  EXPECT_EQ(Circuit.Ranges[2].First, Circuit.ElementIndex[15412]);
  EXPECT_EQ(Circuit.Ranges[2].Last, Circuit.ElementIndex[20802]);
  // Registered after GroundId was set, every link to 999 is directed.
  for (const TCircuitLink& l : Circuit.Links) {
    if (l.B == 999) {
      EXPECT_EQ(l.Directed, 1) << l.A;
    }
  }

  // Each stretch, element by element.
  int32_t linksSoFar = 0;
  for (const TStretch& s : Stretches) {
    SCOPED_TRACE(s.FirstId);
    EXPECT_EQ(Circuit.Elements[s.First].Id, s.FirstId);
    EXPECT_EQ(Circuit.Elements[s.Last].Id, s.LastId);
    int32_t open = 0, loads = 0, closeCoil = 0, openCoil = 0, clicks = 0, boundHere = 0, bytes = 0;
    for (int32_t i = s.First; i <= s.Last; ++i) {
      const TCircuitElement& e = Circuit.Elements[i];
      open += e.Closed == 0;
      loads += e.LoadWeight == 1;
      closeCoil += e.CloseCoil != 0;
      openCoil += e.OpenCoil != 0;
      clicks += e.ClickVolume == 10;
      boundHere += e.ControlId != 0;
      for (int32_t p = NetMaskLow; p <= NetMaskHigh; ++p) bytes += e.PositionMask[p];
      if (e.ControlId != 0) {
        EXPECT_EQ(e.Closed, 0) << e.Id;  // bound contacts start open
      }
    }
    EXPECT_EQ(open, s.Open);
    EXPECT_EQ(loads, s.Loads);
    EXPECT_EQ(closeCoil, s.CloseCoil);
    EXPECT_EQ(openCoil, s.OpenCoil);
    EXPECT_EQ(clicks, s.Clicks);
    EXPECT_EQ(boundHere, s.Bound);
    EXPECT_EQ(bytes, s.MaskBytes);
    linksSoFar += s.Links;
  }
  EXPECT_EQ(linksSoFar, 286);

  // Coils: every one a registered load; no element has both a closing and an opening coil.
  for (int32_t coil : c.Coils) {
    ASSERT_TRUE(ElementExists(coil)) << coil;
    EXPECT_EQ(ElementById(coil).LoadWeight, 1) << coil;
  }
  std::set<int32_t> ids;
  for (int32_t i = 1; i <= Circuit.Elements.Count(); ++i) {
    const TCircuitElement& e = Circuit.Elements[i];
    EXPECT_FALSE(e.CloseCoil != 0 && e.OpenCoil != 0) << e.Id;
    EXPECT_TRUE(ids.insert(e.Id).second) << "twice " << e.Id;
    EXPECT_GE(e.Id, 11);
    EXPECT_LE(e.Id, 4'178'234);
    EXPECT_EQ(Position(e.Id), i);
  }
  EXPECT_EQ(*ids.begin(), 11);
  EXPECT_EQ(*ids.rbegin(), 4'178'234);
  EXPECT_TRUE(MissingNetlistIds(999).empty()) << MissingNetlistIds(999).front();

  // Roots and the size of their trees (by parent ids, as the solver resolves them).
  std::map<int32_t, int32_t> tree;
  for (const TCircuitElement& e : Circuit.Elements) {
    int32_t id = e.Id;
    for (int32_t hop = 0; hop < 1000 && ElementById(id).Parent != id; ++hop) id = ElementById(id).Parent;
    ++tree[id];
  }
  std::map<int32_t, int32_t> roots;
  for (const auto& r : Roots) roots[r[0]] = r[1];
  EXPECT_EQ(tree, roots);
  // The two parents the first block names before the second registers them.
  EXPECT_GT(Position(3147), Position(31001));
  EXPECT_GT(Position(3149), Position(312001));
  EXPECT_EQ(ElementById(31001).Parent, 3147);
  EXPECT_EQ(ElementById(312001).Parent, 3149);

  // Shapes of kinds 3-6 per sheet are the netlist's; blades and wires (kinds 0-2) are the
  // layout's own, and so are the totals.
  const int32_t figures[5][7] = {{},
                                 {0, 0, 0, 7, 0, 1, 19},
                                 {0, 0, 0, 7, 0, 1, 19},
                                 {0, 0, 0, 60, 12, 2, 1},
                                 {0, 0, 0, 47, 7, 1, 1}};
  for (int32_t sheet = 1; sheet <= 4; ++sheet) {
    for (int32_t kind = 3; kind <= 6; ++kind) {
      const auto at = c.ShapesBySheetKind.find({sheet, kind});
      EXPECT_EQ(at == c.ShapesBySheetKind.end() ? 0 : at->second, figures[sheet][kind])
          << "sheet " << sheet << " kind " << kind;
    }
  }
  // No shape is bound to an id the netlist lacks but the core's element 100, which draws on
  // section 1's power sheet alone.
  for (const TSchemeLine& s : Circuit.SchemeLines) {
    EXPECT_TRUE(ElementExists(s.ElementId)) << s.ElementId;
    if (s.ElementId == 100) {
      EXPECT_EQ(s.Sheet, 1);
    }
  }
}

// The links of each stretch, counted by where the build registers them.
TEST_F(Vl80tCircuits, LinksPerStretchInTheirOrder) {
  ResetModelTables();
  ClearLoadErrors();
  const TNetlist net = Vl80tNetlist();
  // The table position of each row element (slots keep a place on a sheet, not in the table).
  std::vector<size_t> tablePosition(net.Elements.size() + 1, 0);
  for (size_t i = 0, p = 0; i < net.Elements.size(); ++i) {
    p += net.Elements[i].Slot ? 0 : 1;
    tablePosition[i + 1] = p;
  }
  std::vector<int32_t> perElement(net.Elements.size() + 1, 0), toReturn(net.Elements.size() + 1, 0);
  for (size_t i = 0; i < net.Elements.size(); ++i) {
    for (const TNetLink& l : net.Elements[i].Links) {
      ++perElement[tablePosition[i + 1]];
      toReturn[tablePosition[i + 1]] += l.Kind == nlReturn;
    }
  }
  // A link row stands after the element above it.
  for (const TNetLinkRow& l : net.LinkRows) {
    ++perElement[tablePosition[static_cast<size_t>(l.Position)]];
    toReturn[tablePosition[static_cast<size_t>(l.Position)]] += l.Link.Kind == nlReturn;
  }
  for (const TStretch& s : Stretches) {
    int32_t links = 0, ret = 0;
    for (int32_t p = s.First; p <= s.Last; ++p) links += perElement[p], ret += toReturn[p];
    EXPECT_EQ(links, s.Links) << s.FirstId;
    EXPECT_EQ(ret, s.ToReturn) << s.FirstId;
  }
  // The links away from their first element, each right after the element named.
  const struct {
    int32_t From, To, After;
  } moved[] = {{3116, 31107, 31107}, {15031, 15041, 15041}, {3117, 31107, 24502},
               {3120, 230212, 230212}, {314, 153802, 7202}, {314, 153862, 7202}};
  for (const auto& m : moved) {
    const auto at = std::find_if(net.LinkRows.begin(), net.LinkRows.end(), [&](const TNetLinkRow& l) {
      return l.From == m.From && l.Link.To == m.To;
    });
    ASSERT_NE(at, net.LinkRows.end()) << m.From << "-" << m.To;
    EXPECT_EQ(net.Elements[static_cast<size_t>(at->Position) - 1].Id, m.After);
  }
  // In the built table: 61-62 first, 24201 to 999 closes the first block, 24202 to 999 the second.
  BuildOnly();
  EXPECT_EQ(Circuit.Links[1].A, 61);
  EXPECT_EQ(Circuit.Links[1].B, 62);
  EXPECT_EQ(Circuit.Links[147 + 33].A, 24201);
  EXPECT_EQ(Circuit.Links[147 + 33].B, 999);
  EXPECT_EQ(Circuit.Links[286].A, 24202);
  EXPECT_EQ(Circuit.Links[286].B, 999);
}

// The section-1 twin of a section-2 element: the id with its section digit (the last 2 from the
// end that gives an element of section 1) made 1; 3147 and 3149 are twinned by role.
int32_t TwinOf(int32_t Id, int32_t FirstSection2) {
  if (Id == 3147) return 3146;
  if (Id == 3149) return 3148;
  const std::string text = std::to_string(Id);
  for (size_t k = text.size(); k-- > 0;) {
    if (text[k] != '2') continue;
    std::string t = text;
    t[k] = '1';
    const int32_t twin = std::stoi(t);
    if (ElementExists(twin) && Circuit.ElementIndex[twin] < FirstSection2) return twin;
  }
  return 0;
}

TEST_F(Vl80tCircuits, SectionTwoMatchesItsTwins) {
  BuildOnly();
  // Section 2's power circuits (positions 74..145) twin section 1's (2..73); the second block
  // (644..969) twins the first (146..643).
  const std::map<int32_t, int32_t> controlTwins = {{152, 151},     {22621, 22611}, {22623, 22613},
                                                   {22625, 22615}, {22725, 22715}, {22727, 22717},
                                                   {22729, 22719}};
  // Elements whose parent departs from the twin rule.
  const std::set<int32_t> parentDepartures = {248212, 15882, 151022, 151782, 3147,  30902,  31002,
                                              3149,   311002, 312002, 64102, 63102,  217278, 2172910,
                                              63212,  64202,  63202,  2172111, 2172131, 63234, 15332,
                                              15342,  1522};
  const auto twinOrSame = [&](int32_t Id, int32_t First) {
    const int32_t at = Position(Id);
    const bool sectionTwo = (at >= 74 && at <= 145) || at >= 644;
    return sectionTwo ? TwinOf(Id, First) : Id;
  };
  for (int32_t i = 74; i <= 969; ++i) {
    if (i == 146) i = 644;
    const int32_t first = i >= 644 ? 644 : 74;
    const TCircuitElement& e = Circuit.Elements[i];
    SCOPED_TRACE(e.Id);
    const int32_t twin = TwinOf(e.Id, first);
    ASSERT_NE(twin, 0);
    const TCircuitElement& t = ElementById(twin);
    EXPECT_EQ(e.LoadWeight, t.LoadWeight);
    EXPECT_EQ(e.Closed, t.Closed);
    EXPECT_EQ(e.ClickVolume, t.ClickVolume);
    for (int32_t p = NetMaskLow; p <= NetMaskHigh; ++p) EXPECT_EQ(e.PositionMask[p], t.PositionMask[p]);
    EXPECT_EQ(e.ControlId == 0 ? 0 : controlTwins.at(e.ControlId), t.ControlId);
    // Coils twin by the digit rule wherever they are registered.
    EXPECT_EQ(e.CloseCoil == 0 ? 0 : TwinOf(e.CloseCoil, 970), t.CloseCoil);
    EXPECT_EQ(e.OpenCoil == 0 ? 0 : TwinOf(e.OpenCoil, 970), t.OpenCoil);
    if (parentDepartures.count(e.Id) == 0 && e.Parent != e.Id) {
      EXPECT_EQ(twinOrSame(e.Parent, first), t.Parent);
    }
  }
  // The power sheet's copy: each section-2 element owns its twin's shapes, on sheet 2.
  std::map<int32_t, std::vector<std::vector<int16_t>>> shapes;
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    shapes[l.ElementId].push_back({l.Sheet, l.Kind, l.X1, l.Y1, l.X2, l.Y2});
  }
  for (int32_t i = 74; i <= 145; ++i) {
    const int32_t id = Circuit.Elements[i].Id;
    std::vector<std::vector<int16_t>> expected = shapes[TwinOf(id, 74)];
    for (auto& s : expected) s[0] = 2;
    EXPECT_EQ(shapes[id], expected) << id;
    EXPECT_FALSE(expected.empty()) << id;
  }
}


// The control sheets: each element of the second block owns its twin's sheet-3 shapes on sheet 4,
// but the two relay chains, drawn on sheet 3 168 px above their twins, and 3147 and 3149, which
// exchange the sheets with 3146 and 3148; a coil box of a pair registered the other way round
// follows the first coil; 15332, 15342 and 1522 also draw the controller contact their twins
// meet, and 15882 that contact's stroke as a wire. A train wire is drawn alike on both sheets.
TEST_F(Vl80tCircuits, SectionTwoControlShapesStandAtTheirTwins) {
  BuildOnly();
  using TShapes = std::vector<std::vector<int16_t>>;
  std::map<int32_t, std::map<uint8_t, TShapes>> shapes;  // id -> sheet -> its shapes there
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    shapes[l.ElementId][l.Sheet].push_back({l.Kind, l.X1, l.Y1, l.X2, l.Y2});
  }
  const auto moved = [](TShapes S, int Dy) {
    for (auto& s : S) s[2] = static_cast<int16_t>(s[2] + Dy), s[4] = static_cast<int16_t>(s[4] + Dy);
    return S;
  };
  const std::set<int32_t> chains = {4162212, 15272, 265234, 15312, 26502,
                                    4162234, 15282, 266234, 15322, 26602};
  const std::map<int32_t, int32_t> boxFollowsFirst = {{50102, 49101}, {49102, 50101}, {64102, 63101},
                                                      {63102, 64101}, {50202, 49201}, {49202, 50201},
                                                      {64202, 63201}, {63202, 64201}};
  const std::map<int32_t, int32_t> controller = {{15332, 1214131}, {15342, 1214151}, {1522, 1214171}};
  for (int32_t i = 644; i <= 969; ++i) {
    const int32_t id = Circuit.Elements[i].Id;
    SCOPED_TRACE(id);
    const auto swapped = boxFollowsFirst.find(id);
    const int32_t twin = swapped != boxFollowsFirst.end() ? swapped->second : TwinOf(id, 644);
    const TShapes& original = shapes[twin][3];
    std::map<uint8_t, TShapes> expected;
    if (chains.count(id)) {
      expected[3] = moved(original, -168);
    } else if (!original.empty()) {
      expected[4] = original;
    }
    if (const auto c = controller.find(id); c != controller.end()) {
      const TShapes& contact = shapes[c->second][3];
      ASSERT_FALSE(contact.empty());
      expected[4].insert(expected[4].end(), contact.begin(), contact.end());
    }
    if (id == 15882) {  // ends on 3113: the controller contact's first stroke as its wire
      const TShapes& contact = shapes[121412][3];
      const auto first = std::find_if(contact.begin(), contact.end(), [](const auto& S) { return S[0] == lkShownClosed; });
      ASSERT_NE(first, contact.end());
      std::vector<int16_t> stroke = *first;
      stroke[0] = lkWire;
      expected[4].push_back(stroke);
    }
    if (id == 3147 || id == 3149) {
      ASSERT_FALSE(shapes[id][3].empty());
      expected[3] = shapes[id][3];
      EXPECT_EQ(shapes[twin][4], shapes[id][3]);
    }
    EXPECT_EQ(shapes[id], expected);
  }
  for (int32_t wire : {311, 317, 3110, 3113, 3120, 3136, 3143, 3151, 3158}) {
    SCOPED_TRACE(wire);
    EXPECT_FALSE(shapes[wire][3].empty());
    EXPECT_EQ(shapes[wire][4], shapes[wire][3]);
  }
}

// The tap-changer contacts the apparatus step sets for a section standing on whole position R:
// each group with the section-1 ids (section 2's carry the digit 2 after the apparatus number).
struct TTapGroup {
  const char* Ids[2];
  bool (*Closed)(int R);
};
constexpr TTapGroup TapGroups[] = {
    {{"4161112 4162112 4162134", "4161212 4162212 4162234"}, [](int) { return true; }},
    {{"4178112 4178134", "4178212 4178234"}, [](int) { return false; }},
    {{"4170112 4170134 4170156 4170178", "4170212 4170234 4170256 4170278"},
     [](int R) { return R == 0; }},
    {{"4171321", "4171322"}, [](int R) { return R > 0 && R < 38; }},
    {{"417031", "417032"}, [](int R) { return R < 5; }},
    {{"4170321", "4170322"}, [](int R) { return R < 38; }},
    {{"4171331", "4171332"}, [](int R) { return R > 0; }},
    {{"4177112 4177134", "4177212 4177234"}, [](int R) { return R == 1 || (R >= 19 && R <= 22); }},
    {{"4170191", "4170291"},
     [](int R) { return R == 0 || R == 2 || R == 38 || (R >= 6 && R <= 34 && R % 4 == 2 && R != 22); }},
    {{"4174112 4172112 4172134", "4174212 4172212 4172234"}, [](int R) { return R % 3 == 1; }},
    {{"4171112 4171134", "4171212 4171234"}, [](int R) { return R % 3 == 0; }},
    {{"4173112 4173134", "4173212 4173234"}, [](int R) { return R % 3 == 2; }},
};

// A set-up word list putting section 1's tap changer on R1 and section 2's on R2.
const char* Taps(int R1, int R2) {
  static std::map<std::pair<int, int>, std::string> made;
  std::string& out = made[{R1, R2}];
  if (out.empty()) {
    for (int section = 0; section < 2; ++section) {
      for (const TTapGroup& g : TapGroups) {
        const char sign = g.Closed(section == 0 ? R1 : R2) ? '+' : '-';
        for (const std::string& id : OracleWords(g.Ids[section])) out += std::string(1, sign) + id + " ";
      }
    }
  }
  return out.c_str();
}

// Every case starts with both batteries switched in and the cab's control switches off.
constexpr const char* Vl80tOracleBase = "c151=1 c152=1";
// The feed-switch circuits ready: control supply, a pantograph switch, the hold switch.
#define READY "c2235=1 c2237=1 c2231=1 "

const TOracleCase Vl80tOracle[] = {
    {"roots 1501 and 1502 follow the battery switches",
     {{"c151=0 c152=0", 2, "!~2111 !~15461 !~2112 !~15462 !~1511"},
      {"c151=1", 2, "~2111 ~15461 ~1511 !~2112 !~15462"},
      {"c152=1", 2, "~2112 ~15462 ~1512"}}},
    {"pantograph valve coils and relay 24801 by 2237 or 2239",
     {{"c2235=1", 3, "~3115 10401 23601 !~3116 !~3117 !24801 !24501"},
      {"c2237=1", 3, "~3116 ~31107 ~3137 24801 24802 @248112 24501"},
      {"c2237=0", 3, "!~3116 !24801 !24802 !@248112 !24501"},
      {"c2239=1", 3, "~3117 ~31107 24801 24802 @248212 24502 !24501"}}},
    {"release and set coils of feed switch 41",
     {{READY, 4, "~3113 24801 20401 @204112 4101 !4201"},
      {"c1214=-1", 3, "!~3113 !4101 !20401"},
      {"c1214=0", 4, "4101"},
      {"c2233=1", 3, "~3114 4201 !20701"},
      // The apparatus step's relay-41 contacts, set by hand as 41 closes.
      {"-44112 +44125 +44178", 3, "!4201 20701 2201 2101 26401 @264112"},
      {"c2233=0", 3, "!20701 2201 2101 26401 4101"}}},
    {"overload relay 26401 drops with a motor overload and picks up again at position 0",
     {{READY "c2233=1 -44112 +44125 +44178", 5, "26401"},
      {"c2233=0 -1872112", 2, "!26401 4101"},
      {"+1872112", 3, "26401"}}},
    // The controller off zero feeds 317 and, past the brake interlocks (brake valve 1501 off
    // position 0 drops 26701) and the step-driven contact 217156, the reverser.
    {"both direction wires live from either",
     {{"c22311=1 c1214=1 c1501=1 +217156", 4, "~311 ~317 ~15041 !26701 !~312 !~313"},
      {"c1212=1", 4, "27201 27101 ~312 ~313 63101 64101 63201 64201"},
      {"c1212=-1", 4, "~312 ~313 63101 63201"},
      {"c1212=0", 4, "!~312 !~313 !63101 !63201"}}},
    {"release and set coils of feed switch 42",
     {{READY, 5, "~3113 24802 20402 @204212 4102 !4202"},
      {"c2233=1", 3, "~3114 4202 !20702"},
      {"-44212 +44225 +44278", 3, "!4202 20702 2202 2102 26402"},
      {"c2233=0", 3, "!20702 2202 2102 26402 4102"}}},
    // Feed switches closed (their contacts set by hand): the start coils pick up, the run
    // contactors hold; on the line the phase splitters run, drop the start coils and let the
    // relay pair pick up, which brings the auxiliary supply 15981.
    {"phase splitters start and run; relays 20901 and 20902",
     {{READY "c2239=1 c2241=1 -44134 -44234", 5,
       "~3118 11901 11902 12501 12502 !231801 !20901 !20902 !~15981"},
      {"wire", 8, "231801 231802 !11901 !11902 12501 12502 20901 20902 ~15981"}}},
    {"with both feed switches open the relay pair picks up without the phase splitters",
     {{"c2241=1", 4, "11901 11902 12501 12502 20901 20902 !231801 ~15981"}}},
    {"lamp 30501 while either compressor contactor coil is without current",
     {{"c2241=1 c2243=1 c22611=1 c22621=1", 5, "~3120 12401 12402 !30501"},
      {"c22611=0", 3, "!12401 12402 30501"},
      {"c22611=1 c22621=0", 3, "12401 !12402 30501"},
      // The governor opening takes 3120 down with the lamp.
      {"-230112", 3, "!~3120 !12401 !30501"}}},
    {"root 151022 only through train wire 3120",
     {{"c2241=1", 3, "!~3120 !~151022"},
      {"c2243=1", 3, "~3120 ~230212 ~151022"},
      {"-230212", 3, "~3120 !~151022"}}},
    {"the signal lamps on 3155",
     {{"c2241=1", 3, "!~3155 !30101 !30601 !311001 !313001"},
      {"c22413=1", 3, "~3155 30101 30201 30601 30901 31001 311001 312001 313001"},
      {"-44169 -44269 -4170191", 3, "!30101 !30201 !311001 312001 313001 30601"},
      {"c22413=0", 3, "!~3155 !312001 !30601 !30901"}}},
    {"lamps 30901 and 31001 on the crossed wires 3146 and 3147",
     {{"c22413=1 c2241=1 c2245=1 c2247=1 c2249=1 c22411=1 c22717=1 c22613=1 c22719=1 c22615=1", 6,
       "12701 12801 12901 13001 !~3146 !30901 !31002 ~3147 31001 30902"},
      {"c22727=1 c22623=1 c22729=1 c22625=1", 4, "12702 12802 12902 13002 !~3147 !31001 !30902"},
      {"c22613=0", 3, "!12801 ~3146 30901 31002 !~3147"}}},
    {"lamps 311001 and 312001 on the crossed wires 3148 and 3149",
     {{"c22413=1", 0, ""},
      {Taps(0, 1), 3, "~3148 311001 312002 !~3149 !312001 !311002"},
      {Taps(1, 2), 3, "!~3148 !311001 !312002 ~3149 312001 311002"}}},
    {"brake interlocks: 27101 holds past the brake-pipe switch until the cylinder switch opens",
     {{"c22311=1 c1212=1 c1501=0", 3, "~15011 26701 27101 ~150121 31901 27201"},
      {"-258112", 3, "27101 31901"},
      {"-258134", 3, "!27101 !31901 26701"},
      {"+258112 +258134 c1501=1", 3, "!26701 27101 31901"},
      {"-395112", 3, "!27201"},
      {"c1212=0", 3, "!~15011 !26701 !27101 !27201"}}},
    // The traction chain ready: reverser forward, controller 1, brake valve off 0 without the
    // brake-pipe relay, motor-fans 3 and 4 running.
    {"line contactors pick up only at tap position 0, then hold",
     {{"c22311=1 c1212=1 c1214=1 c1501=1 -258112 c2241=1 c2249=1 c22411=1 c22719=1 c22615=1", 8,
       "~317 ~15041 ~1551 12901 13001 5101 5201 5301 5401"},
      {"-4170156 -4170178", 4, "5101 5201 5301 5401"},
      {"c22719=0", 3, "!12901 !5101 !5201 5301 5401"},
      {"c22719=1", 4, "12901 !5101 !5201 5301"},
      {"+4170156", 4, "5101 5201"},
      {"c1214=0", 3, "!~317 !5101 !5201 !5301 !5401"}}},
    {"field-weakening coils by handle position",
     {{"c22311=1 c1212=1", 3, "~1521 !~314 !6501 !7101 !6601 !7201 !6502 !189501"},
      {"c1212=2", 3, "6501 7101 6601 7201 6502 7102 6602 7202 !7301 !7401 !7302"},
      {"c1212=3", 3, "6501 7301 7401 7302 7402 !7501 !7601"},
      {"c1212=4", 3, "6501 7301 7501 7601 7502 7602 !189501"},
      {"c1212=-1", 3, "!6501 !7301 !7501 !6502"}}},
    // Controller 6 from position 0 with both sections in step: 20601 up, 26501 through the
    // comparison chains, the up chain feeds 20801 and the bridge turns the motor up; at 0 the
    // drive stops; controller 1 above position 0 feeds 20801 through the down chain.
    {"drive relay feeds by controller position and the bridge polarity",
     {{Taps(0, 0), 0, ""},
      {"c22311=1 c1214=6", 6,
       "~318 20601 ~319 26501 ~3110 ~15331 20801 @208112 22101 22201 191401 ~2061910 ~206178 191411 "
       "191412"},
      {"c1214=0", 4, "!20601 !20801 !22101 !191411 191401"},
      {Taps(10, 10), 0, ""},
      {"c1214=1", 4, "!20601 ~3111 ~15341 20801 ~206156 ~2061111 191411 !@2061910 !@206178"},
      {"c1214=3", 4, "!20801 !191411"},
      {"c1214=-1", 4, "!20801"},
      {"c152=0", 2, "!191402 !~15492 191401"}}},
    // Controller 4 keeps the drive still on an ordinary position; 5 then runs the up chain through
    // 26501, held since 4 fed the comparison chains; from a transitional position 4 feeds the drive.
    {"drive relay in controller positions 4 and 5",
     {{Taps(3, 3), 0, ""},
      {"c22311=1 c1214=4", 5, "20601 ~319 26501 !20801 !191411"},
      {"c1214=5", 4, "!~319 26501 ~3110 20801 ~2061910 ~206178 191411"},
      {Taps(1, 1), 0, ""},
      {"c1214=4", 4, "~319 26501 20801 191411"}}},
    {"push button 2285 feeds 24101, 24201, 24102 and 24202 through the direction coils",
     {{"c22311=1 c1214=1 c1501=1 +217156 c1212=1", 4, "63101 63201 63102 63202 !~3136 !24101"},
      {"c2285=1", 3, "~3136 24101 24201 24102 24202"},
      {"c2285=0", 3, "!24101 !24201 !24102 !24202"}}},
};

TEST_F(Vl80tCircuits, CircuitOracle) {
  for (const TOracleCase& c : Vl80tOracle) {
    RunOracleCase(c, [] { BuildForSolving(); }, Vl80tOracleBase);
  }
}

// The comparison chains on train wire 319: 31302 is live while R2 is R1 or R1 + 1 modulo 3 and
// feeds 26501 and 26602; 31292 while R2 is R1 or R1 - 1 modulo 3 and feeds 26502 and 26601.
TEST_F(Vl80tCircuits, ComparisonChainsForBothNearestPositions) {
  const struct {
    int R1, R2;
  } pairs[] = {{0, 0}, {0, 1}, {1, 0}, {0, 2}, {2, 0}, {3, 4}, {5, 4}, {7, 9}, {37, 38}, {38, 37}};
  for (const auto& p : pairs) {
    const int d = ((p.R2 - p.R1) % 3 + 3) % 3;
    const bool up = d == 0 || d == 1, down = d == 0 || d == 2;
    std::string expect = std::string(up ? "" : "!") + "~31302 " + (up ? "" : "!") + "26501 " +
                         (up ? "" : "!") + "26602 " + (down ? "" : "!") + "~31292 " +
                         (down ? "" : "!") + "26502 " + (down ? "" : "!") + "26601 ~319";
    const std::string name = "R1 " + std::to_string(p.R1) + ", R2 " + std::to_string(p.R2);
    const TOracleCase c{name.c_str(), {{Taps(p.R1, p.R2), 0, ""}, {"c22311=1 c1214=1", 3, expect.c_str()}}};
    RunOracleCase(c, [] { BuildForSolving(); }, Vl80tOracleBase);
  }
}

// Relay 20401 holds 204112 for ten solves after its coil loses its feed; then 4101 loses current.
TEST_F(Vl80tCircuits, Relay20401HoldsTenSolves) {
  BuildForSolving();
  ApplyOracleSetUp(Vl80tOracleBase);
  ApplyOracleSetUp(READY);
  for (int s = 0; s < 5; ++s) StepCircuits();
  ASSERT_TRUE(OracleHolds("20401 @204112 4101"));
  ElementById(4161112).Closed = 0;  // the tap changer between two positions
  int32_t opened = 0;
  for (int32_t s = 1; s <= 30 && opened == 0; ++s) {
    StepCircuits();
    ASSERT_EQ(ElementById(20401).ReturnState, rsNone);
    if (ElementById(204112).Closed == 0) opened = s;
  }
  EXPECT_EQ(opened, 10);
  StepCircuits();
  EXPECT_TRUE(OracleHolds("!4101"));
}

// Every phase of every oracle case, solve by solve: the core's solver and the plain reference
// leave the same tables.
TEST_F(Vl80tCircuits, OracleSetUpsSolveLikeTheReference) {
  for (const TOracleCase& c : Vl80tOracle) {
    SCOPED_TRACE(c.Name);
    BuildForSolving();
    ApplyOracleSetUp(Vl80tOracleBase);
    for (const TOraclePhase& p : c.Phases) {
      ApplyOracleSetUp(p.SetUp);
      for (int32_t s = 0; s < std::max(p.Solves, 1); ++s) {
        const TCircuitSnapshot before = TCircuitSnapshot::Take();
        StepCircuits();
        const TCircuitSnapshot fast = TCircuitSnapshot::Take();
        before.Restore();
        reference::StepCircuits();
        ASSERT_TRUE(SameSolve(fast, TCircuitSnapshot::Take())) << p.SetUp << ", solve " << s;
      }
    }
  }
}

// The oracle's set-ups on the real netlist with 30 jumpers on its terminals and contacts and
// controls moving: the core's solver and the plain reference leave the same tables.
TEST_F(Vl80tCircuits, SolvesLikeTheReferenceWithJumpers) {
  BuildOnly();
  const std::set<int32_t> controlSet = Controls();
  const std::vector<int32_t> controls(controlSet.begin(), controlSet.end());
  ExpectSolvesLikeTheReference(
      [] {
        BuildForSolving();
        Vl80tLoadTerminals();
        ApplyOracleSetUp(Vl80tOracleBase);
        ApplyOracleSetUp(READY "c22311=1 c1212=1 c1214=2");
      },
      controls, -1, 6, true);
}

// The index of the n-th terminal (1-based) on Page whose wire is Wire.
int32_t TerminalOf(int32_t Wire, uint8_t Page, int32_t Nth = 1) {
  for (int32_t i = 1; i <= Cab.Terminals.Count(); ++i) {
    if (Cab.Terminals[i].WireId == Wire && Cab.Terminals[i].Page == Page && --Nth == 0) return i;
  }
  return 0;
}

// Jumpers on the corridor page: to a return-node point, between two wires, on a wire without an
// element, and across the two ends of one wire.
TEST_F(Vl80tCircuits, JumpersOnTheTerminals) {
  const struct {
    const char* Name;
    uint8_t Page;
    int32_t A, NthA, B, NthB;
    const char* Before;
    const char* After;
  } cases[] = {
      {"live train wire to the return node", 8, 3116, 1, 999, 1, "~3116 !^3116", "^3116"},
      {"between two train wires", 8, 3113, 1, 3116, 1, "!~3116 !24801", "~3116 24801"},
      {"to a wire without an element", 8, 3159, 1, 3116, 1, "!~3116", "!~3116"},
      {"across one wire", 8, 15721, 1, 15721, 3, "~15721 4101", "~15721 4101"},
      // Root 151782 has no link of its own: only a jumper feeds it, here from train wire 311.
      {"section 2's root 151782 from a train wire", 3, 151782, 1, 311, 1, "~311 !~151782 !24302",
       "~151782 24302"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    BuildForSolving();
    Vl80tLoadTerminals();
    ApplyOracleSetUp(Vl80tOracleBase);
    ApplyOracleSetUp(c.A == 3116 && c.B == 999 ? READY : "c2235=1 c2231=1 c22311=1");
    if (c.A == 15721) ApplyOracleSetUp("c2237=1");
    for (int s = 0; s < 5; ++s) StepCircuits();
    EXPECT_TRUE(OracleHolds(c.Before));
    const int32_t a = TerminalOf(c.A, c.Page, c.NthA), b = TerminalOf(c.B, c.Page, c.NthB);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_NE(AddJumper(a, b, c.Page), nullptr);
    for (int s = 0; s < 4; ++s) StepCircuits();
    EXPECT_TRUE(OracleHolds(c.After));
    EXPECT_EQ(Circuit.Elements[0].Potential, 0);
  }
}

}  // namespace
