// Time per circuit solve on random netlists shaped like the ChS4's (658 elements, 169 links) and
// the ChS8's (1,452 elements, 386 links, 30 jumpers), on the real ChS4 netlist running under
// the contact wire, with and without 30 jumpers, on the real ChS8 netlist running under the contact
// wire with 30 jumpers, on the real VL82 netlist running on a DC line with 30 jumpers, and on the real
// VL82 as its driver leaves it notched on the AC line. The locomotive-like netlists (about 16 roots, 10
// sensors, half the elements live, relays that settle) run at the ChS8's size and at halves and
// doubles of it; the program prints the cost ratio of each doubling (bar: 30 us at the ChS8's size,
// ratio 2.2 at most). The same netlists with their relays left buzzing run for comparison. Before
// timing, a run of solves is compared with the plain reference solver; a mismatch fails the
// benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/sim_thread.h"
#include "base/engine_procs.h"
#include "base/pascal.h"
#include "base/run_values.h"
#include "bench/sample_world.h"
#include "bench/vl82_running.h"
#include "circuit_reference.h"
#include "circuit_snapshot.h"
#include "core/air.h"
#include "core/brake_valves.h"
#include "core/loco_hooks.h"
#include "locos/loco_models.h"
#include "locos/vl82/vl82_state.h"
#include "tests/drivers/noop_frames.h"
#include "tests/drivers/vl82_driver.h"
#include "locos/chs4/chs4_netlist.h"
#include "locos/chs8/chs8_netlist.h"
#include "locos/vl80t/vl80t_circuits.h"
#include "locos/vl80t/vl80t_netlist.h"
#include "locos/vl80t/vl80t_steps.h"
#include "locos/vl82/vl82_netlist.h"
#include "random_netlist.h"

namespace {

// The tables and the train as the solver starts from them: a 12-car train, nothing registered.
void ResetForSolving() {
  ResetModelTables();
  ResetCircuitState();
  ResetTrainState();
  ResetWorldState();
  RunValues.WagonsAmount = 12;
}

void BuildNet(TRandomNetlist& Net, int32_t Elements, int32_t Links, int32_t Jumpers) {
  ResetForSolving();
  SetRandSeed(0);
  Net.Build(Elements, Links, Jumpers);
}

// Solves a few times with both solvers from the same states, Perturb running before each; false
// at the first difference.
bool MatchesReference(const std::function<void()>& Perturb, std::string& Why) {
  for (int solve = 0; solve < 5; ++solve) {
    Perturb();
    const auto same = SolveLikeTheReference();
    if (!same) {
      Why = "solve " + std::to_string(solve) + ": " + same.message();
      return false;
    }
  }
  return true;
}

// PerturbEvery: solves between two rounds of changes (1: every solve starts from changed
// contacts, the worst case; a run changes far less often than the benchmark's default 10).
void SolveNetlist(benchmark::State& State, int32_t Elements, int32_t Links, int32_t Jumpers,
                  const TNetlistShape& Shape = ChainShape, int32_t PerturbEvery = 10,
                  uint32_t Variant = 0) {
  TRandomNetlist net(20240611u + static_cast<uint32_t>(Elements) + 7919u * Variant, Shape);
  net.MoveJumpers = false;
  BuildNet(net, Elements, Links, Jumpers);
  std::string why;
  if (!MatchesReference([&] { net.Perturb(); }, why)) {
    State.SkipWithError(("differs from the reference solver: " + why).c_str());
    return;
  }
  // Every 60 solves the tables and the generator go back to where the timing began: the run
  // repeats the same 60 solves, instead of drifting (random contacts flipped for thousands of
  // solves leave a dead netlist, a drained battery) into something no locomotive looks like.
  const TCircuitSnapshot start = TCircuitSnapshot::Take();
  const std::mt19937 startRng = net.Rng;
  int32_t solves = 0;
  const int64_t sweepsBefore = CircuitSweepCount();
  for (auto _ : State) {
    // Perturbing between solves keeps the contacts moving as in a run.
    if (++solves % PerturbEvery == 0) net.Perturb();
    if (solves % 60 == 0) {
      start.Restore();
      net.Rng = startRng;
    }
    StepCircuits();
    benchmark::ClobberMemory();
  }
  // Solves that swept the elements: the rest found their start unchanged and cost little.
  State.counters["sweep_share"] = static_cast<double>(CircuitSweepCount() - sweepsBefore) /
                                  static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1));
  State.counters["elements"] = Circuit.Elements.Count();
  State.counters["links"] = Circuit.Links.Count();
  State.counters["jumpers"] = Cab.Jumpers.Count();
  State.counters["roots"] = TRandomNetlist::RootCount();
  State.counters["sensors"] = TRandomNetlist::SensorCount();
  State.counters["live_share"] = TRandomNetlist::LiveShare();
}

// What the core adds to a model's netlist before it runs: the contact-wire element and every cab
// control its contacts name, in position Start.
void AppendContactWireAndControls(int8_t Start = 0) {
  AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
  std::set<int32_t> controls;
  for (const TCircuitElement& e : Circuit.Elements) {
    if (e.ControlId != 0) controls.insert(e.ControlId);
  }
  for (int32_t id : controls) AddSwitch(id, Start, 0, 9, 0, 0, 0, 1.0f);
}

// Jumpers jumpers between random elements of the netlist, every fifth to the return node.
void AddRandomJumpers(int32_t Jumpers) {
  std::mt19937 rng(4711);
  const int32_t count = Circuit.Elements.Count();
  for (int32_t j = 0; j < Jumpers; ++j) {
    const int32_t from = Circuit.Elements[1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(count))].Id;
    const int32_t to = j % 5 == 0 ? 999 : Circuit.Elements[1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(count))].Id;
    AddTerminal(0, 0, from, 1, 5);
    AddTerminal(0, 0, to, 1, 5);
    AddJumper(2 * j + 1, 2 * j + 2, 1);
  }
}

// The real ChS4 netlist as a run has it: the contact wire appended, every control registered,
// one section with a charged battery, pantograph 1 up under a live wire, the main switch held,
// fans and compressors on, the controller notching up; Jumpers jumpers between random elements.
void BuildChs4Running(int32_t Jumpers) {
  ResetForSolving();
  Chs4BuildCircuitWith([] { SetRandSeed(0xFFFFFFFFu); });
  SetRandSeed(0);
  Circuit.GroundId = 999;
  AppendContactWireAndControls();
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
  AddRandomJumpers(Jumpers);
  // Settle the relays before timing.
  for (int solve = 0; solve < 20; ++solve) StepCircuits();
}

// The real VL82 netlist as a run has it: the contact wire appended, every control registered, two
// sections with charged batteries, both pantographs up under a DC wire, the supply relays and the
// step-set contacts as the steps leave them, auxiliary machines started, reverser forward,
// controller at position 1; Jumpers jumpers between random elements.
void BuildVl82Running(int32_t Jumpers) {
  ResetForSolving();
  SetRandSeed(0);
  Vl82BuildCircuit();
  AppendContactWireAndControls();
  AddSection(2, 11, 15011, 142101, 5'760'000, 0, 0).BatteryCharge = 5'760'000.0f;
  AddSection(2, 12, 15012, 142102, 5'760'000, 0, 0).BatteryCharge = 5'760'000.0f;
  SetWireUnderTrain(true);
  World.ContactVoltage = 3.0;
  for (int32_t id : {31431, 31432, 4156, 4256}) ElementById(id).Closed = 1;
  for (int32_t id : {4112, 4212, 632112, 631212, 1221121, 80179, 82181, 84183, 86185, 88187, 90189,
                     92191, 94193, 96195, 98197, 100199, 1021101, 1041103, 1061105, 1081107, 1101109,
                     1121111, 1141113, 1161115, 1181117, 72171, 74173}) {
    ElementById(id).Closed = 0;
  }
  ElementById(70169).Closed = 1;
  for (const auto& [id, p] : Vl82RunningPositions) SwitchById(id).Position = p;
  AddRandomJumpers(Jumpers);
  for (int solve = 0; solve < 20; ++solve) StepCircuits();
}

// The real ChS8 netlist as a run has it after the ready-to-run preset: the contact wire appended,
// every control registered, two sections with charged batteries, both pantographs up under an AC
// wire, both main switches closed with their auxiliary contacts, the tap changers off zero and the
// line-voltage relays as the apparatus step leaves them, the overload feeds open as the traction
// step leaves them, the preset's switches, the main-switch toggle, reverser forward and the
// controller notching up; Jumpers jumpers between random elements.
void BuildChs8Running(int32_t Jumpers) {
  ResetForSolving();
  SetRandSeed(0);
  Chs8BuildCircuit();
  Circuit.GroundId = 999;
  AppendContactWireAndControls();
  AddSection(2, 60001, 8021, 8211, 5'760'000, 11, 0).BatteryCharge = 5'760'000.0f;
  AddSection(2, 60002, 8022, 8061, 5'760'000, 12, 0).BatteryCharge = 5'760'000.0f;
  SetWireUnderTrain(true);
  World.ContactVoltage = 25.0;
  for (int32_t id : {11, 12, 60001, 60002, 600178, 6001910, 600278, 6002910, 60021, 60022, 1511178, 1511191,
                     1511278, 1511291, 85111, 85112}) {
    ElementById(id).Closed = 1;
  }
  for (int32_t id : {600112, 600134, 600156, 600212, 600234, 600256, 1511113, 1511117, 1511119, 1511213, 1511217,
                     1511256, 25111, 26111, 26121, 25121, 25112, 26112, 26122, 25122}) {
    ElementById(id).Closed = 0;
  }
  const std::pair<int32_t, int8_t> positions[] = {
      {1503, 1},  {8071, 2}, {8072, 2}, {3471, 1}, {22011, 1}, {22012, 1}, {2211, 2},  {2212, 2},
      {2011, 1},  {2012, 1}, {3681, 1}, {3961, 1}, {3971, 1},  {1505, 1},  {34031, 0}, {340211, 1}};
  for (const auto& [id, p] : positions) SwitchById(id).Position = p;
  AddRandomJumpers(Jumpers);
  for (int solve = 0; solve < 20; ++solve) StepCircuits();
}

// A real netlist built running by Build with Jumpers jumpers, checked against the reference
// solver, then timed.
void SolveRunning(benchmark::State& State, void (*Build)(int32_t), int32_t Jumpers) {
  Build(Jumpers);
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

// The real VL80t netlist with both batteries in, the contact wire live, the cab switches on, the
// reverser forward and the controller on a running position; Jumpers jumpers between random
// points of one page of its terminals.
void BuildVl80tRunning(int32_t Jumpers) {
  ResetForSolving();
  Vl80tBuildCircuit();
  Vl80tLoadTerminals();
  SetRandSeed(0);
  AppendContactWireAndControls(1);
  AddSection(1, 41, 1501, 181111, 5'760'000, 11, 0).BatteryCharge = 5'760'000.0f;
  AddSection(1, 42, 1502, 181112, 5'760'000, 12, 0).BatteryCharge = 5'760'000.0f;
  SetWireUnderTrain(true);
  World.ContactVoltage = 25.0;
  SwitchById(1214).Position = 2;
  SwitchById(2233).Position = 0;
  std::mt19937 rng(4711);
  const int32_t terminals = Cab.Terminals.Count();
  for (int32_t j = 0; j < Jumpers; ++j) {
    const int32_t from = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(terminals));
    int32_t to = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(terminals));
    while (Cab.Terminals[to].Page != Cab.Terminals[from].Page) {
      to = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(terminals));
    }
    AddJumper(from, to, Cab.Terminals[from].Page);
  }
  for (int solve = 0; solve < 20; ++solve) StepCircuits();
}

// The real VL80t netlist brought to a running state by its own stage hooks, as a driver's keys
// would: both batteries in under a live AC wire, after the preset (the machine-room switches on),
// the control supply, the feed switches' hold and a pantograph switch on, K held until both feed
// switches close, the phase splitters started, then the compressors and the motor-fan groups one
// at a time, the controller's supply and the safety device on, the reverser forward, the taps run
// up at 6 past position 10 and held at 4. Then the hooks are left out: what is timed, and compared
// with the reference first, is the solve of that state.
void BuildVl80tNotched(int32_t) {
  ResetForSolving();
  ResetVl80tStepState();
  SetRandSeed(0);
  Vl80tBuildCircuit();
  AppendContactWireAndControls();
  AddSection(1, 41, 1501, 181111, 5'760'000, 11, 0).BatteryCharge = 5'760'000.0f;
  AddSection(1, 42, 1502, 181112, 5'760'000, 12, 0).BatteryCharge = 5'760'000.0f;
  AddAirVolume(8, 1800.0f, 8.0f);
  SetWireUnderTrain(true);
  World.ContactVoltage = 25.0;
  InstallLocoHooks();
  Cfg.LocomotiveType = LocoVl80t;
  int solves = 0;
  const auto run = [&solves](int N) {
    for (int k = 0; k < N; ++k) {
      StepCircuits();
      LocoStepPerTick();
      if (++solves % 10 == 0) LocoStepPerSecond();
    }
  };
  const auto set = [](std::initializer_list<std::pair<int32_t, int8_t>> Positions) {
    for (const auto& [id, p] : Positions) SwitchById(id).Position = p;
  };
  set({{151, 1}, {152, 1}, {22715, 1}, {22725, 1}, {22717, 1}, {22727, 1}, {22719, 1}, {22729, 1},
       {22611, 1}, {22621, 1}, {22613, 1}, {22623, 1}, {22615, 1}, {22625, 1}});
  set({{2235, 1}, {2237, 1}, {2231, 1}});
  run(5);
  set({{2233, 1}});
  run(6);
  set({{2233, 0}, {2241, 1}});
  run(30);
  for (int32_t machines : {2243, 2245, 2247, 2249, 22411}) {
    set({{machines, 1}});
    run(15);
  }
  set({{22311, 1}, {1212, 1}, {1501, 1}, {1214, 1}});
  run(20);
  set({{1214, 6}});
  for (int k = 0; k < 200 && Gear.Sections[2].TapPosition < 10.5f; ++k) run(1);
  set({{1214, 4}});
  run(20);
  Cfg.LocomotiveType = 0;
}

// The notched state above is what a run solves 10 times a second under way: its own figure.
void BM_SolveVl80tNotched(benchmark::State& State) {
  SolveRunning(State, BuildVl80tNotched, 0);
  if (State.error_occurred()) return;
  State.counters["tap_position"] = static_cast<double>(Gear.Sections[1].TapPosition);
  State.counters["feed_switches"] = ElementById(41).Closed + ElementById(42).Closed;
  State.counters["line_contactors"] = ElementById(5101).ReturnState + ElementById(5402).ReturnState;
}

void BM_SolveVl80tRunningWith30Jumpers(benchmark::State& State) {
  SolveRunning(State, BuildVl80tRunning, 30);
}

// The real VL82 as its driver leaves it on the sample world (12 cars), in lockstep: the preset,
// the end cock open, both pantographs up under the contact wire, 41 and 811 closed, the auxiliary
// machines, fans and compressors running, the reverser forward, notched to position Notch. Each
// solve runs the VL82's apparatus and air steps with it, as stage B does. It must run first in its
// process, on tables nothing else has filled; afterwards the model's hooks are left out.
constexpr int Vl82Notch = 10;

// What the VL82's apparatus and air steps read and write besides the tables a solve changes: the
// model's own state, the cars' air distributor, the safety device's and the equalising relay's
// state, copied out and back with the solve's tables (which hold the sections).
struct TVl82RunSnapshot {
  TCircuitSnapshot Tables = TCircuitSnapshot::Take();
  TVl82State Model = Vl82;
  TAirDistributor Cars = Air.TrainAirDistributor;
  TSafetyState SafetyState = Safety;
  TEqualizingRelay Relay = EqualizingRelay;
  void Restore() const {
    Vl82 = Model;
    Air.TrainAirDistributor = Cars;
    Safety = SafetyState;
    EqualizingRelay = Relay;
    Tables.Restore();
  }
};

// The driven state, taken once the driver is done; empty: the drive did not get there.
std::optional<TVl82RunSnapshot> Vl82Driven;
bool Vl82DrivenBuilt = false;
void BuildVl82Driven() {
  if (Vl82DrivenBuilt) return;
  Vl82DrivenBuilt = true;
  if (!bench_world::PrepareSampleWorld("cabsim-bench-vl82-solve", "LocomotiveType=882\r\nWagonsAmount=12\r\nIsWriteStrip=0\r\n"))
    return;
  InstallLocoHooks();
  drivers::SeeNoOpEngineFrames();  // the plan's end cock clicked and looked at as on the headless engine
  SetRandomizeFixedSeed(true, 20261215);
  SetRunThreadMode(TSimThreadMode::Lockstep);
  static drivers::TDriver driver;
  driver.Vigilance('Z', drivers::Vl82VigilancePeriod);
  drivers::Vl82ReadyToRun(driver);
  drivers::Vl82NotchUpTo(driver, Vl82Notch);
  drivers::BindDriverInput(&driver);
  InitProc();
  for (int i = 0; i < 40 * 60 * 5 && !driver.Finished(); ++i) {
    driver.Tick();
    ProcessProc();
    drivers::NoOpFrameBegins();
    DrawProc();
  }
  drivers::BindDriverInput(nullptr);
  drivers::StopSeeingNoOpEngineFrames();
  if (driver.Finished() && driver.Missed().empty() && Vl82ControllerPosition() == Vl82Notch) Vl82Driven.emplace();
}

// One solve by the solver and the same by the reference from the same tables and model state.
::testing::AssertionResult Vl82SolveLikeTheReference() {
  const TVl82RunSnapshot before;
  StepCircuits();
  const TCircuitSnapshot fast = TCircuitSnapshot::Take();
  before.Restore();
  reference::StepCircuits();
  return SameSolve(fast, TCircuitSnapshot::Take());
}

// The controller moved by one position to Notch + 1 and back.
void MoveVl82Controller() {
  Vl82.ControllerPos = static_cast<uint8_t>(Vl82ControllerPosition() == Vl82Notch ? Vl82Notch + 1 : Vl82Notch);
}

// Argument 0: the controller held at its position; 1: moved to the next one and back every 10
// solves, so that the contacts change and a solve sweeps, as while the driver notches.
void BM_SolveVl82Driven(benchmark::State& State) {
  BuildVl82Driven();
  if (!Vl82Driven) {
    State.SkipWithError("the VL82 was not driven to its running state (run alone, or first in the process)");
    return;
  }
  Vl82Driven->Restore();
  Cfg.LocomotiveType = LocoVl82;
  const bool notching = State.range(0) == 1;
  for (int solve = 0; solve < 5; ++solve) {
    if (notching) MoveVl82Controller();
    const auto same = Vl82SolveLikeTheReference();
    if (!same) {
      State.SkipWithError(("differs from the reference solver: solve " + std::to_string(solve) + ": " + same.message()).c_str());
      return;
    }
  }
  // Every 60 solves the tables and the model go back to the driven state, as in a run the
  // traction and the per-second step move them on.
  Vl82Driven->Restore();
  int32_t solves = 0;
  const int64_t sweepsBefore = CircuitSweepCount();
  for (auto _ : State) {
    if (++solves % 60 == 0) Vl82Driven->Restore();
    if (notching && solves % 10 == 0) MoveVl82Controller();
    StepCircuits();
    benchmark::ClobberMemory();
  }
  State.counters["elements"] = Circuit.Elements.Count();
  State.counters["links"] = Circuit.Links.Count();
  State.counters["sweep_share"] = static_cast<double>(CircuitSweepCount() - sweepsBefore) /
                                  static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1));
  State.counters["pantographs_up"] =
      std::min<double>(Gear.Sections[1].Pantograph1Position, Gear.Sections[2].Pantograph1Position) > 0.9 ? 1 : 0;
  State.counters["motor_current_A"] = static_cast<double>(Gear.Wheelsets[1].MotorCurrent);
  // The benchmarks after it build their own netlists, without the model's hooks.
  Cfg.LocomotiveType = 0;
}

void BM_SolveChs4Size(benchmark::State& State) { SolveNetlist(State, 658, 169, 0); }
void BM_SolveChs4Running(benchmark::State& State) { SolveRunning(State, BuildChs4Running, 0); }
void BM_SolveChs4RunningWith30Jumpers(benchmark::State& State) { SolveRunning(State, BuildChs4Running, 30); }
void BM_SolveChs8Size(benchmark::State& State) { SolveNetlist(State, 1452, 386, 30); }
void BM_SolveChs8RunningWith30Jumpers(benchmark::State& State) { SolveRunning(State, BuildChs8Running, 30); }
void BM_SolveVl82RunningWith30Jumpers(benchmark::State& State) { SolveRunning(State, BuildVl82Running, 30); }

// Locomotive-like at a range of sizes: the first argument is the element count (links in the
// ChS8's proportion, 386 per 1,452, always 30 jumpers), the second picks one of sixteen
// random netlists of that size; the figures of a size are averaged over the sixteen (single
// netlists of one size differ by up to three times).
void BM_SolveLocomotiveLike(benchmark::State& State) {
  const auto elements = static_cast<int32_t>(State.range(0));
  SolveNetlist(State, elements, elements * 386 / 1452, 30, LocomotiveShape, 10,
               static_cast<uint32_t>(State.range(1)));
}

// The same at the ChS8's size with contacts changed before every solve.
void BM_SolveLocomotiveLikeChangedEverySolve(benchmark::State& State) {
  SolveNetlist(State, 1452, 386, 30, LocomotiveShape, 1);
}

// The same netlists with their relays left buzzing, as generated: nearly every solve sweeps.
void BM_SolveBuzzingLocomotiveLike(benchmark::State& State) {
  const auto elements = static_cast<int32_t>(State.range(0));
  SolveNetlist(State, elements, elements * 386 / 1452, 30, BuzzingLocomotiveShape, 10,
               static_cast<uint32_t>(State.range(1)));
}

// Prints the figures as usual and keeps the real time and sweep share of each locomotive-like run.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  struct TSize {
    std::vector<double> Times;  // real time per solve, us
    std::vector<double> SweepShares;
  };
  std::map<int64_t, TSize> LocomotiveLike;  // by element count
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs) {
      const std::string name = run.benchmark_name();
      const std::string prefix = "BM_SolveLocomotiveLike/";
      if (name.rfind(prefix, 0) != 0 || run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      TSize& size = LocomotiveLike[std::stoll(name.substr(prefix.size()))];
      size.Times.push_back(run.GetAdjustedRealTime());
      const auto share = run.counters.find("sweep_share");
      size.SweepShares.push_back(share == run.counters.end() ? 0.0 : share->second.value);
    }
  }
};

double Mean(const std::vector<double>& Values) {
  double sum = 0.0;
  for (const double v : Values) sum += v;
  return Values.empty() ? 0.0 : sum / static_cast<double>(Values.size());
}

}  // namespace

// First: it needs tables that nothing else has filled.
BENCHMARK(BM_SolveVl82Driven)->ArgName("notching")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs4Size)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs4Running)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs4RunningWith30Jumpers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs8Size)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveChs8RunningWith30Jumpers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveVl80tRunningWith30Jumpers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveVl80tNotched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveVl82RunningWith30Jumpers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveLocomotiveLike)
    ->ArgsProduct({{363, 726, 1452, 2904, 5808}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveLocomotiveLikeChangedEverySolve)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveBuzzingLocomotiveLike)
    ->ArgsProduct({{1452, 2904}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The mean cost per size, and the cost of a netlist twice as large over the cost of one (bars:
  // 30 us at 1,452 elements, a ratio of at most 2.2). Beside it the same per solve that swept: a
  // larger random netlist has longer relay cascades after the driver's moves, so a larger share of
  // its solves sweep, and the cost per sweep tells the solver's own growth apart from that.
  struct TFigure {
    double Time = 0.0, Share = 0.0;
  };
  std::map<int64_t, TFigure> mean;
  for (const auto& [elements, size] : reporter.LocomotiveLike) {
    const TFigure f{Mean(size.Times), Mean(size.SweepShares)};
    mean[elements] = f;
    std::printf("locomotive-like %lld elements: %.1f us per solve (mean of %zu netlists), %.2f of the solves swept\n",
                static_cast<long long>(elements), f.Time, size.Times.size(), f.Share);
  }
  for (const auto& [elements, f] : mean) {
    const auto next = mean.find(elements * 2);
    if (next == mean.end() || f.Time <= 0.0) continue;
    const TFigure& g = next->second;
    const double perSweep = f.Share > 0.0 && g.Share > 0.0 ? (g.Time / g.Share) / (f.Time / f.Share) : 0.0;
    std::printf("locomotive-like per-doubling ratio %lld -> %lld elements: %.2f (per solve that swept: %.2f)\n",
                static_cast<long long>(elements), static_cast<long long>(next->first), g.Time / f.Time,
                perSweep);
  }
  benchmark::Shutdown();
  return 0;
}
