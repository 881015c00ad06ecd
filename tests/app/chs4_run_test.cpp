// The ChS4 family driven from cold on the sample world, headless in lockstep with a key script, as
// a driver does it: ready the locomotive, safety device on, pantographs up, tap changer to zero,
// reverser forward, main switch on, notch up and run, notch down, brake to a stop with the driver's
// brake valve, quit. The same run is made for each model of the family.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/pascal.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "headless_fixture.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

struct TFamilyRun {
  int32_t LocomotiveType;
  TLocoSlot Slot;
};

class Chs4FamilyRun : public HeadlessRun, public ::testing::WithParamInterface<TFamilyRun> {
 protected:
  void StartOnSample() {
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app)
        << "LocomotiveType=" << GetParam().LocomotiveType << "\r\nIsWriteStrip=1\r\n";  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    if (GetSetting("IsWriteStrip").IntValue == 1) ::Run.StripEnabled = 1;
    // The real model, not the fixture's stand-in.
    LocoModels[GetParam().Slot].Hooks = SavedModels[GetParam().Slot].Hooks;
    // The random starts and events from a fixed seed, so the run is the same every time: the
    // script keeps time rather than watching the gauges, and some starts leave the main-switch
    // reservoir below its pressure switch when the script switches on.
    SetRandomizeFixedSeed(true, 20261215);
  }
  void TearDown() override {
    SetRandomizeFixedSeed(false);
    HeadlessRun::TearDown();
  }
};

// What the run looked like as it went.
struct TSeen {
  bool BatteryBusAfterPreset = false;
  float TapWhenMainSwitchClosed = -1.0f;
  double PantographsUp = 0.0;
  bool MainSwitchClosed = false;
  float TopTapPosition = 0.0f;
  float TopMotorCurrent = 0.0f;
};

TEST_P(Chs4FamilyRun, DriverRunsFromColdNotchesUpRunsAndBrakesToAStop) {
  StartOnSample();
  TDriverScript s;
  s.Wait(80).Hold("2 6", 1).Wait(10)           // the instructor opens the signals ahead
      .Hold("Ctrl Delete", 1);                 // ready to run
  const int64_t preset = s.Ticks();
  s.Wait(20)
      .Click(500, 300, "right").Wait(15)       // out of the cab onto the plan
      .Click(1010, 494, "left").Wait(15)       // the train's brake pipe coupled: end cock open
      .Click(500, 300, "right").Wait(15)       // back into the cab
      .Hold("Shift L", 1).Wait(10)             // driver's brake valve cut in
      .Hold("Shift N", 1).Wait(20)             // safety device (EPK) on
      .Hold("LeftBracket", 30).Wait(10)        // locomotive brake valve to the train position
      .Hold("Shift I", 1).Wait(10)             // pantograph 1 up
      .Hold("Shift O", 1).Wait(200)            // pantograph 2 up
      .Hold("E", 1).Wait(400)                  // controller to -2: the tap changer runs down to zero
      .Hold("Shift P", 1).Wait(10)             // main-switch control on
      .Hold("Shift P", 1).Wait(40)             // switch-on; released, it springs back to on
      .Hold("Shift C", 1).Wait(10)             // compressors under their governors
      .Hold("Shift R", 1).Wait(10)
      .Hold("Shift F", 1).Wait(10)             // fans
      .Hold("W", 1).Wait(10)                   // reverser forward
      .Hold("Z", 4).Wait(30);                  // acknowledged before moving off
  const int64_t notching = s.Ticks();
  s.Hold("Q", 240).Wait(10)                    // notching up
      .Wait(40 * 60);                          // run
  const int64_t notchingDown = s.Ticks();
  s.Hold("E", 1).Wait(600)                     // notching down to zero
      .Hold("Quote", 22).Wait(40 * 6)          // driver's brake valve from train to service
      .Hold("Semicolon", 8).Wait(40 * 120);    // back to lap: brake to a stop

  static TSeen seen;
  seen = TSeen{};
  AfterTick = [=](int64_t Tick) {
    const TSection& section = Gear.Sections[1];
    // The bus behind the battery's breaker 8130, once the preset has armed the breakers.
    if (Tick == preset + 8) seen.BatteryBusAfterPreset = ElementById(822).Potential == 1;
    if (ElementById(6).Closed == 1 && !seen.MainSwitchClosed) {
      seen.MainSwitchClosed = true;
      seen.TapWhenMainSwitchClosed = section.TapPosition;
    }
    seen.PantographsUp = std::max<double>(seen.PantographsUp,
                                          std::min<double>(section.Pantograph1Position, section.Pantograph2Position));
    if (Tick >= notching && Tick < notchingDown) {
      seen.TopTapPosition = std::max<float>(seen.TopTapPosition, section.TapPosition);
      seen.TopMotorCurrent = std::max<float>(seen.TopMotorCurrent, Gear.Wheelsets[1].MotorCurrent);
    }
  };
  const int64_t ticks = RunEngine(s.Text(40 * 10), s.Ticks() + 10);
  EXPECT_EQ(ticks, s.Ticks());

  EXPECT_TRUE(seen.BatteryBusAfterPreset);
  EXPECT_GT(seen.PantographsUp, 0.9);
  EXPECT_TRUE(seen.MainSwitchClosed);
  EXPECT_EQ(seen.TapWhenMainSwitchClosed, 0.0f);
  EXPECT_GT(seen.TopTapPosition, 1.0f);
  EXPECT_GT(seen.TopMotorCurrent, 100.0f);
  const std::vector<int> speeds = StripSpeeds(Root);
  ASSERT_FALSE(speeds.empty());
  EXPECT_GT(*std::max_element(speeds.begin(), speeds.end()), 10);
  EXPECT_EQ(speeds.back(), 0);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
}

INSTANTIATE_TEST_SUITE_P(Models, Chs4FamilyRun, ::testing::Values(TFamilyRun{523, slChs4}, TFamilyRun{524, slChs4kvr}),
                         [](const auto& Info) { return "Type" + std::to_string(Info.param.LocomotiveType); });

}  // namespace
}  // namespace run_test

#endif
