// A headless run on the sample world with 20 cars: how many simulated seconds pass per second of
// wall-clock time, and what one process tick costs. The engine's entry points do nothing and the
// stages run in lockstep on the ticking thread, so what is measured is the simulator itself. The
// hour runs twice: with no locomotive netlist, then with a locomotive-like netlist of the ChS8's
// size (1,452 elements, 386 links, 30 jumpers) registered (bar: 2,000 simulated seconds per wall
// second). The figures are wall time (Google Benchmark's real time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/engine_procs.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "base/paths.h"
#include "base/settings.h"
#include "core/sim_state.h"
#include "app/sim_thread.h"
#include "base/tessaroth_header.h"
#include "devices/sound.h"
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

// One run for the whole program, as in the simulator: init once, then ticks.
bool StartRun() {
  static bool started = false;
  if (started) return true;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "cabsim-bench-world";
  std::filesystem::remove_all(root);
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + root.string() + " > /dev/null";
  if (std::system(command.c_str()) != 0) return false;
  std::ofstream(root / "Settings.ini", std::ios::app) << "WagonsAmount=20\r\nIsWriteStrip=0\r\n";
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
  // A plain one-section locomotive stands in until the models exist.
  LocoModels[slChs4].Hooks.Load = [] { AddSection(2, 0, 0, 0, 0, 0, 0); };
  SetRunThreadMode(TSimThreadMode::Lockstep);
  InitProc();
  Sim.ConsoleSpeed = 80;
  started = true;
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
BENCHMARK(BM_OneSimulatedHour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
BENCHMARK(BM_OneSimulatedHourChs8SizeNetlist)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ProcessTick(benchmark::State& state) {
  if (!StartRun()) {
    state.SkipWithError("the sample world could not be made or read");
    return;
  }
  for (auto _ : state) ProcessProc();
}
BENCHMARK(BM_ProcessTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  StopSimulationThread();
  benchmark::Shutdown();
  return 0;
}
