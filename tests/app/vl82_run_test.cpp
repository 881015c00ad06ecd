// A whole run of the VL82 on the sample world: it loads with every file its load names present,
// so the load-error list and errors.log stay empty, and its records stand for the run. Then the
// VL82 driven from cold, headless in lockstep, by its driver (tests/drivers/vl82_driver.h): ready
// to run, pantographs up, the latched apparatus closed, notched past the group-switch changeover
// on AC, notched down, braked with the driver's brake valve to a stop.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "headless_fixture.h"
#include "locos/vl82/vl82_state.h"
#include "run_fixture.h"
#include "tests/drivers/vl82_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
TEST_F(WholeRun, SampleWorldStartsTheVl82WithoutLoadErrors) {
  // The no-op engine loads TGA pictures too, as handle 1.
  LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = 1;
    return 1;
  };
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=882\r\n";  // the last line wins
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  ASSERT_EQ(Cfg.LocomotiveType, 882);
  InitProc();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Res.CabModels.Count(), 15);
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Gear.Wheelsets.Count(), 8);
  EXPECT_EQ(Cab.WalkPages.Count(), 13);
  EXPECT_EQ(Cab.Indicators.Count(), 45);
  FreeProc();
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}
#endif

#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)
// What the run looked like as it went.
struct TVl82Seen {
  double PantographsUp = 0.0;
  bool Latch41 = false, Latch811 = false;
  int64_t FirstSeriesTick = -1, FirstParallelTick = -1;
  float TapAtSeries = -1.0f, LowestTapInSeries = 100.0f;
  float TopMotorCurrent = 0.0f;
  // The locomotive's brake cylinders and the cars' when the driver's brake valve came to service,
  // and the most they held after.
  float CylindersAtService = -1.0f, TopCylindersAfter = 0.0f;
  float CarCylindersAtService = -1.0f, TopCarCylindersAfter = 0.0f;
};

constexpr int32_t LocomotiveCylinders = 17;  // the air volume of the eight wheelsets' cylinders

TEST_F(HeadlessRun, Vl82DriverRunsFromColdPastTheChangeoverAndBrakesToAStop) {
  StartOnSample(882, slVl82);  // the fixed seed is the fixture's, 20261215
  const auto zeroRecord = [] {
    const TCircuitElement& e = Circuit.Elements[0];
    return std::vector<int64_t>{e.Id,     e.Closed,   e.Potential, e.ReturnState, e.LoadWeight,
                                e.Parent, e.CloseCoil, e.OpenCoil, e.ControlId};
  };
  drivers::TDriver d;
  d.Vigilance('Z', drivers::Vl82VigilancePeriod);
  drivers::Vl82ReadyToRun(d);
  drivers::Vl82NotchUpTo(d, 28);
  d.Wait(40 * 40);  // run
  drivers::Vl82BrakeToAStop(d);

  static TVl82Seen seen;
  seen = TVl82Seen{};
  static std::vector<int64_t> zeroBefore;
  zeroBefore.clear();
  AfterTick = [zeroRecord, &d](int64_t Tick) {
    // The zero element record, the return node, as the load left it.
    if (Tick == 1) zeroBefore = zeroRecord();
    const TSection& section = Gear.Sections[1];
    seen.PantographsUp = std::max<double>(
        seen.PantographsUp, std::min<double>(section.Pantograph1Position, Gear.Sections[2].Pantograph1Position));
    if (Vl82.Latches[2] == 1) seen.Latch41 = true;  // 41: set by 4201
    if (Vl82.Latches[0] == 1) seen.Latch811 = true;
    if (section.ConnectionMode == 1 && seen.FirstSeriesTick < 0) {
      seen.FirstSeriesTick = Tick;
      seen.TapAtSeries = section.TapPosition;
    }
    if (section.ConnectionMode == 1) seen.LowestTapInSeries = std::min<float>(seen.LowestTapInSeries, section.TapPosition);
    if (section.ConnectionMode == 2 && seen.FirstParallelTick < 0) seen.FirstParallelTick = Tick;
    seen.TopMotorCurrent = std::max<float>(seen.TopMotorCurrent, Gear.Wheelsets[1].MotorCurrent);
    const int64_t service = d.MarkTick("service");
    if (service > 0 && Tick >= service) {
      const float cylinders = VolumeById(LocomotiveCylinders).Pressure;
      const float cars = Air.TrainAirDistributor.BrakeCylinder.Pressure;
      if (seen.CylindersAtService < 0.0f) {
        seen.CylindersAtService = cylinders;
        seen.CarCylindersAtService = cars;
      }
      seen.TopCylindersAfter = std::max(seen.TopCylindersAfter, cylinders);
      seen.TopCarCylindersAfter = std::max(seen.TopCarCylindersAfter, cars);
    }
  };
  DriveEngine(d, 40 * 60 * 10);
  ExpectDrivenThrough(d);

  EXPECT_GT(seen.PantographsUp, 0.9);
  EXPECT_TRUE(seen.Latch41);
  EXPECT_TRUE(seen.Latch811);
  ASSERT_GT(seen.FirstSeriesTick, 0);
  EXPECT_GT(seen.FirstParallelTick, seen.FirstSeriesTick);
  EXPECT_LT(seen.LowestTapInSeries, seen.TapAtSeries);
  EXPECT_GT(seen.TopMotorCurrent, 100.0f);
  EXPECT_GT(seen.TopCylindersAfter, seen.CylindersAtService + 0.5f);
  EXPECT_GT(seen.TopCarCylindersAfter, seen.CarCylindersAtService + 0.5f);
  ExpectStripRoseAndFell(Root, 50);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
  ASSERT_FALSE(zeroBefore.empty());
  EXPECT_EQ(zeroRecord(), zeroBefore);
}
#endif

}  // namespace
}  // namespace run_test
