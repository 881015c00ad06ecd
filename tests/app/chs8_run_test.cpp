// A whole run of the ChS8 on the sample world: every file it loads is there, so the load leaves no
// load error, and its records stand as the load registers them. Then the ChS8 driven from cold to
// a run and a stop by its driver.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "base/load_errors.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "headless_fixture.h"
#include "locos/chs8/chs8_state.h"
#include "run_fixture.h"
#include "tests/drivers/chs8_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
class Chs8Run : public WholeRun {};

TEST_F(Chs8Run, SampleWorldStartsTheChs8WithoutLoadErrors) {
  // The no-op engine loads TGA pictures too, as handle 1.
  LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = 1;
    return 1;
  };
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=812\r\n";  // the last line wins
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  ASSERT_EQ(Cfg.LocomotiveType, 812);
  InitProc();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Res.CabModels.Count(), 25);
  EXPECT_EQ(Res.CabTextures.Count(), 19);
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Cab.WalkPages.Count(), 26);
  EXPECT_EQ(Cab.Terminals.Count(), 491);
  FreeProc();
}
#endif

#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)
// What the run looked like as it went.
struct TChs8Seen {
  bool MainSwitchesClosed = false, ReversersSet = false;
  double PantographsUp = 0.0;
  float TopTap[3] = {};
  bool TapsApartAtRest = false;
  float TopMotorCurrent = 0.0f;
  // The sections' brake cylinders when the driver's brake valve came to service, and the most
  // they held after; the brake pipe's least after.
  float CylindersAtService = -1.0f, TopCylindersAfter = 0.0f;
  float PipeAtService = -1.0f, LowestPipeAfter = 10.0f;
};

// The ChS8 driven from cold, headless in lockstep, by its driver (tests/drivers/chs8_driver.h):
// ready to run, pantographs up, block 850 reset, both main switches on, reverser forward, notched
// up one position at a time to 30 km/h, run, notched down to zero, braked with the driver's brake
// valve to a stop.
TEST_F(HeadlessRun, Chs8DriverRunsFromColdAndBrakesToAStop) {
  StartOnSample(812, slChs8);  // the fixed seed is the fixture's, 20261215
  drivers::TDriver d;
  d.Vigilance('Z', 40 * 10);
  drivers::Chs8ReadyToRun(d);
  drivers::Chs8NotchUpTo(d, 30, 40 * 60);
  d.Wait(40 * 30);  // run
  drivers::Chs8BrakeToAStop(d);

  static TChs8Seen seen;
  seen = TChs8Seen{};
  static std::vector<int64_t> zeroBefore;
  zeroBefore.clear();
  AfterTick = [&d](int64_t Tick) {
    if (Tick == 1) zeroBefore = ZeroElementRecord();
    if (ElementById(60001).Closed == 1 && ElementById(60002).Closed == 1) seen.MainSwitchesClosed = true;
    // The reversers-set wires of both sections.
    if (ElementById(320).Potential == 1 && ElementById(330).Potential == 1) seen.ReversersSet = true;
    seen.PantographsUp = std::max<double>(seen.PantographsUp, std::min<double>(Gear.Sections[1].Pantograph1Position,
                                                                               Gear.Sections[2].Pantograph1Position));
    for (int32_t s = 1; s <= 2; ++s) seen.TopTap[s] = std::max<float>(seen.TopTap[s], Gear.Sections[s].TapPosition);
    // Both drives resting at the same phase stand at the same position.
    if (Chs8DrivePhase[1] == Chs8DrivePhase[2] && (Chs8DrivePhase[1] == 10 || Chs8DrivePhase[1] == 30) &&
        Gear.Sections[1].TapPosition != Gear.Sections[2].TapPosition)
      seen.TapsApartAtRest = true;
    seen.TopMotorCurrent = std::max<float>(seen.TopMotorCurrent, Gear.Wheelsets[1].MotorCurrent);
    const int64_t service = d.MarkTick("service");
    if (service > 0 && Tick >= service) {
      const float cylinders = Gear.Sections[1].AirDistributor.BrakeCylinder.Pressure;
      const float pipe = Gear.Sections[1].AirDistributor.BrakePipe.Pressure;
      if (seen.CylindersAtService < 0.0f) {
        seen.CylindersAtService = cylinders;
        seen.PipeAtService = pipe;
      }
      seen.TopCylindersAfter = std::max(seen.TopCylindersAfter, cylinders);
      seen.LowestPipeAfter = std::min(seen.LowestPipeAfter, pipe);
    }
  };
  DriveEngine(d, 40 * 60 * 10);
  ExpectDrivenThrough(d);

  EXPECT_GT(seen.PantographsUp, 0.9);
  EXPECT_TRUE(seen.MainSwitchesClosed);
  EXPECT_TRUE(seen.ReversersSet);
  EXPECT_GT(seen.TopTap[1], 5.0f);
  EXPECT_EQ(seen.TopTap[1], seen.TopTap[2]);
  EXPECT_FALSE(seen.TapsApartAtRest);
  EXPECT_GT(seen.TopMotorCurrent, 100.0f);
  EXPECT_LT(seen.LowestPipeAfter, seen.PipeAtService - 0.3f);
  EXPECT_GT(seen.TopCylindersAfter, seen.CylindersAtService + 0.5f);
  ExpectStripRoseAndFell(Root, 25);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
  ASSERT_FALSE(zeroBefore.empty());
  EXPECT_EQ(ZeroElementRecord(), zeroBefore);
}
#endif

}  // namespace
}  // namespace run_test
