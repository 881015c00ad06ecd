// The heaviest frame of the program on the real engine: the cab test locomotive's machine room
// with a schematic sheet of 4,600 lines in debug mode over it, the overlays and the cursor, drawn by
// the cab's own page and sheet code. Under Xvfb with llvmpipe and LP_NUM_THREADS=1 the bar is
// 60 frames per second. Besides the whole frame it draws each part alone (the page, the sheet's
// picture with its title and label, the sheet's lines, the overlays) so their costs can be told
// apart. Runs in an offscreen window when there is no display.
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/paths.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "cab/cab_pages.h"
#include "cab/input.h"
#include "cab/overlays.h"
#include "cab/scheme_sheets.h"
#include "tests/core/test_locomotive.h"
#include "core/circuit_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "core/view_state.h"
#include "debug_sheet.h"

namespace {

constexpr int Width = 1024, Height = 768;

enum TPart { WholeFrame, PageOnly, SheetPicture, SheetLines, OverlaysOnly };

void DrawPart(TPart Part) {
  glViewport(0, 0, Width, Height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  TSchemePage& sheet = Circuit.SchemePages[1];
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

void SheetFrame(benchmark::State& State) {
  const auto part = static_cast<TPart>(State.range(0));
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GL_SetSwapInterval(0);  // count frames, not display refreshes
  for (auto _ : State) {
    DrawPart(part);
    SDL_GL_SwapWindow(window);
  }
  glFinish();
  State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
  const char* names[] = {"whole frame", "page", "sheet picture and texts", "sheet lines", "overlays"};
  State.SetLabel(names[part]);
}
BENCHMARK(SheetFrame)->DenseRange(WholeFrame, OverlaysOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

bool Ready = false;

// The benchmarks run inside the engine's init procedure, where its window and context exist.
void RunInsideEngine() {
  ResetModelTables();
  ResetViewState();
  ResetCabInput();
  ResetOverlayState();
  test_loco::LoadTestLocomotive();
  Res.Font2D = LoadFontFromFile("font.dft");
  AddDebugSheetLines();
  View.CurrentPage = 2;
  View.CurrentSheet = 1;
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
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", root / "font.dft");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root);
  SetDataRoot(".");
  Cfg.ScreenWidth = Width;
  Cfg.ScreenHeight = Height;
  Cfg.WagonsAmount = 20;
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
