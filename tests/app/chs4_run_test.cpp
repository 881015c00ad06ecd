// The ChS4 family driven from cold on the sample world, headless in lockstep, by the family's
// driver (tests/drivers/chs4_driver.h): ready the locomotive, safety device on, pantographs up, tap
// changer to zero, main switch on, reverser forward, notch up and run, notch down, brake to a stop
// with the driver's brake valve, quit. The same run is made for each model of the family.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/pascal.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "headless_fixture.h"
#include "tests/drivers/chs4_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

struct TFamilyRun {
  int32_t LocomotiveType;
  TLocoSlot Slot;
};

class Chs4FamilyRun : public HeadlessRun, public ::testing::WithParamInterface<TFamilyRun> {};

// What the run looked like as it went.
struct TSeen {
  bool BatteryBusAfterPreset = false;
  bool EndCockOpen = false;
  float TapWhenMainSwitchClosed = -1.0f;
  double PantographsUp = 0.0;
  bool MainSwitchClosed = false;
  float TopTapPosition = 0.0f;
  float TopMotorCurrent = 0.0f;
};

TEST_P(Chs4FamilyRun, DriverRunsFromColdNotchesUpRunsAndBrakesToAStop) {
  StartOnSample(GetParam().LocomotiveType, GetParam().Slot);
  drivers::TDriver d;
  d.Vigilance('Z', 40 * 10);
  drivers::Chs4ReadyToRun(d);
  drivers::Chs4NotchUp(d, 240);
  d.Wait(10).Wait(40 * 60);  // run
  drivers::Chs4BrakeToAStop(d);

  static TSeen seen;
  seen = TSeen{};
  AfterTick = [&d](int64_t Tick) {
    const TSection& section = Gear.Sections[1];
    // The bus behind the battery's breaker 8130, once the preset has armed the breakers.
    if (Tick == d.MarkTick("ready to run") + 8) seen.BatteryBusAfterPreset = ElementById(822).Potential == 1;
    if (TrainEndCock().Position == 1) seen.EndCockOpen = true;
    if (ElementById(6).Closed == 1 && !seen.MainSwitchClosed) {
      seen.MainSwitchClosed = true;
      seen.TapWhenMainSwitchClosed = section.TapPosition;
    }
    seen.PantographsUp = std::max<double>(seen.PantographsUp,
                                          std::min<double>(section.Pantograph1Position, section.Pantograph2Position));
    const int64_t notching = d.MarkTick("notching up"), notchingDown = d.MarkTick("notching down");
    if (notching > 0 && Tick >= notching && notchingDown < 0) {
      seen.TopTapPosition = std::max<float>(seen.TopTapPosition, section.TapPosition);
      seen.TopMotorCurrent = std::max<float>(seen.TopMotorCurrent, Gear.Wheelsets[1].MotorCurrent);
    }
  };
  DriveEngine(d, 40 * 60 * 10);
  ExpectDrivenThrough(d);

  EXPECT_TRUE(seen.BatteryBusAfterPreset);
  EXPECT_TRUE(seen.EndCockOpen);  // clicked on the plan
  EXPECT_GT(seen.PantographsUp, 0.9);
  EXPECT_TRUE(seen.MainSwitchClosed);
  EXPECT_EQ(seen.TapWhenMainSwitchClosed, 0.0f);
  EXPECT_GT(seen.TopTapPosition, 1.0f);
  EXPECT_GT(seen.TopMotorCurrent, 100.0f);
  ExpectStripRoseAndFell(Root, 10);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
}

INSTANTIATE_TEST_SUITE_P(Models, Chs4FamilyRun, ::testing::Values(TFamilyRun{523, slChs4}, TFamilyRun{524, slChs4kvr}),
                         [](const auto& Info) { return "Type" + std::to_string(Info.param.LocomotiveType); });

}  // namespace
}  // namespace run_test

#endif
