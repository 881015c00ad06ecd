// CPU cost of one frame of the cab's 2D layer on the headless engine: the test locomotive's machine
// room (every kind of page item, the cursor over a control) with a schematic sheet of 4,600 lines in
// debug mode over it, and the overlays. The bar is 1 ms of CPU per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cab/cab_pages.h"
#include "core/circuit_tables.h"
#include "cab/input.h"
#include "core/model_tables.h"
#include "cab/overlays.h"
#include "engine/paths.h"
#include "cab/scheme_sheets.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "base/tessaroth_header.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "debug_sheet.h"
#include "tests/core/test_locomotive.h"

namespace {

std::filesystem::path Root, Previous;

bool SetUpCab() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cabsim-cab-bench-XXXXXX").string();
  Root = mkdtemp(pattern.data());
  test_loco::WriteTestLocomotivePictures(Root);
  Previous = std::filesystem::current_path();
  std::filesystem::current_path(Root);
  SetDataRoot(".");
  if (!LoadEngineFile(HEADLESS_ENGINE)) return false;
  Cfg.ScreenWidth = 1024;
  Cfg.ScreenHeight = 768;
  RunValues.WagonsAmount = 20;
  ResetModelTables();
  ResetViewState();
  ResetCabControls();
  ResetCabIndications();
  ResetCabInput();  // the cab's own input and overlay state
  ResetOverlayState();
  test_loco::LoadTestLocomotive();
  AddDebugSheetLines();
  CabControls.CurrentPage = 2;
  CabControls.CurrentSheet = 1;
  View.DebugMode = 1;
  return true;
}

void CabPageWithDebugSheet(benchmark::State& State) {
  static const bool ready = SetUpCab();
  if (!ready) {
    State.SkipWithError("the headless engine did not load");
    return;
  }
  for (auto _ : State) {
    Begin2D();
    DrawOverlay();
    DrawCabView();
    DrawSchemeSheet();
    End2D();
  }
}
BENCHMARK(CabPageWithDebugSheet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!Root.empty()) {
    std::filesystem::current_path(Previous);
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }
  return 0;
}
