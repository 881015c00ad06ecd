// A headless run on the sample world with 20 cars: how many simulated seconds pass per second of
// wall-clock time, and what one process tick costs. The engine's entry points do nothing and the
// stages run in lockstep on the ticking thread, so what is measured is the simulator itself. The
// hour runs twice: with no locomotive netlist, then with a locomotive-like netlist of the ChS8's
// size (1,452 elements, 386 links, 30 jumpers) registered (bar: 2,000 simulated seconds per wall
// second), each three times over (the median is the figure). Then, each in a process of its own, an
// hour with each built model at work (below). The figures are wall time (Google Benchmark's real
// time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_procs.h"
#include "base/pascal.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "core/sim_state.h"
#include "app/sim_thread.h"
#include "base/tessaroth_header.h"
#include "devices/sound.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "locos/loco_models.h"
#include "locos/vl82/vl82_state.h"
#include "random_netlist.h"
#include "bench/sample_world.h"
#include "core/world_state.h"
#include "world/world_draw.h"
#include "tests/drivers/chs4_driver.h"
#include "tests/drivers/chs8_driver.h"
#include "tests/drivers/m62_driver.h"
#include "tests/drivers/noop_frames.h"
#include "tests/drivers/vl80t_driver.h"
#include "tests/drivers/vl82_driver.h"

namespace {

using bench_world::PrepareSampleWorld;

constexpr int TicksPerHour = 3600 * 40;

// One run for the whole program, as in the simulator: init once, then ticks.
bool StandInRunStarted = false;
// The sample world's frame rows (below) hold the process too.
bool FrameRunStarted = false;
bool RouteModelsFail = false;
bool StartRun() {
  if (StandInRunStarted) return true;
  if (!PrepareSampleWorld("cabsim-bench-world", "WagonsAmount=20\r\nIsWriteStrip=0\r\n")) return false;
  // A plain one-section locomotive stands in until the models exist.
  LocoModels[slChs4].Hooks.Load = [] { AddSection(2, 0, 0, 0, 0, 0, 0); };
  SetRunThreadMode(TSimThreadMode::Lockstep);
  InitProc();
  Sim.ConsoleSpeed = 80;
  StandInRunStarted = true;
  return true;
}

void Tick() {
  ProcessProc();
  drivers::NoOpFrameBegins();  // recorded only while a model's driver looks
  DrawProc();
}

void OneHour(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < TicksPerHour; ++i) Tick();
  // The rate is taken over the real (wall) time, as the benchmark uses real time.
  state.counters["sim_seconds_per_second"] = benchmark::Counter(3600, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["elements"] = Circuit.Elements.Count();
}

void BM_OneSimulatedHour(benchmark::State& state) {
  if (!StartRun()) {
    state.SkipWithError("the sample world could not be made or read");
    return;
  }
  OneHour(state);
}
// Three hours one after the other, the run going on: the median is the figure, as a shared machine
// slows single hours now and then.
BENCHMARK(BM_OneSimulatedHour)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// The same run with a ChS8-size netlist registered on top of what the load hook made; the solver
// resolves it again at its next solve.
void BM_OneSimulatedHourChs8SizeNetlist(benchmark::State& state) {
  if (!StartRun()) {
    state.SkipWithError("the sample world could not be made or read");
    return;
  }
  static bool registered = false;
  if (!registered) {
    TRandomNetlist net(20240611u + 1452u, LocomotiveShape);
    net.OwnWire = false;
    net.Build(1452, 386, 30);
    registered = true;
  }
  OneHour(state);
}
BENCHMARK(BM_OneSimulatedHourChs8SizeNetlist)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_ProcessTick(benchmark::State& state) {
  if (!StartRun()) {
    state.SkipWithError("the sample world could not be made or read");
    return;
  }
  for (auto _ : state) ProcessProc();
}
BENCHMARK(BM_ProcessTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- The models at work --------------------------------------------------------------------------
// One simulated hour with each built model (its load, controls and stage hooks) on the sample
// world with 20 cars, from segment 72 (3.6 km, where the line is level then rising for 9 km):
// readied from cold by the model's driver of the whole-run tests (tests/drivers), notched up and
// kept running at a low speed, vigilance answered, the random events drawn from a fixed seed (bar:
// 1,000 simulated seconds per wall second for each). Over the hour a driver looks at the cab only
// as often as his policy reads it (the ChS4s', the ChS8's, the VL80t's and the VL82's every ten
// seconds; the M62's policy reads the run itself yet, so it does not look). The process holds one
// run, so each model's hour runs in a process of its own: `run_bench --benchmark_filter=ModelHour/Chs4/` (and
// `/Chs4kvr/`, `/Chs8/`, `/M62/`, `/Vl80t/`, `/Vl82/`; tools/run-benchmarks does so); a second run in the
// same process is skipped. Each row also gives the mean wall time of one stage B over the hour (`stage_b_us`),
// the breakers tripped over it, the ways back taken (the ChS8's and the ChS4s' drivers take the guide's
// from a safety-device breaker's trip) and the distance as a share of the hour at the kept speed (bar: 0.9).

constexpr int32_t MainSwitch = 6;  // the ChS4 family's main switch element
// The speed kept over the hour, km/h: low enough that the hour stays on the level and rising
// stretches of the line.
constexpr double LowKmh = 5.0, HighKmh = 8.0;
constexpr int VigilancePeriodTicks = 400;
constexpr int StartLimitTicks = 40 * 60 * 5;  // the start script ends well within it

struct TModelHour {
  int32_t LocomotiveType;
  // From cold to running, then the driver's policy for the hour.
  void (*Drive)(drivers::TDriver& D);
  // What the run was doing at the end of the hour, besides the speed and the distance.
  void (*Report)(benchmark::State& state);
  bool HasMainSwitch;  // its trips over the hour are counted
};

void ReportChs4Family(benchmark::State& state) {
  state.counters["main_switch"] = static_cast<double>(ElementById(MainSwitch).Closed);
  state.counters["tap_position"] = static_cast<double>(Gear.Sections[1].TapPosition);
  state.counters["motor_current_A"] = static_cast<double>(Gear.Wheelsets[1].MotorCurrent);
}
void DriveChs4Family(drivers::TDriver& D, bool Kvr) {
  drivers::Chs4ReadyToRun(D);
  drivers::Chs4NotchUp(D, 120);
  // The driver reads the speed recorder and the ammeter once every few seconds over the hour, and
  // takes the guide's way back when the brake pipe's gauge shows it vented, the main switch stays
  // open or the tap pointer stands while he notches.
  D.Glance(drivers::KeepSpeedLookTicks)
      .Then(drivers::Chs4KeepSpeed(LowKmh, HighKmh))
      .WayBack([lost = drivers::Chs4MainSwitchLost(), still = drivers::Chs4TapPointerStill(D)] {
                 return drivers::Chs4BrakePipeVented() || lost() || still();
               },
               [Kvr](drivers::TDriver& W) { drivers::Chs4WayBack(W, Kvr); });
}
const TModelHour Chs4Hour{523, [](drivers::TDriver& D) { DriveChs4Family(D, false); }, ReportChs4Family, true};
const TModelHour Chs4kvrHour{524, [](drivers::TDriver& D) { DriveChs4Family(D, true); }, ReportChs4Family, true};
const TModelHour Vl82Hour{
    882,
    [](drivers::TDriver& D) {
      // Its safety device vents the brake pipe after a few seconds without an answer.
      D.Vigilance('Z', drivers::Vl82VigilancePeriod);
      drivers::Vl82ReadyToRun(D);
      drivers::Vl82NotchUpTo(D, 3);
      // Every second through the drive from cold (each position is looked at on its readout),
      // every ten seconds once the speed is kept.
      D.Glance(drivers::KeepSpeedLookTicks).Then(drivers::Vl82KeepSpeed(LowKmh, HighKmh));
    },
    [](benchmark::State& state) {
      state.counters["controller"] = Vl82ControllerPosition();
      state.counters["rheostat"] = static_cast<double>(Gear.Sections[1].TapPosition);
      state.counters["motor_current_A"] = static_cast<double>(Gear.Wheelsets[1].MotorCurrent);
    },
    false};
const TModelHour M62Hour{
    1462,
    [](drivers::TDriver& D) {
      drivers::M62ReadyToRun(D);
      drivers::M62NotchUpTo(D, 2);
      // Every second through the drive from cold, every ten seconds once the speed is kept.
      D.Glance(drivers::KeepSpeedLookTicks).Then(drivers::M62KeepSpeed(LowKmh, HighKmh));
    },
    [](benchmark::State& state) {
      state.counters["diesel_running"] = drivers::M62DieselRunning() ? 1 : 0;
      state.counters["controller"] = static_cast<double>(Gear.Sections[1].TapPosition);
    },
    false};

const TModelHour Chs8Hour{
    812,
    [](drivers::TDriver& D) {
      drivers::Chs8ReadyToRun(D);
      drivers::Chs8NotchUpTo(D, LowKmh, 40 * 60);
      // Every second through the drive from cold (its toggles are looked at within two), every ten
      // seconds once the speed is kept.
      D.Glance(drivers::KeepSpeedLookTicks)
          .Then(drivers::Chs8KeepSpeed(LowKmh, HighKmh))
          .WayBack(drivers::Chs8BrakePipeVented, drivers::Chs8SafetyDeviceWayBack);
    },
    [](benchmark::State& state) {
      state.counters["main_switches"] =
          static_cast<double>(ElementById(60001).Closed) + static_cast<double>(ElementById(60002).Closed);
      state.counters["tap_position"] = static_cast<double>(Gear.Sections[1].TapPosition);
      state.counters["motor_current_A"] = static_cast<double>(Gear.Wheelsets[1].MotorCurrent);
    },
    false};

const TModelHour Vl80tHour{
    880,
    [](drivers::TDriver& D) {
      // Its safety device vents the brake pipe sooner than the others' if the alarm goes unanswered.
      D.Vigilance('Z', drivers::Vl80tVigilancePeriod);
      drivers::Vl80tReadyToRun(D);
      // Every second through the drive from cold, every ten seconds once the speed is kept.
      D.Glance(drivers::KeepSpeedLookTicks).Then(drivers::Vl80tKeepSpeed(LowKmh, HighKmh));
    },
    [](benchmark::State& state) {
      state.counters["feed_switches"] = drivers::Vl80tFeedSwitchesClosed() ? 1 : 0;
      state.counters["tap_position"] = static_cast<double>(Gear.Sections[1].TapPosition);
      state.counters["motor_current_A"] = static_cast<double>(Gear.Wheelsets[1].MotorCurrent);
    },
    false};

// Stage B (the solver with the model's apparatus and air steps, and the traction step) timed on
// the ticking thread over the hour: the stages are started again with it wrapped.
TStageProcs RealStages;
int64_t StageBCalls = 0;
std::chrono::steady_clock::duration StageBTime{};
void TimedStageB() {
  const auto start = std::chrono::steady_clock::now();
  RealStages.StageB();
  StageBTime += std::chrono::steady_clock::now() - start;
  ++StageBCalls;
}

drivers::TDriver ModelDriver;
int32_t ModelRunType = 0;  // the model whose run the process holds; 0: none

bool StartModelRun(const TModelHour& Model) {
  if (ModelRunType != 0) return true;
  const std::string folder = "cabsim-bench-" + std::to_string(Model.LocomotiveType) + "-world";
  if (!PrepareSampleWorld(folder.c_str(), "LocomotiveType=" + std::to_string(Model.LocomotiveType) +
                                              "\r\nWagonsAmount=20\r\nStartMeter=72\r\nIsWriteStrip=0\r\n"))
    return false;
  InstallLocoHooks();  // the real models, as the program's main does
  // The pictures with their sizes, so that the driver clicks the plan's and pages' hot spots, and the
  // frames recorded while he looks.
  drivers::SeeNoOpEngineFrames();
  SetRandomizeFixedSeed(true, 20261215);  // the random events the same in every run
  SetRunThreadMode(TSimThreadMode::Lockstep);
  ModelDriver.Vigilance('Z', VigilancePeriodTicks);
  Model.Drive(ModelDriver);
  drivers::BindDriverInput(&ModelDriver);
  InitProc();
  for (int i = 0; i < StartLimitTicks && !ModelDriver.Finished(); ++i) {
    ModelDriver.Tick();
    Tick();
  }
  ModelRunType = Model.LocomotiveType;
  return true;
}

void BM_ModelHour(benchmark::State& state, const TModelHour* Model) {
  if (StandInRunStarted || FrameRunStarted || (ModelRunType != 0 && ModelRunType != Model->LocomotiveType)) {
    state.SkipWithError("one run per process: run alone with --benchmark_filter=ModelHour/<model>/");
    return;
  }
  if (!StartModelRun(*Model)) {
    state.SkipWithError("the sample world could not be made or read");
    return;
  }
  RealStages = SimulatorStages();
  StartSimulationThread(TSimThreadMode::Lockstep, {RealStages.StageA, TimedStageB, RealStages.StageC});
  StageBCalls = 0;
  StageBTime = {};
  int trips = 0;
  // The breakers that tripped over the hour (a latch lost, or a handle gone down without a click of
  // the driver's: he recovers none yet), however the train went on.
  std::vector<bool> wasTripped(static_cast<size_t>(Cab.Breakers.Count()) + 1);
  const auto tripped = [](const TBreaker& b) { return b.Kind == 2 ? b.On == 1 && b.Latched == 0 : b.On == 0; };
  for (int32_t b = 1; b <= Cab.Breakers.Count(); ++b) wasTripped[static_cast<size_t>(b)] = tripped(Cab.Breakers[b]);
  int breakerTrips = 0;
  for (auto _ : state)
    for (int i = 0; i < TicksPerHour; ++i) {
      const bool closed = Model->HasMainSwitch && ElementById(MainSwitch).Closed == 1;
      ModelDriver.Tick();
      Tick();
      if (closed && ElementById(MainSwitch).Closed == 0) ++trips;
      for (int32_t b = 1; b <= Cab.Breakers.Count(); ++b) {
        const bool now = tripped(Cab.Breakers[b]);
        if (now && !wasTripped[static_cast<size_t>(b)]) {
          ++breakerTrips;
          // Which, and when: a trip the drive met is looked up in the guide's ways back by it.
          std::fprintf(stderr, "breaker %d tripped at minute %.1f, %.1f km/h\n", Cab.Breakers[b].ElementId,
                       i / (TicksPerHour / 60.0), Train.SpeedMs * 3.6);
        }
        wasTripped[static_cast<size_t>(b)] = now;
      }
    }
  state.counters["breaker_trips"] = breakerTrips;
  // Bar: at least 0.9, the hour driven at the speed kept (the middle of its band).
  state.counters["distance_of_kept_hour"] = Train.Distance / 1000 / ((LowKmh + HighKmh) / 2);
  state.counters["sim_seconds_per_second"] = benchmark::Counter(3600, benchmark::Counter::kIsIterationInvariantRate);
  if (Model->HasMainSwitch) state.counters["main_switch_trips"] = trips;
  Model->Report(state);
  state.counters["stage_b_us"] =
      std::chrono::duration<double, std::micro>(StageBTime).count() / static_cast<double>(std::max<int64_t>(StageBCalls, 1));
  state.counters["start_waits_missed"] = static_cast<double>(ModelDriver.Missed().size());
  state.counters["ways_back"] = ModelDriver.WaysBackTaken();
  state.counters["speed_kmh"] = Train.SpeedMs * 3.6;
  state.counters["distance_km"] = Train.Distance / 1000;
}
BENCHMARK_CAPTURE(BM_ModelHour, Chs4, &Chs4Hour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ModelHour, Chs4kvr, &Chs4kvrHour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ModelHour, Chs8, &Chs8Hour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ModelHour, M62, &M62Hour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ModelHour, Vl80t, &Vl80tHour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ModelHour, Vl82, &Vl82Hour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();


// ---- The sample world's frame with failed models -------------------------------------------------
// One frame of the world and trains on the sample world (the no-op engine: the simulator's own
// drawing work), with every route object kind's model loaded, and again with each kind's model
// failed to load (the kinds kept, their objects drawing nothing): no dearer, as a missing model is
// resolved once at the load, never looked up by name per frame. Each in a process of its own:
// `run_bench --benchmark_filter=SampleWorldFrame/failed_models:0` (and `:1`).

bool StartFrameRun(bool FailedModels) {
  if (FrameRunStarted) return true;
  if (!PrepareSampleWorld(FailedModels ? "cabsim-bench-failed-world" : "cabsim-bench-frame-world",
                          "WagonsAmount=20\r\nStartMeter=72\r\nIsWriteStrip=0\r\n"))
    return false;
  RouteModelsFail = FailedModels;
  // The route's object models lie in its models folder; the failed run refuses every one of them.
  LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t {
    const std::string file = File != nullptr ? File : "";
    const bool routeModel = file.find("routes/") != std::string::npos && file.find("/models/") != std::string::npos;
    return RouteModelsFail && routeModel ? 0 : 1;
  };
  InstallLocoHooks();
  SetRunThreadMode(TSimThreadMode::Lockstep);
  InitProc();
  // A few seconds under way, so that the frame draws the route around a train that has moved.
  Sim.ConsoleSpeed = 60;
  for (int i = 0; i < 40 * 5; ++i) Tick();
  FrameRunStarted = true;
  return true;
}

void BM_SampleWorldFrame(benchmark::State& state) {
  const bool failed = state.range(0) == 1;
  if (StandInRunStarted || ModelRunType != 0 || (FrameRunStarted && RouteModelsFail != failed)) {
    state.SkipWithError("one run per process: run alone with --benchmark_filter=SampleWorldFrame/failed_models:N");
    return;
  }
  if (!StartFrameRun(failed)) {
    state.SkipWithError("the sample world could not be made or read");
    return;
  }
  int missing = 0;
  for (const TObjectType& kind : World.ObjectTypes) missing += kind.Model == 0 ? 1 : 0;
  for (auto _ : state) {
    Train.FrameCounter = (Train.FrameCounter + 1) % 41;
    DrawWorld();
    DrawTrains();
  }
  state.counters["kinds"] = static_cast<double>(World.ObjectTypes.Count());
  state.counters["kinds_without_model"] = missing;
  state.counters["objects"] = static_cast<double>(World.WorldObjects.size());
  state.SetLabel(failed ? "each route kind's model failed; bar: no dearer than with the models" : "the models loaded");
}
BENCHMARK(BM_SampleWorldFrame)->ArgName("failed_models")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  StopSimulationThread();
  benchmark::Shutdown();
  return 0;
}
