// Frames per second of the sample world's start view in the real engine: the generated sample
// world, the simulator's own procedures, a window (Xvfb or an offscreen one). The first second of
// frames uploads the pictures and models and is left out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/engine_procs.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "locos/loco_models.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double WarmUpSeconds = 1.0, MeasuredSeconds = 3.0;

Clock::time_point Start, MeasureFrom;
int64_t Frames = 0;
bool Started = false, Measuring = false;

void TimedDraw() {
  if (!Started) {  // the clock starts with the first frame, after the init procedure
    Started = true;
    Start = Clock::now();
  }
  DrawProc();
  const double seconds = std::chrono::duration<double>(Clock::now() - Start).count();
  if (!Measuring && seconds >= WarmUpSeconds) {
    Measuring = true;
    MeasureFrom = Clock::now();
  } else if (Measuring) {
    ++Frames;
  }
  if (seconds >= WarmUpSeconds + MeasuredSeconds) QuitEngine();
}

void BM_SampleStartView(benchmark::State& state) {
  for (auto _ : state) {
    Frames = 0;
    Started = Measuring = false;
    StartEngine();
    const double seconds = std::chrono::duration<double>(Clock::now() - MeasureFrom).count();
    state.SetIterationTime(seconds);
    state.counters["fps"] = seconds > 0 ? static_cast<double>(Frames) / seconds : 0.0;
  }
}
BENCHMARK(BM_SampleStartView)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const auto folder = std::filesystem::temp_directory_path() / ("sample_view_bench_" + std::to_string(getpid()));
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + folder.string() + " > /dev/null";
  if (std::system(command.c_str()) != 0) return 1;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  SetDataRoot(".");
  InstallLocoHooks();  // as the program main does
  if (!ReadSettings() || !LoadEngineFile(REAL_ENGINE)) return 1;
  SetViewAngle(57.0);
  SetCutingPlanes(0.1, 1500.0);
  SetGameProcessInterval(25);
  RegProcedure(0, TimedDraw);
  RegProcedure(1, ProcessProc);
  RegProcedure(2, InitProc);
  RegProcedure(3, FreeProc);
  SetEngineInitParametrs(Cfg.ScreenWidth, Cfg.ScreenHeight, 16, 60, 0, 0, 0, 1);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
}
