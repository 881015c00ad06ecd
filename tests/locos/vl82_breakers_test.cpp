// The VL82's breakers, jumper terminals and fault candidates: the tables in their order, the start
// draws of the cab panels, breakers that name no element, the page-pair rule of the terminals and
// what a jumper does on them.
#include "locos/vl82/vl82_breakers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "circuit_oracle.h"
#include "core/breakers.h"
#include "core/cab_boxes.h"
#include "core/fault_tables.h"
#include "page_clearance.h"
#include "vl82_circuit_fixture.h"

namespace {

class Vl82Panels : public Vl82Circuits {};

std::set<int32_t> Ids(const std::string& Text) {
  std::set<int32_t> out;
  size_t i = 0;
  while (i < Text.size()) {
    size_t j = Text.find(' ', i);
    if (j == std::string::npos) j = Text.size();
    if (j > i) out.insert(std::stoi(Text.substr(i, j - i)));
    i = j + 1;
  }
  return out;
}

// The breakers off after the load, drawn from the generator as it stands.
std::set<int32_t> OffAfterLoad(uint32_t Seed) {
  ResetModelTables();
  SetRandSeed(Seed);
  Vl82LoadBreakers();
  std::set<int32_t> off;
  for (const TBreaker& b : Cab.Breakers) {
    if (b.On == 0) off.insert(b.ElementId);
  }
  return off;
}

TEST_F(Vl82Panels, BreakersInTheirOrderWithTheirStarts) {
  const std::set<int32_t> panel216 = Ids("21321 21322 21311 21312 21301 21302 21291 21292 21281 21282 21271 21272");
  // From the program's start state the draws leave these five off, every run.
  EXPECT_EQ(OffAfterLoad(0), [&] {
    std::set<int32_t> s = Ids("2111 2112 2171 2181 2191");
    s.insert(panel216.begin(), panel216.end());
    return s;
  }());
  EXPECT_EQ(OffAfterLoad(0), OffAfterLoad(0));
  ASSERT_EQ(Cab.Breakers.Count(), 44);
  // Each cab-panel breaker is on unless its own draw, at its turn, is 0.
  for (uint32_t seed : {1u, 77u, 123456u}) {
    SetRandSeed(seed);
    std::vector<int32_t> draws;
    for (int k = 0; k < 32; ++k) draws.push_back(Random(10));
    const std::set<int32_t> off = OffAfterLoad(seed);
    int32_t k = 0;
    for (const TBreakerRow& r : Vl82BreakerRows()) {
      if (r.Draw == 0) continue;
      EXPECT_EQ(off.count(r.Element) == 1, draws[static_cast<size_t>(k)] == 0) << seed << " " << r.Element;
      ++k;
    }
    EXPECT_EQ(k, 32);
  }
  int32_t i = 0;
  for (const TBreakerRow& r : Vl82BreakerRows()) {
    ++i;
    const TBreaker& b = Cab.Breakers[i];
    EXPECT_EQ(b.ElementId, r.Element);
    EXPECT_EQ(b.Kind, 3);
    EXPECT_EQ(b.Page, i <= 32 ? 2 + (i + 1) % 2 : 4 + (i + 1) % 2) << r.Element;
    EXPECT_EQ(panel216.count(r.Element) == 1, r.Draw == 0);
  }
}

// The breakers bind to the netlist: 33 switch an element (made a load of weight 100), eleven name
// none and switch nothing, the zero record included.
TEST_F(Vl82Panels, BreakersWithoutAnElementChangeNothing) {
  const std::set<int32_t> none = Ids("2181 2182 2192 21101 21102 21142 21161 21162 21171 21172 21182");
  const auto run = [&](bool Toggle) {
    BuildForSolving();
    SetRandSeed(0);
    Vl82LoadBreakers();
    ApplyOracleSetUp("wire +51521 c21=1 c15011=1 c15012=1 c22314=1 c17181=1 c2244=1 c22316=1 c22318=1");
    std::vector<std::vector<int32_t>> states;
    for (int32_t s = 0; s < 40; ++s) {
      if (Toggle) {
        for (TBreaker& b : Cab.Breakers) {
          if (none.count(b.ElementId)) b.On = static_cast<uint8_t>((s + b.ElementId) % 2);
        }
      }
      StepCircuits();
      StepBreakers();
      std::vector<int32_t> row;
      for (int32_t e = 0; e <= Circuit.Elements.Count(); ++e) {
        const TCircuitElement& x = Circuit.Elements[e];
        row.insert(row.end(), {x.Closed, x.LoadWeight, x.Potential, x.ReturnState});
      }
      for (const TBreaker& b : Cab.Breakers) {
        if (!none.count(b.ElementId)) row.push_back(b.Heat);
      }
      states.push_back(row);
    }
    return states;
  };
  const auto still = run(false);
  EXPECT_EQ(run(true), still);
  int32_t bound = 0;
  for (const TBreaker& b : Cab.Breakers) {
    EXPECT_EQ(ElementExists(b.ElementId), none.count(b.ElementId) == 0) << b.ElementId;
    if (ElementExists(b.ElementId)) {
      ++bound;
      EXPECT_EQ(ElementById(b.ElementId).LoadWeight, 100) << b.ElementId;
    }
    if (none.count(b.ElementId)) {
      EXPECT_EQ(b.Heat, 0) << b.ElementId;
    }
  }
  EXPECT_EQ(bound, 33);
  EXPECT_EQ(Circuit.Elements[0].LoadWeight, 0);
}

// A breaker switched off cuts its branch: 2111 the train wire 3177 and what hangs on it.
TEST_F(Vl82Panels, ABreakerSwitchedOffCutsItsBranch) {
  BuildForSolving();
  SetRandSeed(5);
  Vl82LoadBreakers();
  for (TBreaker& b : Cab.Breakers) b.On = 1;
  ApplyOracleSetUp("c15011=1 c22314=1");
  for (int32_t s = 0; s < 3; ++s) StepCircuits(), StepBreakers();
  ASSERT_TRUE(OracleHolds("~3177 10401 7001"));
  BreakerById(2111).On = 0;
  for (int32_t s = 0; s < 3; ++s) StepCircuits(), StepBreakers();
  EXPECT_TRUE(OracleHolds("!~3177 !10401 !7001 ~150111"));
}

TEST(Vl82Faults, CandidatesInTheirOrder) {
  ResetModelTables();
  ResetFaultTables();
  Vl82RegisterFaults();
  ASSERT_EQ(Faults.FaultCandidates.Count(), 77);
  std::map<int32_t, int32_t> kinds;
  for (int32_t i = 1; i <= 77; ++i) ++kinds[Faults.FaultCandidates[i].Kind];
  EXPECT_EQ(kinds, (std::map<int32_t, int32_t>{{0, 67}, {2, 10}}));
  EXPECT_EQ(Faults.FaultCandidates[1].Id, 11);
  EXPECT_EQ(Faults.FaultCandidates[76].Id, 11);
  EXPECT_EQ(Faults.FaultCandidates[76].Kind, 2);
  EXPECT_EQ(Faults.FaultCandidates[77].Id, 12);
  EXPECT_EQ(Faults.FaultCandidates[50].Id, 1222121);
}

TEST_F(Vl82Panels, EveryFaultCandidateButOneIsAnElement) {
  BuildOnly();
  std::vector<int32_t> missing;
  for (const TFaultRow& f : Vl82FaultRows()) {
    if (!ElementExists(f.Id)) missing.push_back(f.Id);
  }
  EXPECT_EQ(missing, std::vector<int32_t>{1222121});
}

// The 1528 points in their page runs, each section-2 page its pair's section-1 page by the wire
// rule at the same place, every wire an element or one of the 115 listed ids.
TEST_F(Vl82Panels, TerminalsInTheirPageRunsByThePagePairRule) {
  BuildOnly();
  Vl82LoadTerminals();
  ASSERT_EQ(Cab.Terminals.Count(), 1528);
  std::vector<std::pair<int32_t, int32_t>> runs;  // page, points
  for (const TTerminal& t : Cab.Terminals) {
    if (runs.empty() || runs.back().first != t.Page) runs.push_back({t.Page, 0});
    ++runs.back().second;
    EXPECT_EQ(t.Radius, 7);
  }
  EXPECT_EQ(runs, (std::vector<std::pair<int32_t, int32_t>>{{2, 73}, {3, 73}, {12, 85}, {13, 85}, {4, 102},
                                                            {5, 102}, {6, 69}, {12, 76}, {7, 69}, {13, 76},
                                                            {10, 217}, {11, 217}, {8, 142}, {9, 142}}));
  std::map<int32_t, std::vector<const TTerminal*>> byPage;
  for (const TTerminal& t : Cab.Terminals) byPage[t.Page].push_back(&t);
  for (const TVl82TerminalPair& p : Vl82TerminalPairs()) {
    SCOPED_TRACE(int(p.Page));
    const auto& one = byPage[p.Page];
    const auto& two = byPage[p.Page + 1];
    ASSERT_EQ(one.size(), two.size());
    std::set<std::pair<int32_t, int32_t>> points;
    for (size_t k = 0; k < one.size(); ++k) {
      EXPECT_EQ(two[k]->X, one[k]->X);
      EXPECT_EQ(two[k]->Y, one[k]->Y);
      const std::string w = std::to_string(one[k]->WireId);
      const int32_t expect = one[k]->WireId == 999 || w.rfind("31", 0) == 0 ? one[k]->WireId
                                                                             : one[k]->WireId + 1;
      if (one[k]->WireId != 999 && w.rfind("31", 0) != 0) {
        EXPECT_EQ(w.back(), '1') << w;
      }
      EXPECT_EQ(two[k]->WireId, expect) << w;
      EXPECT_GE(one[k]->X, p.X1);
      EXPECT_LE(one[k]->X, p.X2);
      EXPECT_GE(one[k]->Y, p.Y1);
      EXPECT_LE(one[k]->Y, p.Y2);
      EXPECT_TRUE(points.insert({one[k]->X, one[k]->Y}).second) << "two points at one place";
      // Clear of the breakers on the page.
      for (const TBreakerRow& b : Vl82BreakerRows()) {
        if (b.Page != p.Page) continue;
        const TBox box{static_cast<double>(b.X), static_cast<double>(b.Y), 64.0 * b.Scale, 159.0 * b.Scale};
        EXPECT_FALSE(loco_test::BoxesMeet(loco_test::TerminalSquare(*one[k]), box)) << b.Element;
      }
    }
  }
  const std::set<int32_t> unlisted = Ids(
      "314 315 316 317 318 999 3115 3116 3117 3118 3124 3125 3126 3127 3128 3129 3130 3133 3134 3135 3136 "
      "3137 3138 3164 3165 3166 3178 3179 3180 3181 3188 3189 3192 3193 3194 3195 3196 3197 3198 15181 "
      "15182 15191 15192 15201 15202 15262 15272 15282 15362 15372 15382 15411 15412 15502 15612 15622 "
      "15642 15652 15971 15972 15981 15982 31109 31110 31113 31114 150171 150172 150182 150232 150251 "
      "150252 150261 150262 150272 150301 150302 150311 150312 150331 150332 151041 151042 151141 151142 "
      "151551 151552 152021 152022 152031 152032 152111 152112 152301 152302 152481 152482 152491 "
      "152492 152521 152522 152531 152532 152541 152542 152731 152732 152741 152742 152751 152752 "
      "152761 152762 152772 152792");
  ASSERT_EQ(unlisted.size(), 115u);
  std::set<int32_t> wires, without;
  for (const TTerminal& t : Cab.Terminals) {
    wires.insert(t.WireId);
    if (!ElementExists(t.WireId)) without.insert(t.WireId);
  }
  EXPECT_EQ(wires.size(), 352u);
  EXPECT_EQ(without, unlisted);
  // Pages 10 and 11 carry the same train wires.
  std::vector<int32_t> ten, eleven;
  for (const TTerminal* t : byPage[10]) ten.push_back(t->WireId);
  for (const TTerminal* t : byPage[11]) eleven.push_back(t->WireId);
  EXPECT_EQ(ten, eleven);
}

// The index of the first terminal of Wire on Page.
int32_t TerminalOf(int32_t Wire, int32_t Page) {
  for (int32_t i = 1; i <= Cab.Terminals.Count(); ++i) {
    if (Cab.Terminals[i].WireId == Wire && Cab.Terminals[i].Page == Page) return i;
  }
  return 0;
}

// A jumper to the return node grounds its wire (the breaker then carries the short); one between
// two wires the netlist lacks does nothing; the train-wire strips of pages 10 and 11 join the
// same wires.
TEST_F(Vl82Panels, JumpersOnTheTerminals) {
  const auto solved = [](const char* SetUp, int32_t From, int32_t To, int32_t FromPage, int32_t ToPage) {
    BuildForSolving();
    Vl82LoadTerminals();
    ApplyOracleSetUp(SetUp);
    if (From != 0) {
      const int32_t a = TerminalOf(From, FromPage), b = TerminalOf(To, ToPage);
      EXPECT_GT(a, 0);
      EXPECT_GT(b, 0);
      AddJumper(a, b, static_cast<uint8_t>(FromPage));
    }
    for (int32_t s = 0; s < 4; ++s) StepCircuits();
    std::vector<int32_t> state;
    for (const TCircuitElement& e : Circuit.Elements) state.insert(state.end(), {e.Potential, e.ReturnState});
    return state;
  };
  const char* on = "c15011=1 c22314=1";
  solved(on, 0, 0, 0, 0);
  EXPECT_TRUE(OracleHolds("~3177 !2111"));
  solved(on, 3177, 999, 4, 4);
  EXPECT_TRUE(OracleHolds("2111 ^3177"));
  const std::vector<int32_t> plain = solved(on, 0, 0, 0, 0);
  EXPECT_EQ(solved(on, 314, 3116, 10, 4), plain);
  solved(on, 3177, 3191, 10, 11);
  EXPECT_TRUE(OracleHolds("~3191 24301 24302"));
}

}  // namespace
