// Time per circuit solve on random netlists shaped like the ChS4's (658 elements, 169 links) and
// the ChS8's (1,452 elements, 386 links, 30 jumpers). Before timing, a run of solves is compared
// with the plain reference solver; a mismatch fails the benchmark.
#include <benchmark/benchmark.h>

#include <string>

#include "circuit_reference.h"
#include "circuit_snapshot.h"
#include "random_netlist.h"

namespace {

void BuildNet(TRandomNetlist& Net, int32_t Elements, int32_t Links, int32_t Jumpers) {
  ResetModelTables();
  ResetCircuitState();
  ResetTrainState();
  ResetWorldState();
  Cfg.WagonsAmount = 12;
  SetRandSeed(0);
  Net.Build(Elements, Links, Jumpers);
}

// Solves a few times with both solvers from the same states; false at the first difference.
bool MatchesReference(TRandomNetlist& Net, std::string& Why) {
  for (int solve = 0; solve < 5; ++solve) {
    Net.Perturb();
    const TCircuitSnapshot before = TCircuitSnapshot::Take();
    StepCircuits();
    const TCircuitSnapshot fast = TCircuitSnapshot::Take();
    before.Restore();
    reference::StepCircuits();
    const auto same = SameSolve(fast, TCircuitSnapshot::Take());
    if (!same) {
      Why = "solve " + std::to_string(solve) + ": " + same.message();
      return false;
    }
  }
  return true;
}

void SolveNetlist(benchmark::State& State, int32_t Elements, int32_t Links, int32_t Jumpers) {
  TRandomNetlist net(20240611u + static_cast<uint32_t>(Elements));
  net.MoveJumpers = false;
  BuildNet(net, Elements, Links, Jumpers);
  std::string why;
  if (!MatchesReference(net, why)) {
    State.SkipWithError(("differs from the reference solver: " + why).c_str());
    return;
  }
  int32_t solves = 0;
  for (auto _ : State) {
    // Perturbing between solves keeps the contacts moving as in a run.
    if (++solves % 10 == 0) net.Perturb();
    StepCircuits();
    benchmark::ClobberMemory();
  }
  State.counters["elements"] = Circuit.Elements.Count();
  State.counters["links"] = Circuit.Links.Count();
  State.counters["jumpers"] = Cab.Jumpers.Count();
}

void BM_SolveChs4Size(benchmark::State& State) { SolveNetlist(State, 658, 169, 0); }
void BM_SolveChs8Size(benchmark::State& State) { SolveNetlist(State, 1452, 386, 30); }

}  // namespace

BENCHMARK(BM_SolveChs4Size)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs8Size)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
