// Process ticks per second of the headless engine: the loop with its input pump and console, a
// frame after every tick, without and with the draw log.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "base/tessaroth_header.h"

namespace {

int32_t Speed = 0;
// Gathers the key results across ticks; BM_HeadlessTicks reads it at the end, so the calls keep a
// used result.
int64_t Sum = 0;

void Process() {
  Sum += IsKeyPressed('A') + IsKeyPressed(0x10);
  ProcessConsole();
}

void Draw() {
  Begin2D();
  DrawText2D(0, 2, 2, "FPS: 60", 0xFFFFFF, 250, 0.75);
  DrawRectangle2D(0, 0, 100, 20, 0, 128, 1);
  End2D();
}

// F must match the exported function's real signature, as the cast from dlsym checks nothing.
template <class F>
F Extra(const char* name) {
  return reinterpret_cast<F>(dlsym(EngineHandle, name));
}

void BM_HeadlessTicks(benchmark::State& state) {
  // Static, so the engine is loaded once though the benchmark library calls this function several
  // times.
  static const bool bound = LoadEngineFile(HEADLESS_ENGINE);
  if (!bound) {
    state.SkipWithError("the headless engine did not load");
    return;
  }
  constexpr int32_t TicksPerRun = 10000;
  Extra<void (*)(int32_t)>("HeadlessSetTickLimit")(TicksPerRun);
  Extra<void (*)(int32_t)>("HeadlessSetDrawEvery")(1);
  Extra<void (*)(int32_t)>("HeadlessRecordDraws")(static_cast<int32_t>(state.range(0)));
  RegProcedure(0, Draw);
  RegProcedure(1, Process);
  RegProcedure(2, [] {
    CreateConsole(0, 0.5, 0);
    RegisterCommandValue("speed", &Speed, 2000, -2000);
  });
  // One iteration is a whole run up to the tick limit, so 5 iterations count as 50,000 ticks in
  // the rate below.
  for (auto _ : state) StartEngine();
  benchmark::DoNotOptimize(Sum);
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * TicksPerRun, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessTicks)->Arg(0)->Arg(1)->ArgName("draw_log")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
