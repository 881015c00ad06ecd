// Random starts a trainee meets, recovered with the trainee guide's steps: the driver presses keys
// and clicks only, and watches what the cab shows (the gauges, the lamps, the alarm, the breaker
// and cock handles on the plan's pages). Each case is one fixed seed that gives that start.
#ifdef CABSIM_SAMPLE_WORLD_TOOL

#include <gtest/gtest.h>

#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_controls.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "trainee_run.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

using namespace trainee_keys;

class TraineeStart : public TraineeRun {
 protected:
  // The trainee guide's way back for a vented brake pipe: the safety device's key off, five
  // seconds, on again and at once M; its chamber recharges and the brake pipe comes back.
  void RechargeTheSafetyDevice() {
    Press({'N'});
    WaitSeconds(5);
    Press({Shift, 'N'});
    Press({'M'});
    EXPECT_TRUE(WaitFor([] { return Gear.Sections[1].AirDistributor.BrakePipe.Pressure > 4.5f; }, 60));
    EXPECT_EQ(Safety.EpkHold, 1);
  }
};

// The ChS4 family's readying, steps 1 to 5 of the trainee guide, with the wait for the main
// reservoir (none: a quick trainee who moves off as soon as the main switch is on).
class Chs4Start : public TraineeStart {
 protected:
  void Ready(double AirWaitSeconds = 30) {
    WaitSeconds(2);
    Press({'2', '6'});
    Press({Ctrl, Delete});
    Click(500, 300, false);
    Click(1010, 494, true);  // the end cock, its handle drawn upright: closed
    Click(500, 300, false);
    Press({Shift, 'L'});
    Press({Shift, 'N'});
    Press({LeftBracket}, TicksPerSecond);
    Press({Shift, 'I'});
    Press({Shift, 'O'});
    WaitSeconds(5);
    Press({'E'});
    WaitSeconds(10);
    Press({Shift, 'C'});
    Press({Shift, 'R'});
    Press({Shift, 'F'});
    Press({Shift, 'P'});
    Press({Shift, 'P'});
    WaitSeconds(AirWaitSeconds);  // the main reservoir refilled
  }
  void MoveOffTo40() {
    Press({'W'});
    NotchTo40();
  }
  void NotchTo40() {
    for (int hold = 0; hold < 15 && Train.SpeedKmh < 42; ++hold) {
      Press({'Q'}, TicksPerSecond);
      WaitSeconds(6);
    }
    Press({'E'}, TicksPerSecond / 2);
  }
};

// ChS4KVR, seed 3: breaker 15020, the safety device's supply, trips by itself about half a minute
// into the run. The cab-signal lamp goes dark, the brake pipe is vented and the main switch drops;
// the trainee guide's way back (the breaker on its page, the key off and on, Z, the main switch
// again) brings the train back, and it drives to 40 km/h and stops.
TEST_F(Chs4Start, ATrippedSafetyDeviceBreakerIsRecoveredFromThePlan) {
  StartOnSample(524, slChs4kvr, 3);
  Ready();
  ASSERT_TRUE(WaitFor([] { return BreakerById(15020).On == 0; }, 60)) << "the breaker did not trip";
  WaitSeconds(10);
  EXPECT_EQ(CabIndications.AlsnLamp, 0);
  EXPECT_LT(Gear.Sections[1].AirDistributor.BrakePipe.Pressure, 2.5f);

  Press({'E'});
  Click(500, 300, false);  // the plan
  Click(114, 380, true);   // the wall behind cab 1
  ASSERT_EQ(CabControls.CurrentPage, 4);
  Click(769, 178, true);   // breaker 15020, its handle down
  EXPECT_EQ(BreakerById(15020).On, 1);
  Click(500, 300, false);
  Click(500, 300, false);  // the cab
  RechargeTheSafetyDevice();
  Press({Shift, 'P'});  // switch-on
  EXPECT_TRUE(WaitFor([] { return ElementById(6).Closed == 1; }, 10)) << "the main switch did not close";

  MoveOffTo40();
  EXPECT_GE(TopSpeed, 40.0);
  BrakeToAStop();
  FreeProc();
}

// ChS4, seed 1: the fan-operation relay 3710 of this start holds its contact only half a second
// after it drops (one start in twenty), not five. Between tap positions 1 and 2 the relay is fed
// neither through the position-1 contact nor through the fans' air-flow relays, and the air-flow
// relays of the fans that start with the notch close only at the next second's step: a quick
// trainee's first notch drops the main switch without the lamp "850"; the fan-failure lamp lights
// and the train does not move. The trainee guide's way back (E to position 0, the fans' switch one
// up so that the traction-motor fans run before the notch, switch-on, notch again) drives on.
TEST_F(Chs4Start, AShortFanRelayDelayDropsTheMainSwitchAndTheFansRunningFirstRecoverIt) {
  StartOnSample(523, slChs4, 1);
  Ready(0);
  ASSERT_TRUE(WaitFor([] { return ElementById(6).Closed == 1; }, 5));
  Press({'W'});
  Press({'Q'}, TicksPerSecond);
  WaitSeconds(3);
  ASSERT_EQ(ElementById(6).Closed, 0) << "the main switch held";
  EXPECT_GT(VolumeById(906).Pressure, 6.9f);  // not the pressure relay
  EXPECT_EQ(ElementById(8890).ReturnState, 0);  // no lamp "850"
  EXPECT_GE(ElementById(4860).ReturnState, 1);  // the fan-failure lamp
  EXPECT_LT(Train.SpeedKmh, 1.0);

  Press({'E'});
  EXPECT_TRUE(WaitFor([] { return Gear.Sections[1].TapPosition == 0.0f; }, 20));
  EXPECT_EQ(ElementById(4860).ReturnState, 0);
  Press({Shift, 'F'});  // the traction-motor fans on
  Press({Shift, 'P'});  // switch-on
  ASSERT_TRUE(WaitFor([] { return ElementById(6).Closed == 1; }, 10)) << "the main switch did not close";
  WaitSeconds(2);
  NotchTo40();
  EXPECT_EQ(ElementById(6).Closed, 1);
  EXPECT_GE(TopSpeed, 40.0);
  BrakeToAStop();
  FreeProc();
}

// A red-yellow cab signal at the start (forced by the instructor's 2+9): W without M vents the brake
// pipe; M right after W, as the trainee guide says, keeps the hold and the train moves off.
TEST_F(Chs4Start, OnRedYellowMRightAfterWKeepsTheBrakePipe) {
  StartOnSample(523, slChs4, 20261215);
  Ready();
  Press({'2', '9'});  // red-yellow
  WaitSeconds(8);     // the code accepted
  ASSERT_EQ(CabIndications.AlsnLamp, 3);
  Press({'W'});
  Press({'M'});
  WaitSeconds(8);
  EXPECT_EQ(Safety.EpkHold, 1);
  EXPECT_GT(Gear.Sections[1].AirDistributor.BrakePipe.Pressure, 4.5f);
  Press({'Q'}, TicksPerSecond);
  EXPECT_TRUE(WaitFor([] { return Train.SpeedKmh > 3; }, 20));
  EXPECT_EQ(Safety.EpkHold, 1);
  FreeProc();
}

// VL80t: Shift+N without Z at once: the safety device drains its chamber and vents the brake pipe,
// and Z alone no longer brings it back, standing or rolling; the trainee guide's way back (the
// controller to 0, N, five seconds, Shift+N and at once M, which rolling at controller 0 needs)
// recharges it.
TEST_F(TraineeStart, Vl80tAVentedBrakePipeIsRecoveredWithTheKeyOffAndOn) {
  StartOnSample(880, slVl80t, 20261215);
  AnswerAlarms = false;
  WaitSeconds(2);
  Press({'2', '6'});
  Press({Ctrl, Delete});
  Click(500, 300, false);  // the plan
  Press({RightArrow}, 3 * TicksPerSecond);
  Click(1894 + Cab.WalkPages[CabControls.CurrentPage].OffsetX, 346, true);  // its handle drawn upright: closed
  EXPECT_EQ(CockById(22).Position, 1);
  Click(500, 300, false);  // the cab
  for (int32_t key : {'U', 'P', 'J', 'I', 'O'}) Press({Shift, key});
  WaitSeconds(5);
  Press({'K'}, 2 * TicksPerSecond);
  Press({Shift, 'T'});
  WaitSeconds(5);
  for (int32_t key : {'C', 'F', 'R', '6', 'Y'}) {
    Press({Shift, key});
    WaitSeconds(2);
  }
  Press({Shift, 'L'});
  Press({Shift, 'N'});  // the alarm sounds; no Z
  Press({LeftBracket}, TicksPerSecond);
  WaitSeconds(30);
  Press({'W'});
  for (int notch = 0; notch < 3; ++notch) {
    Press({'A'}, TicksPerSecond);
    Press({'D'});
    WaitSeconds(4);
  }
  ASSERT_TRUE(WaitFor([] { return Gear.Sections[1].AirDistributor.BrakePipe.Pressure < 2.5f; }, 30))
      << "the brake pipe was not vented";
  Press({'D'}, 4 * TicksPerSecond);
  Press({'Z'});
  WaitSeconds(10);
  EXPECT_LT(Gear.Sections[1].AirDistributor.BrakePipe.Pressure, 2.5f) << "Z alone brought it back";

  EXPECT_GT(Train.SpeedKmh, 5.0);
  RechargeTheSafetyDevice();
  FreeProc();
}

}  // namespace
}  // namespace run_test

#endif
