// Time per circuit solve on random netlists shaped like the ChS4's (658 elements, 169 links) and
// the ChS8's (1,452 elements, 386 links, 30 jumpers), and on the real ChS4 netlist running under
// the contact wire, with and without 30 jumpers. Before timing, a run of solves is compared with
// the plain reference solver; a mismatch fails the benchmark.
#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <set>
#include <string>

#include "circuit_reference.h"
#include "circuit_snapshot.h"
#include "locos/chs4/chs4_netlist.h"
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

// Solves a few times with both solvers from the same states, Perturb running before each; false
// at the first difference.
bool MatchesReference(const std::function<void()>& Perturb, std::string& Why) {
  for (int solve = 0; solve < 5; ++solve) {
    Perturb();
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
  if (!MatchesReference([&] { net.Perturb(); }, why)) {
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

// The real ChS4 netlist as a run has it: the contact wire appended, every control registered,
// one section with a charged battery, pantograph 1 up under a live wire, the main switch held,
// fans and compressors on, the controller notching up; Jumpers jumpers between random elements.
void BuildChs4Running(int32_t Jumpers) {
  ResetModelTables();
  ResetCircuitState();
  ResetTrainState();
  ResetWorldState();
  Cfg.WagonsAmount = 12;
  Chs4BuildCircuitWith([] { SetRandSeed(0xFFFFFFFFu); });
  SetRandSeed(0);
  Circuit.GroundId = 999;
  AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
  std::set<int32_t> controls;
  for (const TCircuitElement& e : Circuit.Elements) {
    if (e.ControlId != 0) controls.insert(e.ControlId);
  }
  for (int32_t id : controls) AddSwitch(id, 0, 0, 9, 0, 0, 0, 1.0f);
  AddSection(1, 6, 809, 80312, 5'760'000, 1, 2).BatteryCharge = 5'760'000.0f;
  SetWireUnderTrain(true);
  World.ContactVoltage = 25.0;
  ElementById(8010).Closed = 1;
  for (int32_t id : {1511910, 250112, 260112, 270112, 270212, 260212, 250212}) {
    ElementById(id).Closed = 0;
  }
  const std::pair<int32_t, int8_t> positions[] = {{31, 1},  {32, 1},  {201, 1},   {368, 1},
                                                  {414, 6}, {418, 1}, {420, 1},   {402, 1},
                                                  {396, 1}, {1505, 1}, {34021, 2}, {606, 1},
                                                  {635, 1}};
  for (const auto& [id, p] : positions) SwitchById(id).Position = p;
  std::mt19937 rng(4711);
  const int32_t count = Circuit.Elements.Count();
  for (int32_t j = 0; j < Jumpers; ++j) {
    const int32_t from = Circuit.Elements[1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(count))].Id;
    const int32_t to = j % 5 == 0 ? 999 : Circuit.Elements[1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(count))].Id;
    AddTerminal(0, 0, from, 1, 5);
    AddTerminal(0, 0, to, 1, 5);
    AddJumper(2 * j + 1, 2 * j + 2, 1);
  }
  // Settle the relays before timing.
  for (int solve = 0; solve < 20; ++solve) StepCircuits();
}

void SolveChs4(benchmark::State& State, int32_t Jumpers) {
  BuildChs4Running(Jumpers);
  std::string why;
  if (!MatchesReference([] {}, why)) {
    State.SkipWithError(("differs from the reference solver: " + why).c_str());
    return;
  }
  for (auto _ : State) {
    StepCircuits();
    benchmark::ClobberMemory();
  }
  State.counters["elements"] = Circuit.Elements.Count();
  State.counters["links"] = Circuit.Links.Count();
  State.counters["jumpers"] = Cab.Jumpers.Count();
}

void BM_SolveChs4Size(benchmark::State& State) { SolveNetlist(State, 658, 169, 0); }
void BM_SolveChs4Running(benchmark::State& State) { SolveChs4(State, 0); }
void BM_SolveChs4RunningWith30Jumpers(benchmark::State& State) { SolveChs4(State, 30); }
void BM_SolveChs8Size(benchmark::State& State) { SolveNetlist(State, 1452, 386, 30); }

}  // namespace

BENCHMARK(BM_SolveChs4Size)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs4Running)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs4RunningWith30Jumpers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs8Size)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
