// What the VL80t's load registers on its netlist: the breakers (and that those without an element
// leave every element alone), the fault candidates and the jumper terminals.
#include "locos/vl80t/vl80t_circuits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/world_state.h"
#include "locos/vl80t/vl80t_netlist.h"
#include "tests/core/physics_fixture.h"

namespace {

// Builds the VL80t netlist from cleared tables and checks what the breaker, terminal and fault
// loads add to it. Each test calls Build first and then the loads it needs, because the later
// loads refer to elements by id. Breakers that name no element get a test of their own: one
// scenario is solved twice, with and without switching them, and the saved element tables are
// compared. Tables are counted from 1, and record 0 is the return node, so a stray write for an id
// without an element would show there.
constexpr int32_t Elementless[] = {3141, 3142, 3152, 3161, 3162, 31101, 31102};

class Vl80tLoadTables : public PhysicsTest {
 protected:
  // Clears the tables, the physics state and the load errors before building, because one test
  // builds twice and would otherwise add to its own earlier records. Static, so that a lambda
  // without captures can call it.
  static void Build() {
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    Vl80tBuildCircuit();
  }
};

TEST_F(Vl80tLoadTables, BreakersInOrderAllOffThoseWithElementsWeighted) {
  Build();
  Vl80tLoadBreakers();
  ASSERT_EQ(Cab.Breakers.Count(), 28);
  const int32_t order[] = {2111, 2112, 2121, 2122, 2131, 2132, 3141, 3142, 3151, 3152,
                           3161, 3162, 3171, 3172, 3181, 3182, 3191, 3192, 31101, 31102,
                           31111, 31112, 31121, 31122, 31211, 31212, 31221, 31222};
  const std::set<int32_t> without(std::begin(Elementless), std::end(Elementless));
  for (int32_t i = 1; i <= 28; ++i) {
    const TBreaker& b = Cab.Breakers[i];
    SCOPED_TRACE(b.ElementId);
    EXPECT_EQ(b.ElementId, order[i - 1]);
    EXPECT_EQ(b.On, 0);
    EXPECT_EQ(b.Kind, 3);
    // Breakers alternate between an even page and the odd page after it: 1 is on page 2, 2 on page
    // 3 and 24 on page 3. From 25 on the pair is 4 and 5, so 31211 is on page 4 and 31222 on page
    // 5.
    EXPECT_EQ(b.Page, i <= 24 ? 2 + (i - 1) % 2 : 4 + (i - 1) % 2);
    // True for the 21 ids outside Elementless and false for the seven in it, so the list has to
    // match the netlist in both directions.
    EXPECT_EQ(ElementExists(b.ElementId), without.count(b.ElementId) == 0);
    if (ElementExists(b.ElementId)) {
      EXPECT_EQ(ElementById(b.ElementId).LoadWeight, 100);
      EXPECT_EQ(ElementById(b.ElementId).Closed, 1);  // until the first breaker step
    }
  }
  // Twenty of the elements hang right under a battery element.
  int32_t underBattery = 0;
  for (const TBreaker& b : Cab.Breakers) {
    if (!ElementExists(b.ElementId)) continue;
    const int32_t parent = ElementById(b.ElementId).Parent;
    underBattery += parent == 1501 || parent == 1502;
  }
  EXPECT_EQ(underBattery, 20);
  // The weight of 100 must not land here on behalf of the seven breakers that have no element.
  EXPECT_EQ(Circuit.Elements[0].LoadWeight, 0);
}

// Switching a breaker that names no element, on and off, over many solves: every element, the
// zero record (the return node) included, ends each solve exactly as without the breaker, and the
// breaker never heats.
TEST_F(Vl80tLoadTables, BreakersWithoutElementsTouchNothing) {
  // Rebuilds everything, so both runs start alike, and returns a copy of the element table after
  // each of 40 solves.
  const auto run = [](bool Toggle) {
    Build();
    Vl80tLoadBreakers();
    AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
    for (const TCircuitElement& e : Circuit.Elements) {
      // Elements bound to a control need its switch record. The index test keeps a control shared
      // by several elements from being added twice.
      if (e.ControlId != 0 && Cab.SwitchIndex[e.ControlId] == 0) AddSwitch(e.ControlId, 1, 0, 9, 0, 0, 0, 1.0f);
    }
    AddSection(1, 41, 1501, 181111, 5'760'000, 11, 0).BatteryCharge = 5'760'000.0f;
    AddSection(1, 42, 1502, 181112, 5'760'000, 12, 0).BatteryCharge = 5'760'000.0f;
    // The breakers with elements are on in both runs, so a difference can come only from the
    // others.
    for (TBreaker& b : Cab.Breakers) {
      if (ElementExists(b.ElementId)) b.On = 1;
    }
    std::vector<std::vector<TCircuitElement>> tables;
    for (int32_t solve = 0; solve < 40; ++solve) {
      if (Toggle) {
        for (TBreaker& b : Cab.Breakers) {
          // Flips every third solve, in opposite phase for even and odd X: with an even X solves 0
          // to 2 give 0 and 3 to 5 give 1, with an odd X the reverse.
          if (!ElementExists(b.ElementId)) b.On = static_cast<uint8_t>((solve / 3 + b.X) % 2);
        }
      }
      StepCircuits();
      std::vector<TCircuitElement> t;
      // Starts at 0 to take the zero record too, so a position in the copy equals the element's
      // index.
      for (int32_t i = 0; i <= Circuit.Elements.Count(); ++i) t.push_back(Circuit.Elements[i]);
      tables.push_back(std::move(t));
      for (const TBreaker& b : Cab.Breakers) {
        if (!ElementExists(b.ElementId)) {
          EXPECT_EQ(b.Heat, 0) << b.ElementId;
        }
      }
    }
    return tables;
  };
  const auto still = run(false);
  const auto toggled = run(true);
  ASSERT_EQ(still.size(), toggled.size());
  for (size_t s = 0; s < still.size(); ++s) {
    ASSERT_EQ(still[s].size(), toggled[s].size());
    for (size_t i = 0; i < still[s].size(); ++i) {
      const TCircuitElement& a = still[s][i];
      const TCircuitElement& b = toggled[s][i];
      ASSERT_TRUE(a.Closed == b.Closed && a.Potential == b.Potential && a.ReturnState == b.ReturnState &&
                  a.LoadWeight == b.LoadWeight)
          << "solve " << s << " record " << i << " (" << a.Id << ")";
    }
    // Equal runs could both have disturbed the return node, so its values are also checked
    // outright.
    EXPECT_EQ(toggled[s][0].Closed, 0);
    EXPECT_EQ(toggled[s][0].Potential, 0);
  }
}

TEST_F(Vl80tLoadTables, FaultCandidatesAreTheWorkedAndBoundElementsInTableOrder) {
  Build();
  Vl80tLoadBreakers();
  Vl80tLoadTerminals();
  Vl80tRegisterFaults();
  const auto& f = Faults.FaultCandidates;
  ASSERT_EQ(f.Count(), 199);
  std::vector<int32_t> ids;
  int32_t closing = 0, opening = 0, bound = 0;
  for (int32_t i = 1; i <= f.Count(); ++i) {
    EXPECT_EQ(f[i].Kind, tkBreak);
    ids.push_back(f[i].Id);
    const TCircuitElement& e = ElementById(f[i].Id);
    closing += e.CloseCoil != 0;
    opening += e.OpenCoil != 0;
    bound += e.ControlId != 0;
    if (i > 1) {
      // Strictly rising indexes prove the table order and also that no element is a candidate
      // twice.
      EXPECT_LT(Circuit.ElementIndex[f[i - 1].Id], Circuit.ElementIndex[f[i].Id]);
    }
  }
  // 110 + 40 + 49 = 199, the number of candidates, as when each has one reason: a closing coil, an
  // opening coil or a control.
  EXPECT_EQ(closing, 110);
  EXPECT_EQ(opening, 40);
  EXPECT_EQ(bound, 49);
  EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 5),
            (std::vector<int32_t>{11, 125134, 125156, 119134, 127134}));
  EXPECT_EQ(std::vector<int32_t>(ids.end() - 6, ids.end()),
            (std::vector<int32_t>{208234, 265234, 266234, 133278, 63256, 63278}));
  for (const TBreaker& b : Cab.Breakers) {
    EXPECT_EQ(std::count(ids.begin(), ids.end(), b.ElementId), 0) << b.ElementId;
  }
}

TEST_F(Vl80tLoadTables, TerminalsByGroupPageAndWire) {
  Build();
  Vl80tLoadTerminals();
  ASSERT_EQ(Cab.Terminals.Count(), 1024);
  // Groups in registration order: (page, points).
  const int32_t groups[][2] = {{2, 12},  {3, 12},  {2, 36},  {3, 36},  {2, 2},   {3, 2},   {2, 48},
                               {3, 48},  {2, 55},  {3, 55},  {8, 64},  {9, 64},  {12, 60}, {13, 60},
                               {6, 66},  {7, 66},  {16, 145}, {17, 145}, {10, 24}, {11, 24}};
  // Runs on across the groups: the first takes points 1 to 12, its copy 13 to 24, the next 25 to
  // 60.
  int32_t at = 1;
  for (const auto& g : groups) {
    SCOPED_TRACE(g[0]);
    for (int32_t k = 0; k < g[1]; ++k, ++at) {
      const TTerminal& t = Cab.Terminals[at];
      EXPECT_EQ(t.Page, g[0]);
      EXPECT_EQ(t.Radius, 7);
      if (g[0] % 2 == 1) {
        // The section-2 copy: the point before the group, by the twin rule.
        const TTerminal& twin = Cab.Terminals[at - g[1]];
        EXPECT_EQ(t.X, twin.X);
        EXPECT_EQ(t.Y, twin.Y);
        EXPECT_EQ(t.WireId, Vl80tTwinWire(twin.WireId));
      }
    }
  }
  // Points per page within the page's bounds; wires per page.
  const struct {
    uint8_t Page;
    int32_t Points, Wires, X1, X2, Y1, Y2;
  } pages[] = {{2, 153, 77, 32, 1246, 555, 1479}, {6, 66, 33, 31, 1375, 1401, 1473},
               {8, 64, 32, 118, 2404, 737, 1663}, {10, 24, 12, 57, 384, 1239, 1275},
               {12, 60, 30, 25, 889, 1468, 1565}, {16, 145, 72, 938, 1492, 41, 1778}};
  // The six rows add up to 512 points, and with the odd page of each pair to 1024, so no terminal
  // is left on another page.
  for (const auto& p : pages) {
    for (uint8_t page : {p.Page, static_cast<uint8_t>(p.Page + 1)}) {
      SCOPED_TRACE(int(page));
      int32_t points = 0;
      std::set<int32_t> wires;
      for (const TTerminal& t : Cab.Terminals) {
        if (t.Page != page) continue;
        ++points;
        wires.insert(t.WireId);
        EXPECT_TRUE(t.X >= p.X1 && t.X <= p.X2 && t.Y >= p.Y1 && t.Y <= p.Y2) << t.X << "," << t.Y;
      }
      EXPECT_EQ(points, p.Points);
      EXPECT_EQ(wires.size(), static_cast<size_t>(p.Wires));
    }
  }
  // The telling points.
  const auto is = [](int32_t I, int16_t X, int16_t Y, int32_t Wire, uint8_t Page) {
    const TTerminal& t = Cab.Terminals[I];
    return t.X == X && t.Y == Y && t.WireId == Wire && t.Page == Page;
  };
  EXPECT_TRUE(is(1, 36, 555, 3168, 2));
  EXPECT_TRUE(is(2, 70, 563, 3168, 2));
  EXPECT_TRUE(is(13, 36, 555, 3168, 3));
  std::vector<std::pair<int16_t, int16_t>> returns;
  for (const TTerminal& t : Cab.Terminals) {
    if (t.WireId == 999) {
      EXPECT_TRUE(t.Page == 8 || t.Page == 9);
      if (t.Page == 8) returns.push_back({t.X, t.Y});
    }
  }
  EXPECT_EQ(returns, (std::vector<std::pair<int16_t, int16_t>>{{334, 1594}, {333, 1632}, {2288, 779}, {2290, 747}}));
  bool first16 = false;
  for (int32_t i = 1; i <= Cab.Terminals.Count() && !first16; ++i) {
    if (Cab.Terminals[i].Page == 16) {
      EXPECT_TRUE(is(i, 975, 41, 311, 16));
      first16 = true;
    }
  }
  // Distinct wires: of the first block, of the second, the return node, and without an element.
  std::set<int32_t> wires;
  for (const TTerminal& t : Cab.Terminals) wires.insert(t.WireId);
  int32_t first = 0, second = 0, none = 0, ret = 0, power = 0;
  int32_t pointsWithout = 0;
  for (const TTerminal& t : Cab.Terminals) pointsWithout += t.WireId != 999 && !ElementExists(t.WireId);
  for (int32_t w : wires) {
    // The position in the element table tells the block: 1 to 145 is power, 146 to 643 the first,
    // 644 and up the second. Wire 999 is tested before the index, so it is not counted as a wire
    // without an element.
    const int32_t index = Circuit.ElementIndex[w];
    if (w == 999) {
      ++ret;
    } else if (index == 0) {
      ++none;
    } else if (index <= 145) {
      ++power;
    } else if (index <= 643) {
      ++first;
    } else {
      ++second;
    }
  }
  // The five groups below add up to this: 112 + 60 + 1 + 88 + 0 = 261.
  EXPECT_EQ(wires.size(), 261u);
  EXPECT_EQ(first, 112);
  EXPECT_EQ(second, 60);
  EXPECT_EQ(ret, 1);
  EXPECT_EQ(none, 88);
  EXPECT_EQ(power, 0);
  // Counts points, not wires: the 88 wires without an element have 321 points between them.
  EXPECT_EQ(pointsWithout, 321);
}

}  // namespace
