// Frames per second of the sample world in the real engine (Xvfb or an offscreen window): each
// built model's start view, whole and by parts, and the ChS4 running at 60 km/h for 10 s. The
// generated sample world and the simulator's own procedures draw every frame; the first second of
// frames uploads the pictures and models and is left out.
//
// The parts are told apart by the engine calls the frame makes: the bench stands between the
// program and the engine and lets through only the calls of the part it measures. Each part is
// drawn alone for a while, after a while of frames with nothing drawn (the program's own work, the
// clear and the swap); a part's cost is its frame time less that of the empty frame, and its share
// is that cost over the whole frame's time (the rest is the empty frame and what the parts cost
// together more than alone, such as a far object hidden behind the cab).
//
// An engine started twice in one process draws wrong, so each row runs in a process of its own:
// run without --benchmark_filter, the program starts itself once per row.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/engine_procs.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/resources.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "core/world_state.h"
#include "locos/chs4/chs4_state.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "locos/loco_models.h"
#include "world/signals.h"
#include "world/traffic.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- The frame's parts ------------------------------------------------------------------------

enum TPart : uint8_t { Sky, Objects, Signals, Trains, CabModel, Instruments, Text, PartCount };
constexpr const char* PartNames[PartCount] = {"sky",       "objects",     "signals", "trains",
                                              "cab_model", "instruments", "text"};
constexpr uint32_t AllParts = (1u << PartCount) - 1;

uint32_t PartsShown = AllParts;
bool InCab = false;
std::set<uint32_t> CabModels, SignalModels, TrainModels;

bool Shown(TPart Part) { return (PartsShown >> Part & 1u) != 0; }

// The models of the cab's body, walls and console (the rest the cab draws counts as instruments).
void NoteCabModels() {
  CabModels.clear();
  const auto cab = [](std::initializer_list<int32_t> Keys) {
    for (int32_t k : Keys)
      if (Res.CabModels.Contains(k)) CabModels.insert(Res.CabModels[k]);
  };
  switch (Cfg.LocomotiveType) {
    case LocoChs4:
    case LocoChs4kvr: {
      const TChs4CabModels& m = Cfg.LocomotiveType == LocoChs4kvr ? Chs4kvrCabModels : Chs4CabModels;
      CabModels = {m.Body, m.Walls, m.Console, m.TapScale};
      return;
    }
    case LocoM62: return cab({1, 2});       // body, console
    case LocoChs8: return cab({1, 3, 4});   // body, walls, desk
    case LocoVl82: return cab({1});         // desk; the body is section 1's, below
    case LocoVl80t: return cab({1, 2});     // desk, windows; the body is section 1's, below
    default: return;
  }
}

// The VL82's and the VL80t's cab draws section 1's body: noted once the sections are loaded.
void NoteSectionBodyInCab() {
  if ((Cfg.LocomotiveType == LocoVl82 || Cfg.LocomotiveType == LocoVl80t) && Gear.Sections.Count() >= 1)
    CabModels.insert(static_cast<uint32_t>(Gear.Sections[1].BodyModel));
}

// The signals' masts, plates and lamps, and every vehicle's body, as loaded.
void NoteWorldModels() {
  SignalModels = {static_cast<uint32_t>(Signalling.SignalPredModel), static_cast<uint32_t>(Signalling.SignalLineModel),
                  static_cast<uint32_t>(Signalling.SignalEnterModel), static_cast<uint32_t>(Signalling.SignalExitModel),
                  static_cast<uint32_t>(Res.SignalLampModel), static_cast<uint32_t>(World.PlateKind.Model)};
  TrainModels.clear();
  for (int32_t i = 1; i <= Gear.Sections.Count(); ++i) TrainModels.insert(static_cast<uint32_t>(Gear.Sections[i].BodyModel));
  for (const TWagon& w : Traffic.Wagons) TrainModels.insert(static_cast<uint32_t>(w.Model));
  for (const TWagon& w : Traffic.TrafficTrain.Vehicles) TrainModels.insert(static_cast<uint32_t>(w.Model));
  for (const TWagon& w : Traffic.OncomingTrain.Vehicles) TrainModels.insert(static_cast<uint32_t>(w.Model));
  TrainModels.erase(0);
}

TPart PartOfModel(uint32_t Model) {
  if (InCab) return CabModels.contains(Model) ? CabModel : Instruments;
  if (Model == Res.CommonModels[ModelSky]) return Sky;
  if (SignalModels.contains(Model)) return Signals;
  if (TrainModels.contains(Model)) return Trains;
  return Objects;
}

// The engine's entry points, and the filters put in their place.
decltype(DrawModel) EngineDrawModel;
decltype(Write3D) EngineWrite3D;
decltype(DrawText2D) EngineDrawText2D;
decltype(DrawTexture2D) EngineDrawTexture2D;
decltype(DrawTexture2D_Simple) EngineDrawTexture2DSimple;
decltype(DrawRectangle2D) EngineDrawRectangle2D;
decltype(DrawLine2D) EngineDrawLine2D;
decltype(DrawCircle2D) EngineDrawCircle2D;
decltype(DrawCircle2D_Fill) EngineDrawCircle2DFill;
decltype(DrawPolygon2D) EngineDrawPolygon2D;
void (*ModelDrawCab)(int32_t, int32_t) = nullptr;

void FilteredDrawModel(uint32_t Model, int32_t Frame, int32_t Flag) {
  if (Shown(PartOfModel(Model))) return EngineDrawModel(Model, Frame, Flag);
  Color3D(0xFFFFFF, 255, 0, 0);  // a drawn model takes the colour with it
}
void FilteredWrite3D(uint32_t Font, const char* Text) {
  if (Shown(TPart::Text)) EngineWrite3D(Font, Text);
}
void FilteredDrawText2D(uint32_t Font, double X, double Y, const char* Text, uint32_t Colour, int32_t Alpha,
                        double Scale) {
  if (Shown(TPart::Text)) EngineDrawText2D(Font, X, Y, Text, Colour, Alpha, Scale);
}
// The 2D overlays: every other 2D call.
template <auto& Engine, typename... Args>
void Overlay(Args... A) {
  if (Shown(Instruments)) Engine(A...);
}
void CabHook(int32_t ViewYaw, int32_t ViewPitch) {
  InCab = true;
  ModelDrawCab(ViewYaw, ViewPitch);
  InCab = false;
}

void InstallFilters() {
  EngineDrawModel = DrawModel, DrawModel = FilteredDrawModel;
  EngineWrite3D = Write3D, Write3D = FilteredWrite3D;
  EngineDrawText2D = DrawText2D, DrawText2D = FilteredDrawText2D;
  EngineDrawTexture2D = DrawTexture2D, DrawTexture2D = Overlay<EngineDrawTexture2D>;
  EngineDrawTexture2DSimple = DrawTexture2D_Simple, DrawTexture2D_Simple = Overlay<EngineDrawTexture2DSimple>;
  EngineDrawRectangle2D = DrawRectangle2D, DrawRectangle2D = Overlay<EngineDrawRectangle2D>;
  EngineDrawLine2D = DrawLine2D, DrawLine2D = Overlay<EngineDrawLine2D>;
  EngineDrawCircle2D = DrawCircle2D, DrawCircle2D = Overlay<EngineDrawCircle2D>;
  EngineDrawCircle2DFill = DrawCircle2D_Fill, DrawCircle2D_Fill = Overlay<EngineDrawCircle2DFill>;
  EngineDrawPolygon2D = DrawPolygon2D, DrawPolygon2D = Overlay<EngineDrawPolygon2D>;
  for (TLocoModel& m : LocoModels)
    if (m.Type == Cfg.LocomotiveType && m.Hooks.DrawCab != nullptr) {
      ModelDrawCab = m.Hooks.DrawCab;
      m.Hooks.DrawCab = CabHook;
    }
}

// ---- The timed frames -------------------------------------------------------------------------

// A stretch of frames drawing Parts; the first one warms up and is not counted. A counted stretch
// (Count) also counts the fragments the rasterizer shades and those that pass the depth test
// (GL queries, which change the shaders a little: the timed whole frame is not counted).
struct TStretch {
  uint32_t Parts;
  double Seconds;
  bool Count = false;
};

// SAMPLE_VIEW_FRAMES=N: every row draws N frames to warm up and N counted ones whatever the time
// (a start view without its parts), for counting instructions under callgrind, where a frame takes
// seconds: a start view's count with N=12 less its count with N=2, over 20, is a frame's.
int FramesEach() {
  static const int each = [] {
    const char* frames = std::getenv("SAMPLE_VIEW_FRAMES");
    return frames != nullptr ? std::clamp(std::atoi(frames), 0, 100000) : 0;
  }();
  return each;
}

struct TTiming {
  std::vector<TStretch> Stretches;
  bool Moving = false;  // the train held at 60 km/h
  size_t Index = 0;
  Clock::time_point From;
  double CpuFrom = 0, RasterFrom = 0;
  std::vector<int64_t> Frames;
  std::vector<double> Seconds, CpuSeconds, RasterSeconds;
  std::vector<uint64_t> Shaded, Passed;  // fragments over a counted stretch's frames
  std::vector<int64_t> CountedFrames;     // its frames counted whole
} Timing;

// ---- Fragments counted ------------------------------------------------------------------------
// The fragments llvmpipe shades (its fragment shader's invocations as it counts them, before the
// depth test; 0 where the driver has no such query) and those that pass it (an occlusion query), from one frame's
// draw procedure to the next: the held draws, the near layer and the 2D all fall within.
constexpr int64_t UncountedFrames = 4, LeastCountedFrames = UncountedFrames + 8;

struct TFragmentCount {
  bool Usable = false, Running = false;
  GLuint Queries[2] = {};
  size_t Stretch = 0;  // the running count's
} Fragments;

void StartFragmentCount(size_t Stretch) {
  if (!Fragments.Usable) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr || std::string_view(extensions).find("GL_ARB_pipeline_statistics_query") == std::string_view::npos)
      return;
    glGenQueries(2, Fragments.Queries);
    Fragments.Usable = true;
  }
  glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, Fragments.Queries[0]);
  glBeginQuery(GL_SAMPLES_PASSED, Fragments.Queries[1]);
  Fragments.Running = true;
  Fragments.Stretch = Stretch;
}

// Ends the last frame's count (waiting for the rasterizer) and adds it to its stretch's.
void EndFragmentCount() {
  if (!Fragments.Running) return;
  glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 shaded = 0, passed = 0;
  glGetQueryObjectui64v(Fragments.Queries[0], GL_QUERY_RESULT, &shaded);
  glGetQueryObjectui64v(Fragments.Queries[1], GL_QUERY_RESULT, &passed);
  Timing.Shaded[Fragments.Stretch] += shaded;
  Timing.Passed[Fragments.Stretch] += passed;
  ++Timing.CountedFrames[Fragments.Stretch];
  Fragments.Running = false;
}

// CPU time of the whole process, the rasterizer's threads included: on a loaded machine it spreads
// far less than the frame rate.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of llvmpipe's rasterizer threads (named llvmpipe-N), where the frame's pixels are shaded.
double RasterCpuSeconds() {
  double sum = 0;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (!name.starts_with("llvmpipe")) continue;
    std::string stat;
    std::getline(std::ifstream(task.path() / "stat"), stat);
    // The fields after the name's closing bracket: utime and stime are the 12th and 13th.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
      if (i == 12) utime = std::stod(field);
      if (i == 13) stime = std::stod(field);
    }
    sum += (utime + stime) / tick;
  }
  return sum;
}

constexpr double WarmUpSeconds = 1.0;

void InitAndFilter() {
  InitProc();
  NoteCabModels();
  InstallFilters();
}

void TimedDraw() {
  if (Timing.Frames.empty()) {  // the first frame, after the init procedure
    Timing.Frames.assign(Timing.Stretches.size(), 0);
    Timing.Seconds.assign(Timing.Stretches.size(), 0.0);
    Timing.CpuSeconds.assign(Timing.Stretches.size(), 0.0);
    Timing.RasterSeconds.assign(Timing.Stretches.size(), 0.0);
    Timing.Shaded.assign(Timing.Stretches.size(), 0);
    Timing.Passed.assign(Timing.Stretches.size(), 0);
    Timing.CountedFrames.assign(Timing.Stretches.size(), 0);
    Timing.From = Clock::now();
    Timing.CpuFrom = ProcessCpuSeconds();
    Timing.RasterFrom = RasterCpuSeconds();
    NoteWorldModels();
    NoteSectionBodyInCab();
  }
  const TStretch& s = Timing.Stretches[Timing.Index];
  // The frame before this one is whole by now: its count ends, and this one's begins. A stretch's
  // first frames draw the near layer anew for the parts it shows, and are not counted.
  EndFragmentCount();
  if (s.Count && Timing.Frames[Timing.Index] >= UncountedFrames) StartFragmentCount(Timing.Index);
  PartsShown = s.Parts;
  if (Timing.Moving) Sim.ConsoleSpeed = 60;  // as the console's "speed 60", held
  DrawProc();
  ++Timing.Frames[Timing.Index];
  const double seconds = std::chrono::duration<double>(Clock::now() - Timing.From).count();
  // A counted stretch counts a few frames however slowly they come.
  const bool more = FramesEach() > 0 ? Timing.Frames[Timing.Index] < FramesEach()
                                     : seconds < s.Seconds || (s.Count && Timing.Frames[Timing.Index] < LeastCountedFrames);
  if (more) return;
  Timing.Seconds[Timing.Index] = seconds;
  Timing.CpuSeconds[Timing.Index] = ProcessCpuSeconds() - Timing.CpuFrom;
  Timing.RasterSeconds[Timing.Index] = RasterCpuSeconds() - Timing.RasterFrom;
  Timing.From = Clock::now();
  Timing.CpuFrom = ProcessCpuSeconds();
  Timing.RasterFrom = RasterCpuSeconds();
  if (++Timing.Index == Timing.Stretches.size()) QuitEngine();
}

double Fps(size_t Stretch) {
  return Timing.Seconds[Stretch] > 0 ? static_cast<double>(Timing.Frames[Stretch]) / Timing.Seconds[Stretch] : 0.0;
}

// Milliseconds of CPU a frame.
double CpuMs(size_t Stretch, const std::vector<double>& Seconds = Timing.CpuSeconds) {
  return Timing.Frames[Stretch] > 0 ? 1000 * Seconds[Stretch] / static_cast<double>(Timing.Frames[Stretch]) : 0.0;
}
double RasterMs(size_t Stretch) { return CpuMs(Stretch, Timing.RasterSeconds); }

std::filesystem::path Folder;

// One engine run over the sample world with the model Type.
bool RunEngine(int16_t Type) {
  std::ofstream(Folder / "Settings.ini", std::ios::app) << "LocomotiveType=" << Type << "\r\n";
  if (!ReadSettings() || !LoadEngineFile(REAL_ENGINE)) return false;
  SetViewAngle(57.0);
  SetCutingPlanes(0.1, 1500.0);
  SetGameProcessInterval(25);
  RegProcedure(0, TimedDraw);
  RegProcedure(1, ProcessProc);
  RegProcedure(2, InitAndFilter);
  RegProcedure(3, FreeProc);
  SetEngineInitParametrs(Cfg.ScreenWidth, Cfg.ScreenHeight, 16, 60, 0, 0, 0, 1);
  StartEngine();
  return Timing.Index == Timing.Stretches.size();
}

// Fragments a screen pixel in a counted stretch's frames: shaded, and passing the depth test.
double ScreenPixels() { return static_cast<double>(Cfg.ScreenWidth) * Cfg.ScreenHeight; }
double ShadedPerPixel(size_t Stretch) {
  const int64_t frames = Timing.CountedFrames[Stretch];
  return frames > 0 ? static_cast<double>(Timing.Shaded[Stretch]) / static_cast<double>(frames) / ScreenPixels() : 0.0;
}
double PassedPerPixel(size_t Stretch) {
  const int64_t frames = Timing.CountedFrames[Stretch];
  return frames > 0 ? static_cast<double>(Timing.Passed[Stretch]) / static_cast<double>(frames) / ScreenPixels() : 0.0;
}

constexpr double CountedSeconds = 0.5;

// The start view: warm-up, the whole frame, the empty frame, each part alone; then, counted, the
// whole frame, each part alone and the frame without each part (what a part shades in the frame
// is the whole frame's count less that).
void StartView(benchmark::State& State, int16_t Type) {
  Timing = {};
  Timing.Stretches = {{AllParts, WarmUpSeconds}, {AllParts, 3.0}};
  const bool parts = FramesEach() == 0;
  if (parts) Timing.Stretches.push_back({0, 1.5});
  for (uint32_t p = 0; parts && p < PartCount; ++p) Timing.Stretches.push_back({1u << p, 1.5});
  const size_t counted = Timing.Stretches.size();
  if (parts) Timing.Stretches.push_back({AllParts, CountedSeconds, true});
  for (uint32_t p = 0; parts && p < PartCount; ++p) Timing.Stretches.push_back({1u << p, CountedSeconds, true});
  for (uint32_t p = 0; parts && p < PartCount; ++p) Timing.Stretches.push_back({AllParts & ~(1u << p), CountedSeconds, true});
  for (auto _ : State) {
    if (!RunEngine(Type)) return State.SkipWithError("the engine did not run");
    State.SetIterationTime(Timing.Seconds[1]);
  }
  const double whole = Fps(1);
  State.counters["fps"] = whole;
  State.counters["cpu_ms"] = CpuMs(1);
  State.counters["raster_ms"] = RasterMs(1);
  if (!parts) {
    std::printf("%s start view: %d frames, %.2f ms of CPU each, %.2f of them shading\n", FindLocoModel(Type)->Name,
                FramesEach(), CpuMs(1), RasterMs(1));
    return;
  }
  State.counters["shaded_px"] = ShadedPerPixel(counted);
  State.counters["passed_px"] = PassedPerPixel(counted);
  const double empty = Fps(2);
  State.counters["empty_fps"] = empty;
  std::printf("%s start view: %.1f fps (%.2f ms, %.2f ms of CPU, %.2f of them shading); empty frame %.1f fps (%.2f ms, %.0f %%)\n"
              "  fragments a screen pixel: %.2f shaded, %.2f passing the depth test\n",
              FindLocoModel(Type)->Name, whole, 1000 / whole, CpuMs(1), RasterMs(1), empty, 1000 / empty, 100 * whole / empty,
              ShadedPerPixel(counted), PassedPerPixel(counted));
  for (uint32_t p = 0; p < PartCount; ++p) {
    const double alone = Fps(3 + p), cost = 1 / alone - 1 / empty;
    State.counters[PartNames[p]] = 100 * cost * whole;  // per cent of the whole frame
    const size_t aloneCounted = counted + 1 + p, without = counted + 1 + PartCount + p;
    std::printf("  %-12s alone %6.1f fps, costs %6.2f ms, %5.1f %% of the frame; shaded a screen pixel: alone %.2f"
                " (%.2f passing), in the frame %.2f (%.2f passing)\n",
                PartNames[p], alone, 1000 * cost, 100 * cost * whole, ShadedPerPixel(aloneCounted),
                PassedPerPixel(aloneCounted), ShadedPerPixel(counted) - ShadedPerPixel(without),
                PassedPerPixel(counted) - PassedPerPixel(without));
  }
}

// The ChS4 at 60 km/h from the start, 10 s, beside its start view's figure.
void MovingRun(benchmark::State& State) {
  Timing = {};
  Timing.Moving = true;
  Timing.Stretches = {{AllParts, WarmUpSeconds}, {AllParts, 10.0}};
  if (FramesEach() == 0) Timing.Stretches.push_back({AllParts, 2.0, true});
  for (auto _ : State) {
    if (!RunEngine(LocoChs4)) return State.SkipWithError("the engine did not run");
    State.SetIterationTime(Timing.Seconds[1]);
  }
  State.counters["fps"] = Fps(1);
  State.counters["cpu_ms"] = CpuMs(1);
  State.counters["raster_ms"] = RasterMs(1);
  State.counters["metres"] = static_cast<double>(Train.Distance);  // shows that it ran
  const size_t counted = Timing.Stretches.size() - 1;
  if (FramesEach() == 0) {
    State.counters["shaded_px"] = ShadedPerPixel(counted);
    State.counters["passed_px"] = PassedPerPixel(counted);
  }
  std::printf("ChS4 at 60 km/h for 10 s: %.1f fps (%.2f ms, %.2f ms of CPU, %.2f of them shading), %.0f m run;"
              " fragments a screen pixel then: %.2f shaded, %.2f passing the depth test\n",
              Fps(1), 1000 / Fps(1), CpuMs(1), RasterMs(1), static_cast<double>(Train.Distance),
              ShadedPerPixel(counted), PassedPerPixel(counted));
}

struct TRow {
  const char* Name;
  int16_t Type;
};
constexpr TRow StartViews[] = {{"Chs4", LocoChs4}, {"Chs4kvr", LocoChs4kvr}, {"M62", LocoM62},
                               {"Chs8", LocoChs8},  {"Vl82", LocoVl82},       {"Vl80t", LocoVl80t}};

}  // namespace

int main(int argc, char** argv) {
  bool filtered = false;
  for (int i = 1; i < argc; ++i) filtered = filtered || std::string_view(argv[i]).starts_with("--benchmark_filter");
  if (!filtered) {
    // One process per row.
    std::string rest;
    for (int i = 1; i < argc; ++i) rest += std::string(" '") + argv[i] + "'";
    int failed = 0;
    std::vector<std::string> rows;
    for (const TRow& r : StartViews) rows.push_back(std::string("SampleStartView/") + r.Name + "/");
    rows.push_back("SampleMovingRun");
    for (const std::string& row : rows)
      failed |= std::system((std::string("'") + argv[0] + "' --benchmark_filter=" + row + rest).c_str());
    return failed != 0 ? 1 : 0;
  }
  for (const TRow& r : StartViews)
    benchmark::RegisterBenchmark((std::string("SampleStartView/") + r.Name).c_str(),
                                 [Type = r.Type](benchmark::State& S) { StartView(S, Type); })
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("SampleMovingRun", MovingRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("TESSAROTH_UNCAPPED", "1", 1);  // count frames, not display refreshes
  Folder = std::filesystem::temp_directory_path() / ("sample_view_bench_" + std::to_string(getpid()));
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Folder.string() + " > /dev/null";
  if (std::system(command.c_str()) != 0) return 1;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder);
  SetDataRoot(".");
  InstallLocoHooks();  // as the program main does
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(Folder);
  benchmark::Shutdown();
}
