// The heaviest frame of the program on the real engine: the cab test locomotive's machine room
// with a schematic sheet of 4,600 lines in debug mode over it, the overlays and the cursor, drawn by
// the cab's own page and sheet code; and a real model's sheet the same way, the VL82's sheet 3 (the
// control circuits of section 1) over its cab page, on the sample world's pictures, its wires in
// the colours the solver gives them with the batteries and the desk switched on. Under Xvfb with
// llvmpipe and LP_NUM_THREADS=1 the bar is 60 frames per second for both. Besides the whole frame
// each draws its parts alone (the page, the sheet's picture with its title and label, the sheet's
// lines, the overlays) so their costs can be told apart. Runs in an offscreen window when there is
// no display.
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/paths.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "base/tessaroth_header.h"
#include "cab/cab_pages.h"
#include "cab/input.h"
#include "cab/overlays.h"
#include "cab/scheme_sheets.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "bench/vl82_running.h"
#include "debug_sheet.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_state.h"
#include "tests/core/test_locomotive.h"
#include "tools/sample/media.h"
#include "tools/sample/vl82.h"
#include "tools/sample/vl82_pictures.h"

namespace {

constexpr int Width = 1024, Height = 768;

enum TPart { WholeFrame, PageOnly, SheetPicture, SheetLines, OverlaysOnly };

// What is on the screen: the test locomotive under its debug sheet, or the VL82 under its sheet 3.
enum TScene { NoScene, DebugSheetScene, Vl82SheetScene };
TScene Shown = NoScene;

void ResetScene() {
  ResetModelTables();
  ResetViewState();
  ResetCabControls();
  ResetCabIndications();
  ResetCabInput();
  ResetOverlayState();
  ResetVl82State();
}

// The VL82's control circuits live: both batteries charged, the controls as a running locomotive
// has them, solved until the relays settle.
void ReadyVl82Circuits() {
  for (TSection& s : Gear.Sections) s.BatteryCharge = s.BatteryCapacity;
  for (const auto& [id, p] : Vl82RunningPositions) SwitchById(id).Position = p;
  for (int solve = 0; solve < 20; ++solve) StepCircuits();
}

void Show(TScene Scene) {
  if (Shown == Scene) return;
  ResetScene();
  if (Scene == DebugSheetScene) {
    test_loco::LoadTestLocomotive();
    AddDebugSheetLines();
    CabControls.CurrentPage = 2;
    CabControls.CurrentSheet = 1;
  } else {
    Vl82Load();
    ReadyVl82Circuits();
    CabControls.CurrentPage = 2;
    CabControls.CurrentSheet = 3;
  }
  Res.Font2D = LoadFontFromFile("font.dft");
  Shown = Scene;
}

void DrawPart(TPart Part) {
  glViewport(0, 0, Width, Height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  TSchemePage& sheet = Circuit.SchemePages[CabControls.CurrentSheet];
  const int32_t w = sheet.Width, h = sheet.Height;
  View.DebugMode = Part == SheetPicture ? 0 : 1;
  if (Part == SheetLines) sheet.Width = sheet.Height = 0;  // the picture covers no pixel
  Begin2D();
  if (Part == WholeFrame || Part == OverlaysOnly) DrawOverlay();
  if (Part == WholeFrame || Part == PageOnly) DrawCabView();
  if (Part == WholeFrame || Part == SheetPicture || Part == SheetLines) DrawSchemeSheet();
  End2D();
  sheet.Width = w;
  sheet.Height = h;
}

void DrawFrames(benchmark::State& State, TScene Scene) {
  Show(Scene);
  const auto part = static_cast<TPart>(State.range(0));
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GL_SetSwapInterval(0);  // count frames, not display refreshes
  for (auto _ : State) {
    DrawPart(part);
    SDL_GL_SwapWindow(window);
  }
  glFinish();
  State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
  // The shapes of the sheet shown, and how many of them the solver left fed.
  int32_t lines = 0, live = 0;
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    if (l.Sheet != CabControls.CurrentSheet) continue;
    ++lines;
    live += ElementById(l.ElementId).Potential == 1 ? 1 : 0;
  }
  State.counters["lines"] = lines;
  State.counters["live"] = live;
  const char* names[] = {"whole frame", "page", "sheet picture and texts", "sheet lines", "overlays"};
  State.SetLabel(names[part]);
}

void SheetFrame(benchmark::State& State) { DrawFrames(State, DebugSheetScene); }
void Vl82Sheet3Frame(benchmark::State& State) { DrawFrames(State, Vl82SheetScene); }
BENCHMARK(SheetFrame)->DenseRange(WholeFrame, OverlaysOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(Vl82Sheet3Frame)->DenseRange(WholeFrame, OverlaysOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

bool Ready = false;

// The benchmarks run inside the engine's init procedure, where its window and context exist.
void RunInsideEngine() {
  Show(DebugSheetScene);
  if (Res.Font2D == 0 || Circuit.SchemePages[1].Picture == 0) {
    std::fprintf(stderr, "sheet_frame_bench: the test pictures or the font did not load\n");
  } else {
    Ready = true;
    benchmark::RunSpecifiedBenchmarks();
  }
  QuitEngine();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string pattern = (std::filesystem::temp_directory_path() / "cabsim-sheet-bench-XXXXXX").string();
  const std::filesystem::path root = mkdtemp(pattern.data());
  test_loco::WriteTestLocomotivePictures(root);
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::filesystem::copy_file(font, root / "font.dft");
  // The VL82's pages, sheets and the pictures it borrows, as the sample world has them.
  if (!sample::LoadLabelFont(font)) return 1;
  sample::WriteVl82(root, "001");
  sample::WriteVl82HandBrakePictures(root);
  sample::WriteVl82WheelPicture(root);
  sample::WriteVl82GovernorPictures(root);
  TSettingRec& locNum = Settings.Append();
  locNum.Name = "LocNum";
  locNum.Value = "001";
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root);
  SetDataRoot(".");
  Cfg.ScreenWidth = Width;
  Cfg.ScreenHeight = Height;
  RunValues.WagonsAmount = 20;
  if (!LoadEngineFile(REAL_ENGINE)) return 1;
  RegProcedure(2, RunInsideEngine);
  SetEngineInitParametrs(Width, Height, 16, 60, 0, 0, 0, 1);
  StartEngine();
  std::filesystem::current_path(previous);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  benchmark::Shutdown();
  return Ready ? 0 : 1;
}
