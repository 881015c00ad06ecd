// A headless run on the sample world with 20 cars: how many simulated seconds pass per second of
// wall-clock time, and what one process tick costs. The engine's entry points do nothing and the
// stages run in lockstep on the ticking thread, so what is measured is the simulator itself. The
// hour runs twice: with no locomotive netlist, then with a locomotive-like netlist of the ChS8's
// size (1,452 elements, 386 links, 30 jumpers) registered (bar: 2,000 simulated seconds per wall
// second), each three times over (the median is the figure). Then, in a process of its own, an hour
// with the real ChS4 at work (below). The figures are wall time (Google Benchmark's real time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/engine_procs.h"
#include "base/pascal.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "base/paths.h"
#include "base/settings.h"
#include "core/sim_state.h"
#include "app/sim_thread.h"
#include "base/tessaroth_header.h"
#include "devices/sound.h"
#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_requests.h"
#include "core/train_state.h"
#include "locos/loco_models.h"
#include "random_netlist.h"

namespace {

template <class F>
struct TNoOp;
template <class R, class... A>
struct TNoOp<R (*)(A...)> {
  static R Call(A...) { return R(); }
};

const TSoundBackend NoAudioDevice{
    [] { return false; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return false; },
    [](int32_t) {},       [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

constexpr int TicksPerHour = 3600 * 40;
constexpr int32_t MainSwitch = 6;  // the ChS4's main switch element

// One run for the whole program, as in the simulator: init once, then ticks.
// Writes the sample world into Folder under the temporary directory with Settings (appended, so
// they win) and binds the no-op engine and the silent sound device, ready for the init procedure.
bool PrepareSampleWorld(const char* Folder, const std::string& Settings) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / Folder;
  std::filesystem::remove_all(root);
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + root.string() + " > /dev/null";
  if (std::system(command.c_str()) != 0) return false;
  std::ofstream(root / "Settings.ini", std::ios::app) << Settings;
  SetDataRoot(root);
  if (!ReadSettings(root / "Settings.ini")) return false;
#define BENCH_BIND_NOOP(ret, name, params) name = &TNoOp<decltype(name)>::Call;
  TESSAROTH_ENTRY_POINTS(BENCH_BIND_NOOP)
#undef BENCH_BIND_NOOP
  GetFPS = []() -> int32_t { return 60; };
  // Models and pictures load as handle 1, as the headless engine gives a handle: with handle 0
  // every frame would look each object's kind up again by name, which no run does.
  LoadModel = [](const char*, int32_t, int32_t) -> uint32_t { return 1; };
  LoadTextureFromFile = [](const char*, int32_t, int32_t) -> uint32_t { return 1; };
  SetSoundBackend(&NoAudioDevice);
  return true;
}

bool StandInRunStarted = false;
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

// ---- The ChS4 at work ----------------------------------------------------------------------------
// One simulated hour with the real ChS4 (its load, controls and stage hooks) on the sample world's
// AC section with 20 cars, from segment 72 (3.6 km, where the line is level then rising for 9 km):
// readied, main switch closed, notched up and kept running at a low speed by a scripted driver, its
// fans and compressors at work; the random events drawn from a fixed seed (bar: 1,000 simulated seconds per wall
// second). The process holds one run, so this benchmark runs in a process of its own:
// `run_bench --benchmark_filter=Chs4` (tools/run-benchmarks does so); after the stand-in's run in
// the same process it is skipped.

// Windows virtual-key codes of the keys the driver uses.
constexpr uint8_t VkShift = 16, VkCtrl = 17, VkDelete = 46, VkLeftBracket = 0xDB;

struct TBenchKeyHold {
  int From, To;  // ticks, To excluded
  uint8_t Keys[2];
};

// From cold to a running locomotive, as the driver's whole run does it: signals opened ahead,
// ready to run, driver's brake valve cut in, safety device on, locomotive brake valve to the train
// position, pantographs up, controller to -2 (tap changer to zero), main switch on and switched on,
// the compressors' and fans' switches to their first position, reverser forward, vigilance
// acknowledged, notching up.
const TBenchKeyHold Chs4StartKeys[] = {
    {80, 81, {'2', '6'}},           {90, 91, {VkCtrl, VkDelete}},  {150, 151, {VkShift, 'L'}},
    {160, 161, {VkShift, 'N'}},     {180, 210, {VkLeftBracket}},   {220, 221, {VkShift, 'I'}},
    {230, 231, {VkShift, 'O'}},     {430, 431, {'E'}},             {830, 831, {VkShift, 'P'}},
    {840, 841, {VkShift, 'P'}},     {860, 861, {VkShift, 'C'}},    {870, 871, {VkShift, 'R'}},
    {880, 881, {'W'}},             {890, 894, {'Z'}},
    {924, 1044, {'Q'}},
};
constexpr int Chs4StartTicks = 1174, EndCockOpenTick = 120;
// The driver under way: the vigilance key answered every ten seconds (held four ticks, so that a
// stage-B step sees it), and the speed kept between 5 and 8 km/h with the controller (Q notches up
// while the motor current is gentle, D down, neither holds), so that the hour stays on the level
// and rising stretches of the AC section.
constexpr int VigilancePeriodTicks = 400;
constexpr double LowSpeedMs = 5 / 3.6, HighSpeedMs = 8 / 3.6;
constexpr float GentleCurrent = 900.0f, HighCurrent = 1400.0f;  // A, by the motor ammeter

struct TChs4Driver {
  int Tick = 0;
  bool Started = false;  // past the start script
};
TChs4Driver Chs4Driver;

int32_t Chs4DriverKeyPressed(int32_t VirtualKey) {
  const TChs4Driver& d = Chs4Driver;
  if (!d.Started) {
    for (const TBenchKeyHold& h : Chs4StartKeys)
      if (d.Tick >= h.From && d.Tick < h.To && (h.Keys[0] == VirtualKey || h.Keys[1] == VirtualKey)) return 1;
    return 0;
  }
  if (VirtualKey == 'Z') return d.Tick % VigilancePeriodTicks < 4 ? 1 : 0;
  // The main switch tripped (a random event or a protection): controller to -2 until the tap
  // changer is at zero, then switch-on again, every second until it holds.
  if (ElementById(MainSwitch).Closed == 0) {
    if (VirtualKey == 'E') return Gear.Sections[1].TapPosition > 0 ? 1 : 0;
    if (VirtualKey == VkShift || VirtualKey == 'P')
      return Gear.Sections[1].TapPosition == 0 && d.Tick % 40 == 0 ? 1 : 0;
    return 0;
  }
  const double speed = Train.SpeedMs;
  const float current = Gear.Wheelsets[1].MotorCurrent;
  if (VirtualKey == 'Q') return speed < LowSpeedMs && current < GentleCurrent ? 1 : 0;
  if (VirtualKey == 'D') return speed > HighSpeedMs || current > HighCurrent ? 1 : 0;
  return 0;
}

bool Chs4RunStarted = false;
bool StartChs4Run() {
  if (Chs4RunStarted) return true;
  if (!PrepareSampleWorld("cabsim-bench-chs4-world",
                          "LocomotiveType=523\r\nWagonsAmount=20\r\nStartMeter=72\r\nIsWriteStrip=0\r\n"))
    return false;
  IsKeyPressed = Chs4DriverKeyPressed;
  InstallLocoHooks();  // the real models, as the program's main does
  SetRandomizeFixedSeed(true, 20261215);  // the random events the same in every run
  SetRunThreadMode(TSimThreadMode::Lockstep);
  InitProc();
  for (Chs4Driver.Tick = 0; Chs4Driver.Tick < Chs4StartTicks; ++Chs4Driver.Tick) {
    // Once ready, the train's brake pipe coupled to the locomotive's: its end cock opened, as the
    // driver does on the plan (a request, as the cab's click posts it).
    if (Chs4Driver.Tick == EndCockOpenTick)
      PostStageRequest(TStageQueue::B, [] { TrainEndCock().Position = 1; });
    Tick();
  }
  Chs4Driver = {0, true};
  Chs4RunStarted = true;
  return true;
}

void BM_Chs4OneSimulatedHour(benchmark::State& state) {
  if (StandInRunStarted) {
    state.SkipWithError("one run per process: run alone with --benchmark_filter=Chs4");
    return;
  }
  if (!StartChs4Run()) {
    state.SkipWithError("the sample world could not be made or read");
    return;
  }
  int trips = 0;
  for (auto _ : state)
    for (int i = 0; i < TicksPerHour; ++i, ++Chs4Driver.Tick) {
      const bool closed = ElementById(MainSwitch).Closed == 1;
      Tick();
      if (closed && ElementById(MainSwitch).Closed == 0) ++trips;
    }
  state.counters["sim_seconds_per_second"] = benchmark::Counter(3600, benchmark::Counter::kIsIterationInvariantRate);
  // What the run was doing at the end of the hour.
  state.counters["main_switch_trips"] = trips;
  state.counters["main_switch"] = static_cast<double>(ElementById(MainSwitch).Closed);
  state.counters["tap_position"] = static_cast<double>(Gear.Sections[1].TapPosition);
  state.counters["motor_current_A"] = static_cast<double>(Gear.Wheelsets[1].MotorCurrent);
  state.counters["speed_kmh"] = Train.SpeedMs * 3.6;
  state.counters["distance_km"] = Train.Distance / 1000;
}
BENCHMARK(BM_Chs4OneSimulatedHour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  StopSimulationThread();
  benchmark::Shutdown();
  return 0;
}
