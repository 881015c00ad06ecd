// A scenario file loaded on a small fixed route, then a few seconds of the scenario step around
// its departure time.
#include "tests/fuzz/fuzz_route.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/world_state.h"
#include "world/instructor_events.h"
#include "world/scenario.h"
#include "world/scenario_traffic.h"
#include "world/traffic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // The fuzzer calls this function repeatedly in one process, so global state is put back first;
  // otherwise a result could depend on earlier inputs.
  ResetWorldState();
  ResetTrainState();
  ResetScenarioState();
  ResetScenarioTrafficState();
  ResetTrafficState();
  ResetRunState();
  ResetFaultTables();
  ResetGearTables();
  ClearLoadErrors();
  RegisterInstructorEvents();
  Cfg = TConfig{};
  ResetRunValues();
  Cfg.Route = 1;
  Cfg.Scenery = 4;
  Cfg.RoutePath = "f";
  Cfg.SceneryName = "s.scn";
  Cfg.LocomotiveType = 523;
  RunValues.WagonsAmount = 10;
  Train.TravelDirection = 1;
  Train.TrackPos = 5;
  Gear.Sections.Append({})->X = 410;
  // A fixed seed makes random draws repeat, so a failing input fails again on replay.
  SetRandSeed(0);
  LoadFuzzRoute();
  // The folder and file name match Cfg.RoutePath and Cfg.SceneryName above; the file must exist
  // before LoadScenario runs.
  WriteFuzzFile("routes/f/scenaries/s.scn", std::string_view(reinterpret_cast<const char*>(Data), Size));
  LoadScenario();
  // The clock moves after each step, so the four steps see departure - 2, - 1, 0 and + 1, with
  // TrackPos 5, 6, 7 and 8.
  Run.TimeOfDay = Scenario.DepartureTime - 2;
  for (int second = 0; second < 4; ++second) {
    StepScenarioTraffic();
    Run.TimeOfDay = Run.TimeOfDay + 1;
    Train.TrackPos = Train.TrackPos + 1;
  }
  return 0;
}
