// The VL82's netlist: what the build registers (the netlist's own figures, the section-2 order as
// its listings give it, the twin relation), what the real solver makes of it for the cases the
// circuits are there for, and the same solves as the plain reference solver.
#include "locos/vl82/vl82_netlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/settings.h"
#include "circuit_oracle.h"
#include "core/instructor_event_states.h"
#include "core/loco_hooks.h"
#include "core/cab_controls.h"
#include "locos/loco_models.h"
#include "locos/vl82/vl82_state.h"
#include "netlist_counts.h"
#include "reference_jumpers.h"
#include "vl82_circuit_fixture.h"
#include "vl82_fixture.h"

namespace {

std::vector<int32_t> Numbers(const std::string& Text) {
  std::vector<int32_t> out;
  std::istringstream in(Text);
  for (int32_t v; in >> v;) out.push_back(v);
  return out;
}

std::set<int32_t> NumberSet(const std::string& Text) {
  const std::vector<int32_t> v = Numbers(Text);
  return {v.begin(), v.end()};
}

// The section-2 elements as their circuits list them, in order: the power circuits, then the
// control circuits of the battery and breakers 2111, 2171 (A), 2121, 2151 (B), 2141 (C), 2131
// and the wires of the cab panel (D).
const char* const Section2Power =
    "12 22 32 52 1102 1002 51522 18312 18322 10402 31432 18332 110212 18342 7212 7213 342 42 362 302 "
    "322 2212 3132 48212 3162 462 46213 30182 32012 11702 82212 842 32042 125212 142102 11902 126212 "
    "142202 12002 128212 1412102 812 3202 5502 3282 1714278 3292 1312123 1751256 3312 1751211 14102 "
    "14202 631234 1212122 632234 632256 631256 3342 1714291 3352 1751213 1751278 3992 3102 3302 31212 "
    "1741927 5602 3432 1741724 31002 32002 3402 3412 1312322 1752291 3452 1752256 14302 14402 3462 "
    "1714211 3482 632278 631278 1212342 632291 631291 3502 1714213 3512 1752278 1752211 1312622 3582 "
    "1741725 3592 3602 3562 1752213 3642 1751291 3572 121234 123234 125234 127234 129234 31092 1211234 "
    "1213234 1215234 1217234 1219234 1221234 122234 124234 126234 128234 1210234 301102 1212234 "
    "1214234 1216234 1218234 1220234 1222234 73234 65234 67234 69234 71212 74234 66234 68212 70256 "
    "72212";
const char* const Section2A =
    "15012 2112 150102 268212 151562 4212 151572 1833212 1834212 151582 7002 1831212 1832212 1718212 "
    "151592 46212 151602 1832234 1831234 151612 48022 1833234 1834234 151662 48012 1718234 46234 70212 "
    "151682 20212 151692 5234 151702 23502 482212 151622 4234 151632 7202 268234 481212 151672 7102 "
    "1202119 15922 1718256 151302 1834256 151312 1832256 5256 46256 151412 88212 151422 122212 151432 "
    "113212 151442 44212 4102 43212 207212 151322 8302 83234 207234 151332 224278 151392 83212 151342 "
    "1751212 151352 1752212 151362 8102 264212 1817121 151372 1817221 151382 26402 | 2172 150162 "
    "1718278 151472 26802 7922 151482 5278 46278 8112 1831256 1833256 151452 207256 151492 462910 "
    "151502 44234 4202 207278 151512 20702 70102 4256";
const char* const Section2B =
    "2122 150112 15712 4621112 15662 29302 2171278 15522 217102 2171212 15432 171402 1714212 15462 "
    "26502 1714234 15452 1312602 | 2152 150142 6702 6902 71002 15512 2171211 2172234 2171213 15582 "
    "1312121 15562 1312221 15572 1312302 1741925 63102 2172278 2171215 15482 15532 26202 63202 2172291 "
    "2171217 15492 15542 26302 631212 1552 227278 632212 2172256 133212 1562 482234 119212 1572 120212 "
    "1582 269212 15142 1312122 15152 1312321 15172 265212 15232 1312102 1741926 1592 65212 15102 67212 "
    "15112 69212 15162 73212 1714256 1720212";
const char* const Section2C =
    "2142 150132 1741921 15732 20502 26002 1741922 15702 1312421 29212 15692 30212 1741902 1741721 "
    "15852 1222212 15862 1210212 15872 205212 15842 1219212 15682 1741722 1741923 15672 1220212 15752 "
    "1221212 15762 129212 15772 29234 15782 30234 15792 1718291 15812 1741702 31292 31301 1752134 15821 "
    "1751134 1741723 1741924 15952 2171256 15962 43278 7302 44278 7402 12102 12202 12302 151172 151272 "
    "151292 43256 12402 151182 151282 151402 44256 125020 151192 126020 151202 12702 151212 128020 "
    "151222 26602 12902 151232 121002 151242 121102 121202 121302 121402 121502 121602 121702 121802 "
    "121902 122002 122102 151252 122202 151262 6502 2171291 15442 6602 66212";
const char* const Section2D =
    "2132 150122 208212 151912 84212 151922 8202 82234 208234 151902 8402 84234 20802 227212 152672 "
    "12802 227234 152612 12502 227256 152622 12602 227291 152632 482256 152642 153212 152662 13302 "
    "132192 152652 13402 | 15022 21112 150202 151092 21322 152602 1412202 21122 150212 631211 24102 "
    "632211 24202 21132 150222 24302 21312 150402 15042 21302 150392 15032 21272 150362 21282 150372 "
    "21292 150382";

// A listing cut at its "|" marks.
std::vector<std::string> Pieces(const char* Listing) {
  std::vector<std::string> out(1);
  std::istringstream in(Listing);
  for (std::string w; in >> w;) {
    if (w == "|") {
      out.emplace_back();
    } else {
      out.back() += w + " ";
    }
  }
  return out;
}

// The netlist's own figures. The wire and blade kinds 0 to 2 and the sheet totals are the
// layout's (each element a lead-in and its symbols), so they are not counted here.
TEST_F(Vl82Circuits, CountsAreTheNetlistsFigures) {
  BuildOnly();
  ASSERT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  EXPECT_EQ(Circuit.GroundId, 999);
  const TNetlistCounts c = TNetlistCounts::Take();
  EXPECT_EQ(c.Elements, 1217);
  EXPECT_FALSE(ElementExists(999));
  EXPECT_EQ(Circuit.Elements[1].Id, 100);
  EXPECT_EQ(c.Sensors, 0);
  EXPECT_EQ(c.LoadsByWeight, (std::map<int32_t, int32_t>{{1, 225}, {10, 1}}));
  EXPECT_EQ(ElementById(81901).LoadWeight, 10);
  EXPECT_EQ(c.Closed, 874);
  EXPECT_EQ(c.Open, 343);
  int32_t closing = 0, opening = 0, both = 0, loadsOpen = 0;
  std::map<int32_t, std::set<std::string>> masks;  // control -> position sets
  const TNetlist net = Vl82Netlist();
  for (const TNetElement& e : net.Elements) {
    closing += e.CloseCoil != 0;
    opening += e.OpenCoil != 0;
    both += e.CloseCoil != 0 && e.OpenCoil != 0;
    loadsOpen += e.Load > 0 && e.Closed == 0;
    if (e.Control != 0) masks[e.Control].insert(MaskText(e));
  }
  EXPECT_EQ(closing, 161);
  EXPECT_EQ(opening, 46);
  EXPECT_EQ(both, 0);
  EXPECT_EQ(loadsOpen, 0) << "every load starts closed";
  EXPECT_EQ(c.CoilContacts, 207);
  EXPECT_EQ(c.Coils.size(), 114u);
  for (int32_t coil : c.Coils) EXPECT_GT(ElementById(coil).LoadWeight, 0) << coil;
  EXPECT_EQ(c.ClicksByVolume, (std::map<int32_t, int32_t>{{1, 4}, {10, 10}}));
  for (int32_t id : Numbers("82112 82212 83112 83212 1312113 1312123 1312312 1312322 1312612 1312622")) {
    EXPECT_EQ(ElementById(id).ClickVolume, 10) << id;
  }
  for (int32_t id : Numbers("205112 205212 267112 272112")) EXPECT_EQ(ElementById(id).ClickVolume, 1) << id;
  int32_t controlContacts = 0;
  for (const auto& [control, n] : c.BoundByControl) controlContacts += n;
  EXPECT_EQ(controlContacts, 84);
  EXPECT_EQ(c.BoundByControl.size(), 44u);
  EXPECT_EQ(masks[340], (std::set<std::string>{"0,2", "2", "0"}));
  EXPECT_EQ(masks[341], (std::set<std::string>{"0,1,2,3,4", "1", "1,2,3,4", "2,3,4", "3,4", "4", "-1,0"}));
  EXPECT_EQ(masks[2234], (std::set<std::string>{"1,2", "2"}));
  EXPECT_EQ(masks[8192], (std::set<std::string>{"1,2", "2"}));
  for (const auto& [control, sets] : masks) {
    if (control == 340 || control == 341 || control == 2234 || control == 8192) continue;
    for (const std::string& s : sets) EXPECT_TRUE(s == "0" || s == "1") << control << " " << s;
  }
  // Links: to the return node (stored one-way, as 999 is the ground when they are added), one-way
  // between elements, and both ways.
  EXPECT_EQ(Circuit.Links.Count(), 326);
  EXPECT_EQ(c.LinksToReturn, 170);
  EXPECT_EQ(c.OneWayLinks, 56);
  EXPECT_EQ(c.TwoWayLinks, 100);
  for (const TCircuitLink& l : Circuit.Links) {
    if (l.B == 999) {
      EXPECT_EQ(l.Directed, 1) << l.A;
    }
  }
  // The roots, and no current sensor.
  std::set<int32_t> roots;
  for (const TCircuitElement& e : Circuit.Elements) {
    if (e.Parent == e.Id) roots.insert(e.Id);
    EXPECT_GT(e.Parent, 0) << e.Id;
  }
  EXPECT_EQ(roots, NumberSet("100 15011 15012 10401 10402 15711 15712 151271 151272 151281 151282 "
                             "15511 15512 15531 15532 15541 15542 152381 152391 152411 152401"));
  EXPECT_EQ(ElementById(15011).Closed, 0);
  EXPECT_EQ(ElementById(15012).Closed, 0);
  // The three ranges with the elements at their bounds.
  ASSERT_EQ(Circuit.Ranges.Count(), 3);
  const struct {
    int32_t First, Last, FirstId, LastId;
  } ranges[] = {{0, 278, 0, 72212}, {728, 732, 1312311, 1312101}, {1174, 1178, 1312321, 1312102}};
  for (int32_t r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const auto& x = ranges[r - 1];
    EXPECT_EQ(Circuit.Ranges[r].First, x.First);
    EXPECT_EQ(Circuit.Ranges[r].Last, x.Last);
    EXPECT_EQ(Circuit.Elements[x.First].Id, x.FirstId);
    EXPECT_EQ(Circuit.Elements[x.Last].Id, x.LastId);
  }
  EXPECT_EQ(Numbers(std::to_string(Circuit.Elements[729].Id) + " " + std::to_string(Circuit.Elements[730].Id) +
                    " " + std::to_string(Circuit.Elements[731].Id)),
            Numbers("15171 265112 15231"));
  // In the power circuits only these reach the return node directly; a motor reaches it only
  // through the chain that ends at 3601 or 3602. Nothing hangs on train wire 3163.
  std::set<int32_t> grounded;
  for (const TCircuitLink& l : Circuit.Links) {
    if (l.B == 999 && IndexOf(l.A) <= 278) grounded.insert(l.A);
  }
  EXPECT_EQ(grounded, NumberSet("51 52 18311 18321 18312 18322 110112 110212 10401 10402 301 302 11901 11902 "
                                "12001 12002 3601 3602"));
  for (const TCircuitElement& e : Circuit.Elements) EXPECT_NE(e.Parent, 3163) << e.Id;
  // Nothing the netlist names is missing: the ground 999 resolves to the zero record.
  EXPECT_EQ(MissingNetlistIds(999), std::vector<std::string>{});
  // No relay delay and no hover area.
  EXPECT_TRUE(c.DelayByCoil.empty());
  EXPECT_EQ(Circuit.HoverAreas.Count(), 0);
}

// The element blocks: the power circuits of section 1 (with the contact wire and the roof
// coupling 1512, and section 2's 12, 22, 32 at 5 to 7), section 2's power circuits, sheet 3's
// control circuits with what exists once, and sheet 4's section-2 control circuits, each in the
// order of its listing.
TEST_F(Vl82Circuits, SectionTwoStandsInTheListedOrder) {
  BuildOnly();
  const auto ids = [](int32_t First, int32_t Last) {
    std::string out;
    for (int32_t i = First; i <= Last; ++i) out += std::to_string(Circuit.Elements[i].Id) + " ";
    return out;
  };
  const std::vector<std::string> p = Pieces(Section2Power), a = Pieces(Section2A), b = Pieces(Section2B),
                                 c = Pieces(Section2C), d = Pieces(Section2D);
  EXPECT_EQ(ids(1, 7), "100 11 21 31 12 22 32 ");
  EXPECT_EQ(Numbers(ids(5, 7) + ids(144, 278)), Numbers(p[0]));
  EXPECT_EQ(Numbers(ids(105, 109)), Numbers("3561 1752113 3641 1751191 3571"));
  // Sheet 4: the battery, then the breaker branches as the battery lists them (2112, 2122, 2132,
  // 2172, 2142, 2152), then the cab-panel wires.
  const std::string sheet4 = a[0] + b[0] + d[0] + a[1] + c[0] + b[1] + d[1];
  EXPECT_EQ(Numbers(ids(876, 1217)), Numbers(sheet4));
  EXPECT_EQ(Numbers(sheet4).size(), 342u);
  EXPECT_EQ(Circuit.Elements[279].Id, 15011);
  // Per block: elements, loads, coil and control contacts.
  const struct {
    int32_t First, Last, Loads, CoilContacts, ControlContacts;
  } blocks[] = {{1, 143, 11, 42, 5}, {144, 278, 11, 42, 2}, {279, 875, 118, 72, 60}, {876, 1217, 86, 51, 17}};
  for (const auto& k : blocks) {
    SCOPED_TRACE(k.First);
    int32_t loads = 0, coilContacts = 0, controlContacts = 0;
    for (int32_t i = k.First; i <= k.Last; ++i) {
      const TCircuitElement& e = Circuit.Elements[i];
      loads += e.LoadWeight > 0;
      coilContacts += e.CloseCoil != 0 || e.OpenCoil != 0;
      controlContacts += e.ControlId != 0;
    }
    EXPECT_EQ(loads, k.Loads);
    EXPECT_EQ(coilContacts, k.CoilContacts);
    EXPECT_EQ(controlContacts, k.ControlContacts);
  }
}

// Each section-2 element is its twin's with one digit 1 made 2 (the crossed chain of sheet 3
// carries section 2's ids, so there it is the other way round), and has its twin's load, start
// state, click, mask, symbol kinds, and its parent, coils and link ends twinned, its control the
// section-2 control. The differences are exactly the listed ones.
TEST_F(Vl82Circuits, SectionTwoIsSectionOneByTheTwinRule) {
  BuildOnly();
  const std::vector<std::pair<int32_t, int32_t>> pairs = Vl82TwinPairs();
  ASSERT_EQ(pairs.size(), 138u + 342u);
  std::map<int32_t, int32_t> twin;
  for (const auto& [a, b] : pairs) twin[a] = b, twin[b] = a;
  const auto tw = [&](int32_t Id) { return twin.count(Id) ? twin[Id] : Id; };
  const std::map<int32_t, int32_t> controls = {{15011, 15012}, {21, 22}, {461, 462}, {17181, 17182},
                                               {22712, 22722}, {22714, 22724}, {22716, 22726},
                                               {22718, 22728}, {227110, 227210}};
  std::map<int32_t, std::vector<std::string>> links;  // id -> "kind other" of the links it registered
  {
    const TNetlist net = Vl82Netlist();
    for (const TNetElement& e : net.Elements) {
      for (const TNetLink& l : e.Links) links[e.Id].push_back(std::to_string(l.Kind) + " " + std::to_string(l.To));
    }
  }
  std::map<int32_t, std::multiset<std::pair<int32_t, int32_t>>> kinds;  // id -> (sheet, kind)
  for (const TSchemeLine& l : Circuit.SchemeLines) kinds[l.ElementId].insert({l.Sheet, l.Kind});
  std::set<int32_t> differ;
  int32_t crossed = 0;
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(std::to_string(a) + "/" + std::to_string(b));
    const std::string sa = std::to_string(a), sb = std::to_string(b);
    ASSERT_EQ(sa.size(), sb.size());
    int32_t changed = 0;
    bool up = false;
    for (size_t k = 0; k < sa.size(); ++k) {
      if (sa[k] == sb[k]) continue;
      ++changed;
      up = sa[k] == '1' && sb[k] == '2';
    }
    EXPECT_EQ(changed, 1);
    crossed += !up;
    const TCircuitElement& x = ElementById(a);
    const TCircuitElement& y = ElementById(b);
    EXPECT_EQ(y.LoadWeight, x.LoadWeight);
    EXPECT_EQ(y.ClickVolume, x.ClickVolume);
    EXPECT_EQ(y.CloseCoil, tw(x.CloseCoil));
    EXPECT_EQ(y.OpenCoil, tw(x.OpenCoil));
    std::vector<std::string> expectLinks;
    for (const std::string& l : links[a]) {
      const size_t space = l.find(' ');
      expectLinks.push_back(l.substr(0, space + 1) + std::to_string(tw(std::stoi(l.substr(space + 1)))));
    }
    EXPECT_EQ(links[b], expectLinks);
    // Sheets 1 and 3 become 2 and 4, the kinds stay.
    std::multiset<std::pair<int32_t, int32_t>> moved;
    for (const auto& [sheet, kind] : kinds[a]) {
      if (sheet == 1 || sheet == 3) moved.insert({sheet + 1, kind});
    }
    std::multiset<std::pair<int32_t, int32_t>> own;
    for (const auto& [sheet, kind] : kinds[b]) {
      if (sheet == 2 || sheet == 4) own.insert({sheet, kind});
    }
    EXPECT_EQ(own, moved);
    bool same = y.Parent == tw(x.Parent) && y.Closed == x.Closed;
    const auto control = controls.find(x.ControlId);
    same = same && y.ControlId == (control == controls.end() ? x.ControlId : control->second);
    for (int32_t p = -2; p <= 9; ++p) same = same && y.PositionMask[p] == x.PositionMask[p];
    if (!same) differ.insert(b);
  }
  EXPECT_EQ(crossed, 4) << "31301, 1752134, 15821, 1751134 on sheet 4";
  EXPECT_EQ(differ, NumberSet("7212 7213 63102 2172278 2171215 631212 63202 2172291 2171217 632212 224278"));
  EXPECT_EQ(ElementById(7212).Parent, 31);
  EXPECT_EQ(ElementById(7213).Parent, 31);
  EXPECT_EQ(ElementById(46213).Parent, 30181);
  EXPECT_EQ(ElementById(46113).Parent, 30182);
  EXPECT_EQ(ElementById(3562).Parent, 3581);
  EXPECT_EQ(ElementById(3561).Parent, 3582);
  EXPECT_EQ(ElementById(63102).Parent, 313);
  EXPECT_EQ(ElementById(63202).Parent, 312);
  EXPECT_EQ(ElementById(224178).ControlId, 2248);
  EXPECT_EQ(ElementById(224178).Closed, 0);
  EXPECT_EQ(ElementById(224278).ControlId, 0);
  EXPECT_EQ(ElementById(224278).Closed, 1);
  // 1512 and the contact wire have no twin; 255 elements of sheet 3 exist once.
  int32_t once = 0;
  for (int32_t i = 279; i <= 875; ++i) once += !twin.count(Circuit.Elements[i].Id);
  EXPECT_EQ(once, 255);
  EXPECT_FALSE(twin.count(1512));
  EXPECT_FALSE(twin.count(100));
}

// A malformed twin row, or a pair whose section-1 element has no row, is a load error and adds
// nothing; the rest expands.
TEST_F(Vl82Circuits, MalformedTwinRowsAreLoadErrors) {
  ClearLoadErrors();
  const char* rows[] = {"# a | 1", "11 100 c21:1 =31 s1:01", "31 11", "# b | 2",
                        "twins 11/12 x/2 77/78 31/", "twins 31/32"};
  const TVl82TwinDifference none[] = {{0, 0, false}};
  const std::vector<std::string> out = ExpandVl82Twins(rows, none, "21/22");
  EXPECT_EQ(out, (std::vector<std::string>{"# a | 1", "11 100 c21:1 =31 s1:01", "31 11", "# b | 2",
                                           "12 100 c22:1 =32 s2:01", "32 12"}));
  EXPECT_EQ(LoadErrorList().size(), 3u);
  ClearLoadErrors();
  const char* empty[] = {"twins", "", "twins 5/6"};
  EXPECT_EQ(ExpandVl82Twins(empty, none, nullptr), (std::vector<std::string>{""}));
  EXPECT_EQ(LoadErrorList().size(), 1u);
}

// Drawn on their sheets: 140, 138, 579 and 391 elements, 19 not at all, symbol kinds 3 to 6 as the
// netlist states them (kind 3 unused), blades shown open only on the switches, breakers and
// pantographs.
TEST_F(Vl82Circuits, DrawnOnTheirSheets) {
  BuildOnly();
  std::map<int32_t, std::set<int32_t>> sheets;  // id -> sheets with a segment of it
  std::map<int32_t, std::set<int32_t>> elementsOf;  // sheet -> ids
  std::map<std::pair<int32_t, int32_t>, std::set<int32_t>> byKind;
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    sheets[l.ElementId].insert(l.Sheet);
    elementsOf[l.Sheet].insert(l.ElementId);
    byKind[{l.Sheet, l.Kind}].insert(l.ElementId);
  }
  EXPECT_EQ(elementsOf[1].size(), 140u);
  EXPECT_EQ(elementsOf[2].size(), 138u);
  EXPECT_EQ(elementsOf[3].size(), 579u);
  EXPECT_EQ(elementsOf[4].size(), 391u);
  EXPECT_EQ(elementsOf.size(), 4u);
  std::set<int32_t> undrawn;
  for (const TCircuitElement& e : Circuit.Elements) {
    if (!sheets.count(e.Id)) undrawn.insert(e.Id);
  }
  EXPECT_EQ(undrawn, NumberSet("4278 82256 81256 70234 119234 120234 1751102 1751202 1752102 1752202 8240 "
                               "819112 81901 896 819212 8962 819412 8963 819312"));
  EXPECT_EQ(sheets[10401], (std::set<int32_t>{1, 3}));
  EXPECT_EQ(sheets[10402], (std::set<int32_t>{2, 4}));
  EXPECT_EQ(sheets[100], (std::set<int32_t>{1}));
  EXPECT_EQ(sheets[1512], (std::set<int32_t>{1}));
  int32_t both = 0;
  for (const auto& [id, s] : sheets) both += s == std::set<int32_t>{3, 4};
  EXPECT_EQ(both, 48) << "the train wires";
  const TNetlistCounts c = TNetlistCounts::Take();
  const std::map<int32_t, std::array<int32_t, 4>> kinds = {
      {1, {0, 0, 18, 7}}, {2, {0, 0, 18, 7}}, {3, {0, 13, 4, 1}}, {4, {0, 0, 3, 1}}};
  for (const auto& [sheet, k] : kinds) {
    for (int32_t kind = 3; kind <= 6; ++kind) {
      const auto at = c.ShapesBySheetKind.find({sheet, kind});
      EXPECT_EQ(at == c.ShapesBySheetKind.end() ? 0 : at->second, k[static_cast<size_t>(kind - 3)])
          << "sheet " << sheet << " kind " << kind;
    }
  }
  std::set<int32_t> lamps, armatures, outlines, openBlades;
  for (int32_t sheet = 1; sheet <= 4; ++sheet) {
    lamps.insert(byKind[{sheet, lkCrossedCircle}].begin(), byKind[{sheet, lkCrossedCircle}].end());
    armatures.insert(byKind[{sheet, lkCircle}].begin(), byKind[{sheet, lkCircle}].end());
    outlines.insert(byKind[{sheet, lkBox}].begin(), byKind[{sheet, lkBox}].end());
    openBlades.insert(byKind[{sheet, lkShownOpen}].begin(), byKind[{sheet, lkShownOpen}].end());
  }
  EXPECT_EQ(lamps, NumberSet("131910 131914 131920 131930 131940 131950 131960 131970 131980 131990 "
                             "1319100 1319120 151871"));
  EXPECT_EQ(armatures, NumberSet("14101 14201 14301 14401 14102 14202 14302 14402 142101 142201 1412101 "
                                 "142102 142202 1412102 1412201 1412202"));
  EXPECT_EQ(outlines.size(), 33u);
  for (int32_t id : Numbers("31431 3161 30181 11701 82134 151851")) EXPECT_TRUE(outlines.count(id)) << id;
  EXPECT_EQ(openBlades, NumberSet("11 12 21 22 51 52 1512 41 42 811 812 110112 110212 2111 2112 2121 2122 "
                                  "2131 2132 2141 2142 2151 2152 2171 2172 2191 21111 21112 21121 21122 "
                                  "21131 21132 21141 21181 21311 21312 21321 21322 21301 21302 21271 "
                                  "21272 21281 21282 21291 21292"));
}

// Every segment is registered whatever the computer: the load skips only the sheets.
TEST_F(Vl82Circuits, SegmentsDoNotDependOnAWeakComputer) {
  BuildOnly();
  const int32_t shapes = Circuit.SchemeLines.Count();
  Cfg.WeakComputer = 1;
  BuildOnly();
  EXPECT_EQ(Circuit.SchemeLines.Count(), shapes);
  Cfg.WeakComputer = 0;
}

// After the build the core appends its own contact-wire element 100, which takes the id: the
// pantographs and the netlist's own 100 reach the core's source.
TEST_F(Vl82Circuits, CoreContactWireTakesTheId) {
  BuildForSolving();
  EXPECT_EQ(IndexOf(100), 1218);
  EXPECT_EQ(Circuit.Elements[1].Id, 100);
  ApplyOracleSetUp("wire c21=1");
  StepCircuits();
  StepCircuits();
  EXPECT_EQ(ElementById(100).Potential, 1);
  EXPECT_EQ(ElementById(11).Potential, 1);
  EXPECT_EQ(ElementById(31).Potential, 1);
  EXPECT_EQ(Circuit.Elements[1].Potential, 1) << "the netlist's own 100 hangs on the core's";
  ApplyOracleSetUp("nowire");
  StepCircuits();
  EXPECT_EQ(ElementById(11).Potential, 0);
}

// The return node is the zero record: links into it never make it live, and a load reaches it
// only while live.
TEST_F(Vl82Circuits, TheReturnNodeIsTheZeroRecord) {
  BuildForSolving();
  ApplyOracleSetUp("c15011=1 c15012=1 c22314=1 c2244=1");
  for (int32_t s = 0; s < 3; ++s) StepCircuits();
  EXPECT_EQ(ElementById(999).Potential, 0);
  EXPECT_EQ(Circuit.Elements[0].ReturnState, rsReturn);
  EXPECT_TRUE(OracleHolds("10401 10402 131910 !24501"));
}

// --- The oracle: the real solver on the built circuits ------------------------------------------

// Controller contacts as the apparatus step sets them at positions 0, 1, 25 and 26: set by hand on
// the netlist alone; with the steps, the controller stands at the position and the step sets them.
#define RHEOSTAT_OPEN                                                                                   \
  " f:-76175 f:-78177 f:-80179 f:-82181 f:-84183 f:-86185 f:-88187 f:-90189 f:-92191 f:-94193"         \
  " f:-96195 f:-98197 f:-100199 f:-1021101 f:-1041103 f:-1061105 f:-1081107 f:-1101109 f:-1121111"    \
  " f:-1141113 f:-1161115 f:-1181117"
#define CONTROLLER_0                                                                              \
  RHEOSTAT_OPEN " f:-70169 f:-72171 f:-74173 f:-66165 f:-64163 f:-68167 f:-1241123 f:+1221121" \
                " f:+1201119 s:ctl=0"
#define CONTROLLER_1                                                                              \
  RHEOSTAT_OPEN " f:+70169 f:-72171 f:-74173 f:+66165 f:+64163 f:+68167 f:+1241123 f:-1221121" \
                " f:+1201119 s:ctl=1"
#define CONTROLLER_25                                                                                  \
  RHEOSTAT_OPEN " f:+80179 f:+82181 f:+84183 f:+86185 f:+88187 f:+90189 f:+92191 f:+94193 f:+1121111" \
                " f:+1141113 f:+1161115 f:+1181117 f:+70169 f:-72171 f:-74173 f:-66165 f:-64163 f:+68167"    \
                " f:+1241123 f:-1221121 s:ctl=25"
#define CONTROLLER_26 \
  RHEOSTAT_OPEN " f:-70169 f:+72171 f:-74173 f:-66165 f:-64163 f:+68167 f:+1241123 f:-1221121 s:ctl=26"
// Both batteries, the pantograph-valve train wire and control 17181 on; on the netlist alone 41
// closed, so 4112 open (the steps keep 41 open until its closing circuit sets it).
#define BATTERIES " c15011=1 c15012=1 c22314=1 c17181=1 c17182=1 f:-4112 f:-4212"
// On a DC line with both pantographs up and the auxiliary machines of both sections started.
#define DC_RUNNING                                                                                          \
  "wire kv=3 +31431 +31432 c21=1 c22=1" BATTERIES " c22416=1 c22418=1 c22412=1 c22714=1 c22724=1" \
  " c22410=1 c22716=1 c22726=1"
// The reverser feed: control 2238 on, the brake interlocks 26701 dead and 27201 fed.
#define REVERSER_FEED " c2238=1 c1501=1"

const TOracleCase Vl82SupplyOracle[] = {
    {"battery switch 0: nothing of its section, nor the shared train wires",
     {{"c15012=1 c22314=1 c22318=1 c22316=1", 3, "~15012 ~150102 !~150101 !~3177 !~3175 !~3176 !~268212 !7002 !10402"},
      {"c15011=1", 3, "~150101 ~3177 10401 10402 7001 7002"}}},
    {"pantographs lowered: only 10401 and 10402 carry current in the power circuits",
     {{"wire -11 -12" BATTERIES, 3, "10401 10402 !~31 !~32 !~1001 !~1002 !301 !~3131 !18311"}}},
    // With the steps 41 stays open until its closing circuit sets it: 7001 is then fed through 4112
    // and the transformer has no main switch. 321 follows the wire's voltage there.
    {"AC: the AC relays, 48021 and 7201 close 7112, the transformer and 3131 are live",
     {{"wire +51521 +321 c21=1 c2244=1" BATTERIES, 5,
       "18311 18321 !18331 !18341 48021 @48112 7201 !7101 @7112 !@7113 1319100 !48011 @321 @51521 !@31431"
       " f:!7001 f:301 f:~3131 f:~3161 s:7001 s:!@41 s:!301 s:!~3131"},
      {"f:-321", 2, "f:301 f:!~3131 f:!~3161"}}},
    {"DC: the DC relays, 48011 and 7101 close 7113 straight onto 3161",
     {{"wire kv=3 +31431 c21=1" BATTERIES, 5,
       "18331 18341 ~110112 !18311 48011 7101 !7201 !7001 @7113 !@7112 ~3161 !301 !~3131"}}},
    {"no contact wire: 7001 through 1831112 and 1832112, neither 7101 nor 7201",
     {{"nowire" BATTERIES, 4, "!18311 !18331 7001 !7101 !7201 !48021 !48011 7002"}}},
    {"only pantograph 2 up: 7212 and 7213 hang on 31 and stay dead until 1512 joins the roofs",
     {{"wire -11 c21=1 c22=1" BATTERIES, 3, "~32 !~31 !~7212 !~7213 ~1002 !~1001"},
      {"c1512=1", 3, "~31 ~32 ~1001"}}},
    // The steps set 5212 and 5134 from the pressure switches: 52 closed (section 2's control
    // reservoir empty) also opens 5234, so 23502 drops and with it both valves.
    {"pantograph valves need the opposite pressure switches and both relays 235",
     {{"c22312=1 c22310=1" BATTERIES, 4, "7001 7002 23501 23502 24501 24502"},
      {"f:-5212 s:+52", 3, "f:!24501 f:24502 s:!@5212 s:!23502 s:!24501 s:!24502"},
      {"f:+5212 f:-5134 s:-52 s:+51", 4, "!23501 !24501 !24502 s:!@5134"}}},
    {"setting and holding 41 and 811",
     {{"wire +51521 c21=1" BATTERIES, 4, "7201 !20701 ~3177"},
      // With the steps 7001 is fed through 4112 until 26801 opens 268112, and only then 7921
      // closes: two solves more. There 4201 sets 41, and its hold coil 4101, on the return side
      // through 43112, is not dead, so 41 stays closed; 4156 then feeds 20701, which blocks 4201.
      {"c22316=1", 6, "8111 26801 ~3176 f:4201 f:!20701 s:@41 s:@4156 s:20701 s:!4201"},
      {"-43112", 2, "!4201 8111 s:!@41"},
      {"+43112 f:+4156", 3, "20701 @207178 !4201 8111"},
      {"c22318=1", 3, "4101 8301 8101 26401 @264112"},
      {"c22316=0", 3, "!8111 !20701 4101 8301 8101"},
      // Without 20701 the hold of 811 runs through 264112, which the overload elements feed.
      {"-43112 -1817111", 3, "!4101 !26401 !8101"}}},
    {"relay 20701 picks up first with 7201 dead and then blocks 4201",
     // Without air the pressure switch 51 is closed: with the steps 5178 follows it.
     {{"c22316=1 s:+51" BATTERIES, 6, "20701 !4201 8111"},
      {"wire +51521 c21=1", 5, "7201 20701 !4201"}}},
    {"safety device feed",
     {{"c15011=1", 2, "~2001 ~150181"}, {"-2191", 2, "!~2001"}}},
};

const TOracleCase Vl82TractionOracle[] = {
    // The reversers as the per-second step leaves them with position 2: section 1 in its 631
    // position, section 2 in its 632 position (its coils take the wires crosswise).
    {"reversers by control 340",
     {{"c15011=1" REVERSER_FEED CONTROLLER_1 " c340=2 f:-632112 f:-631212", 3, "27201 !26701 ~312 !~313 63101 63202 !63201 !63102 26201"},
      {"c340=0", 3, "~313 !~312 63201 63102 !63101 !63202 26301"},
      {"c340=1", 3, "!~312 !~313 !63101 !63201 !63102 !63202"},
      {"c340=2 c1501=0", 3, "26701 !~312"},
      // The steps set 39512 from the driver's brake valve's handle and 258112 from the air, which
      // their own air step moves: the brake-pipe relay stays the fixture's.
      {"c1501=1 f:-39512 s:h395=6", 3, "!27201 !~312 s:!@39512"},
      {"f:+39512 f:+258112 s:h395=0", 3, "f:27101 f:131914 f:!~312 s:27201 s:~312"}}},
    {"no reverser feed at controller 0",
     {{"c15011=1 c340=2" REVERSER_FEED CONTROLLER_0, 3, "!~312 !63101"}}},
    {"auxiliary machines start and hold",
     // With the steps 811 is not set here, so its lamp 131920 is lit.
     {{DC_RUNNING " c2244=1 f:-81156 f:-81256", 8,
       "7101 7102 @7113 @7213 ~30181 ~30182 20801 8401 8201 @82112 12501 12601 11901 12001 ~142101 "
       "~142201 20802 8402 8202 12502 12602 11902 12002 !131940 !1319120 f:!131920 s:131920"},
      {"c22416=0", 3, "!20801 8401 8201 8402 8202 11901"},
      {"c22418=0", 5, "!8401 !8201 !8402 !8202 !@82112 !11901 !11902 131940 131920"},
      {"c22418=1", 3, "!8201 !11901"},
      {"c22416=1", 6, "8201 11901"}}},
    {"compressors only while the governor contact is closed",
     {{DC_RUNNING " c22414=1 c22712=1 s:p8=9.5", 6, "!12801 !~1412101"},
      {"f:+23012 s:p8=7", 3, "12801 ~1412101 !12802"},
      {"c22722=1", 3, "12802 ~1412102"}}},
    {"line contactors pick up and hold",
     {{DC_RUNNING REVERSER_FEED CONTROLLER_1 " c340=2 c341=0 f:-632112 f:-631212", 10,
       "6501 6901 7301 26501 1312101 1312301 1312601 @1312113 @1312312 @1312612 @1312112 !~3122"},
      {"c341=1", 4, "!6501 !6901 1312101 1312301 26501"},
      {"-269112", 3, "!1312101 1312301 !@1312113"}}},
    // The field-contactor coils hang on wire 15521, below 2171178, and section 2's on its twin
    // 15522: a break of 15521 drops section 1's although 2171178 stays closed and live.
    {"field-contactor coils 7301 and 7401 through wire 15521",
     {{DC_RUNNING REVERSER_FEED CONTROLLER_1 " c340=2 c341=0 f:-632112 f:-631212", 10, "~15521 7301 7401 7302 7402"},
      {"break:15521", 3, "@2171178 ~2171178 !7301 !7401 7302 7402"},
      {"clear", 3, "7301 7401"}}},
    {"line contactor 1312101 waits for the fans",
     {{"wire kv=3 +31431 c21=1 c22=1" BATTERIES REVERSER_FEED CONTROLLER_1 " c340=2 c341=0", 8,
       "!11901 6501 !1312101 1312301"}}},
    {"group switch changes over between positions 25 and 26",
     {{"c15011=1 c17181=1 c17182=1 c341=1" CONTROLLER_25, 4,
       "~3121 !~3122 1741901 1741902 !1741701 !1741702 12301 12302 122201 12901 !12101 !121101 ~3160 6501 "
       "6502 6601"},
      {CONTROLLER_26, 4, "!~3121 ~3122 !1741901 1741701 1741702 !12301 !12901 !6501"},
      {"-1752234", 2, "!1741701 1741702"}}},
    {"group switch coil 1741901 at controller 1",
     {{"c15011=1" CONTROLLER_1, 3, "1741901 1741902 20501 26001 !1741701"}}},
    {"switches 1751 and 1752 move only at controller 0",
     {{"c15011=1" CONTROLLER_0, 3, "1751101 1752101 !1751201 1751102 1752102"},
      {"c12158=1 c121510=1", 3, "1751201 !1751101 1752202 !1752102"},
      {CONTROLLER_1, 3, "!1751201 !1752101 !1751102"},
      {CONTROLLER_0 " c340=1", 3, "!1751201 !1752101"}}},
    {"EPT wires and event 29",
     {{"c15011=1 c8192=1", 3, "~8240 81901 ~8962 ~8963"},
      {"f:-819412 s:ev29=1", 2, "~8962 !~8963"},
      {"c8192=2", 2, "~8963 !~819412"},
      {"c8192=0", 2, "!~8962 !~8963 ~8240 81901"}}},
    {"cab signal lamps",
     {{"c15011=1 c2244=1", 3,
       "131910 131950 131920 131960 131930 131970 131940 131980 !131990 1319120 !1319100"},
      // 4178, 70134 and 81156 show 41, the selector and 811, which the steps keep: on the netlist alone.
      {"f:-4178 f:-70134 f:-81156", 2, "f:!131910 f:!131930 f:131920 f:131950"},
      {"c17181=1", 3, "131990 !26401"},
      {"c2244=0", 2, "!131950 !131990"}}},
    {"headlight, cab light, instruments, horns and reverser loads",
     {{"c15011=1 c2234=1 c2284=1 c2282=1 +631111", 3, "151871 !~151861 ~150401 ~150271 24301 24302 24101 !24201"},
      {"c2234=2 c2286=1", 2, "151871 ~151861 24401"}}},
    {"auxiliary compressors need only their breakers",
     {{"c15011=1 c15012=1", 2, "1412201 1412202"}, {"-21321", 2, "!1412201 1412202"}}},
    {"section-2 breakers feed only their wires",
     {{"c15012=1", 2, "~150122 ~150202 ~150212 ~150222 ~150402 !~3182 !~3187 !~3190 !~3191"}}},
};

TEST_F(Vl82Circuits, CircuitOracle) {
  for (const TOracleCase& c : Vl82SupplyOracle) RunOracleCase(c, [] { BuildForSolving(); }, "");
  for (const TOracleCase& c : Vl82TractionOracle) RunOracleCase(c, [] { BuildForSolving(); }, "");
}

// The same cases on the model as its load leaves it: the load's doors, indicators, pressure
// switches and breakers beside the netlist change none of them.
class Vl82LoadedCircuits : public vl82_test::Vl82LoadTest {};

TEST_F(Vl82LoadedCircuits, CircuitOracle) {
  const auto loaded = [] {
    ResetAll();
    Load();
    LoadedForSolving();
  };
  for (const TOracleCase& c : Vl82SupplyOracle) RunOracleCase(c, loaded, "");
  for (const TOracleCase& c : Vl82TractionOracle) RunOracleCase(c, loaded, "");
}

// The same cases with the model's stage hooks driving the contacts they own: before every solve
// the per-second step (so the slow relays follow within a solve), then stage B's apparatus and
// pneumatics steps and the solve. The contacts the fixture sets by hand ("f:") are the steps' here,
// and the steps take their inputs ("s:"): the controller by "ctl=<position>", the driver's brake
// valve's handle by "h395=<handle>", an instructor event's state by "ev<number>=<state>".
class Vl82SteppedCircuits : public vl82_test::Vl82LoadTest {
 protected:
  void SetUp() override {
    vl82_test::Vl82LoadTest::SetUp();
    SavedModels = LocoModels;
  }
  void TearDown() override {
    LocoModels = SavedModels;
    vl82_test::Vl82LoadTest::TearDown();
  }
  static void RunStepped(std::span<const TOracleCase> Cases) {
    const auto build = [] {
      ResetAll();
      InstallLocoHooks();
      Cfg.LocomotiveType = LocoVl82;
      Load();
      LoadedForSolving();
    };
    const auto solve = [] {
      LocoStepPerSecond();
      StepCircuits();
    };
    const auto modelWord = [](const std::string& W) {
      const size_t eq = W.find('=');
      if (eq == std::string::npos) return false;
      const std::string name = W.substr(0, eq);
      const int32_t value = std::stoi(W.substr(eq + 1));
      if (name == "ctl") {
        Vl82.ControllerPos = static_cast<uint8_t>(static_cast<int8_t>(value));
      } else if (name == "h395") {
        CabControls.Valve395Handle = value;
      } else if (name.starts_with("ev")) {
        InstructorEventState(std::stoi(name.substr(2))) = static_cast<int8_t>(value);
      } else {
        return false;
      }
      return true;
    };
    for (const TOracleCase& c : Cases) RunOracleCase(c, build, "", TOracleMode::Steps, solve, modelWord);
  }
  decltype(LocoModels) SavedModels{};
};

TEST_F(Vl82SteppedCircuits, CircuitOracle) {
  RunStepped(Vl82SupplyOracle);
  RunStepped(Vl82TractionOracle);
}

// The real netlist with 30 jumpers, contacts and controls moving: the core's solver and the
// plain reference leave the same tables, solve after solve.
TEST_F(Vl82Circuits, SolvesLikeTheReferenceWithJumpers) {
  ExpectSolvesLikeTheReference(
      [] {
        BuildForSolving();
        ApplyOracleSetUp(OracleWordsIn(DC_RUNNING REVERSER_FEED CONTROLLER_1 " c340=2 c341=0 c2244=1 c8192=1",
                                       TOracleMode::Fixture));
      },
      Vl82CircuitControls, -1, 2);
}

}  // namespace
