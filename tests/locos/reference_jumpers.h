// A model's real netlist with 30 jumpers placed, contacts and controls moving: the core's solver
// and the plain reference solver must leave the same tables, solve after solve. Shared by the
// models' netlist tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>

#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "tests/core/circuit_reference.h"
#include "tests/core/circuit_snapshot.h"

// Build makes the netlist ready to solve and sets up its start; between solves six random
// elements flip and one of Controls takes a random position in Low..High. Three seeds, 25 solves
// each. The jumpers join 60 terminals placed on random elements (every seventh on 999), or with
// OwnTerminals random pairs of the terminals Build registered, each pair on one page.
template <class TBuild>
void ExpectSolvesLikeTheReference(TBuild&& Build, std::span<const int32_t> Controls, int32_t Low,
                                  int32_t High, bool OwnTerminals = false) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Build();
    std::mt19937 rng(seed);
    auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); };
    const int32_t count = Circuit.Elements.Count();
    if (OwnTerminals) {
      const int32_t terminals = Cab.Terminals.Count();
      for (int32_t j = 0; j < 30; ++j) {
        const int32_t a = 1 + pick(terminals);
        int32_t b = 1 + pick(terminals);
        while (Cab.Terminals[b].Page != Cab.Terminals[a].Page) b = 1 + pick(terminals);
        AddJumper(a, b, Cab.Terminals[a].Page);
      }
    } else {
      for (int32_t t = 0; t < 60; ++t) {
        const int32_t id = t % 7 == 0 ? 999 : Circuit.Elements[1 + pick(count)].Id;
        AddTerminal(0, 0, id, 1, 5);
      }
      for (int32_t j = 0; j < 30; ++j) AddJumper(1 + 2 * j, 2 + 2 * j, 1);
    }
    for (int32_t solve = 0; solve < 25; ++solve) {
      for (int k = 0; k < 6; ++k) {
        TCircuitElement& e = Circuit.Elements[1 + pick(count)];
        e.Closed = static_cast<uint8_t>(1 - e.Closed);
      }
      SwitchById(Controls[static_cast<size_t>(pick(static_cast<int32_t>(Controls.size())))]).Position =
          static_cast<int8_t>(pick(High - Low + 1) + Low);
      const TCircuitSnapshot before = TCircuitSnapshot::Take();
      StepCircuits();
      const TCircuitSnapshot fast = TCircuitSnapshot::Take();
      before.Restore();
      reference::StepCircuits();
      ASSERT_TRUE(SameSolve(fast, TCircuitSnapshot::Take())) << "solve " << solve;
    }
  }
}
