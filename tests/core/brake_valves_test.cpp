#include "core/brake_valves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace {

class BrakeValve : public PhysicsTest {
 protected:
  TAirVolume Pipe = Vol(15, 5.0f);
  TAirVolume Supply = Vol(1000, 9.0f);
  TAirVolume Equalizing = Vol(20, 5.0f);
  int8_t Ept = -1;

  void SetUp() override {
    PhysicsTest::SetUp();
    Cfg.ChargingPressure = 5.0f;
    Cfg.WagonsAmount = 10;
  }
  void Step(uint8_t Position, uint8_t PipeCock = 1, uint8_t SupplyCock = 1) {
    StepBrakeValve395(Position, PipeCock, SupplyCock, Ept, Pipe, Supply, Equalizing);
  }
  // The brake valve's sound mode lives in slot 1's state; -1 until the valve sets it.
  static void ForgetValveSound() { Sounds.SoundState[1] = -1; }
  static int32_t LastValveSound() { return Sounds.SoundState[1]; }
};

TEST_F(BrakeValve, EachPositionCommandsTheEptAndMovesTheAir) {
  const struct {
    uint8_t Position;
    int8_t Ept;
    int Pipe;        // -1 falls, 0 stays, 1 rises over ten steps
    int Equalizing;
  } cases[] = {
      {Valve395Release, 0, 1, 1},      {Valve395Train, 0, 1, 1},  // the pipe is overcharged
      {Valve395Lap, 1, 0, 0},          {Valve395LapNoFeed, 1, 0, 0},
      {Valve395SlowService, 2, -1, -1}, {Valve395Service, 2, -1, -1},
      {Valve395Emergency, 2, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Position));
    Pipe = Vol(15, 5.0f);
    Equalizing = Vol(20, 5.0f);
    Supply = Vol(1000, 9.0f);
    ForgetValveSound();
    for (int i = 0; i < 10; ++i) Step(c.Position);
    EXPECT_EQ(Ept, c.Ept);
    const double dp = Pipe.Pressure - 5.0;
    const double de = Equalizing.Pressure - 5.0;
    EXPECT_EQ(dp > 1e-4 ? 1 : (dp < -1e-4 ? -1 : 0), c.Pipe) << dp;
    EXPECT_EQ(de > 1e-4 ? 1 : (de < -1e-4 ? -1 : 0), c.Equalizing) << de;
    const int32_t mode = c.Position == Valve395SlowService ? 4
                         : c.Position <= Valve395LapNoFeed ? c.Position - 1
                                                           : c.Position;
    EXPECT_EQ(LastValveSound(), mode);
  }
}

TEST_F(BrakeValve, EmergencyVentsThePipeAndTheRelayFollowsTheReservoir) {
  Step(Valve395Emergency);
  TAirVolume pipe = Vol(15, 5.0f);
  TAirVolume er = Vol(20, 5.0f);
  VentVolume(er, 4.0);
  VentVolume(pipe, 5.0);
  // The pipe, vented below the reservoir, is brought back to it by the relay.
  ASSERT_LT(pipe.Pressure, er.Pressure);
  TAirVolume supply = Vol(1000, 9.0f);
  EqualizingRelay = TEqualizingRelay{&pipe, &supply, 1, 0, 0, 0.0};
  StepEqualizingRelay(er.Pressure);
  EXPECT_FLOAT_EQ(Equalizing.Pressure, er.Pressure);
  EXPECT_FLOAT_EQ(Pipe.Pressure, pipe.Pressure);
  // With the pipe cock closed only the reservoir vents.
  Pipe = Vol(15, 5.0f);
  Step(Valve395Emergency, 0);
  EXPECT_EQ(Pipe.Pressure, 5.0f);
}

TEST_F(BrakeValve, TrainPositionAimsAboveALowSupplyByTheReservoirsShortfallAndTheCars) {
  // Supply 4.8 below the charging pressure 5.0, reservoir 4.6 (4.605795 once it has filled
  // through 2.3 this step): the target is 4.8 + (5.0 - 4.605795) + 10 x 0.004 = 5.234205, and
  // the pipe at 5.04 fills through (5.234205 - 5.04) x 10 / 0.5.
  Supply = Vol(100000, 4.8f);
  Equalizing = Vol(20, 4.6f);
  Pipe = Vol(15, 5.04f);
  Step(Valve395Train);
  EXPECT_NEAR(EqualizingRelay.Orifice, 3.8841, 0.0002);
  EXPECT_EQ(EqualizingRelay.FillSound, 1);
}

TEST_F(BrakeValve, RelaySoundsAndTheOverchargeFault) {
  Pipe = Vol(15, 4.0f);
  Sounds.SoundState[16] = -1;  // set by the step, or left at -1
  Step(Valve395LapNoFeed);  // the pipe fills toward the reservoir through 10
  EXPECT_EQ(Sounds.SoundState[15], 1);  // filling on
  EXPECT_FLOAT_EQ(TFakeSoundDevice::Gain[15], (10.0 - 1.0) / 30.0);
  EXPECT_EQ(Sounds.SoundState[16], 0);  // venting off

  Equalizing = Vol(20, 5.0f);
  InstructorEventState(EventKranOverPressure) = 1;
  Step(Valve395LapNoFeed);
  EXPECT_GT(Equalizing.Pressure, 5.0f);  // fed from the supply in any position
}

TEST(AirDistributorModes, FollowTheBrakePipeAgainstTheReferenceChamber) {
  const struct {
    float Pipe, Reference;
    int32_t Mode;
  } cases[] = {{5.2f, 4.0f, 1}, {4.5f, 4.0f, 2}, {3.93f, 4.0f, 3}, {3.5f, 4.0f, 5},
               {2.5f, 4.0f, 6}, {3.97f, 4.0f, 0}, {4.0f, 4.0f, 0}};
  for (const auto& c : cases) {
    TAirDistributor ad;
    ad.BrakePipe = Vol(15, c.Pipe);
    ad.ReferenceChamber = Vol(1, c.Reference);
    ad.AuxReservoir = Vol(57, 0);
    ad.ValveChamber = Vol(0.5, 0);
    ad.WorkingChamber = Vol(1.5, 0);
    ad.BrakeCylinder = Vol(19, 0);
    StepAirDistributor(0, 0, ad);
    EXPECT_EQ(ad.Mode, c.Mode) << c.Pipe << " against " << c.Reference;
  }
}

TEST_F(BrakeValve, TheEptBrakeFillsTheCylinderThroughTheWorkingChamber) {
  TAirDistributor ad;
  ad.BrakePipe = Vol(15, 5.0f);
  ad.ReferenceChamber = Vol(1, 5.0f);
  ad.AuxReservoir = Vol(57, 5.0f);
  ad.ValveChamber = Vol(0.5, 5.0f);
  ad.WorkingChamber = Vol(1.5, 0);
  ad.BrakeCylinder = Vol(19, 0);
  for (int i = 0; i < 30; ++i) StepAirDistributor(1, 2, ad);
  EXPECT_EQ(ad.EptMode, 3);
  EXPECT_GT(ad.WorkingChamber.Pressure, 1.0f);
  EXPECT_GT(ad.BrakeCylinder.Pressure, 1.0f);
  EXPECT_EQ(CircuitState.BrakeWaveRate, 1.0f);
  for (int i = 0; i < 300; ++i) StepAirDistributor(1, 1, ad);  // lap: the cylinder settles
  EXPECT_EQ(ad.RelayState == 2 || ad.RelayState == 1, true);
  EXPECT_LT(std::fabs(ad.WorkingChamber.Pressure - ad.BrakeCylinder.Pressure), 0.1);
  StepAirDistributor(0, 2, ad);  // without supply the EPT releases
  EXPECT_EQ(ad.EptMode, 1);
  EXPECT_EQ(CircuitState.BrakeWaveRate, 0.5f);
}

class SafetyDevice : public PhysicsTest {
 protected:
  TAirVolume Pipe = Vol(15, 5.0f);
  TAirVolume Reservoir = Vol(1000, 9.0f);
  TShared<int16_t> Alarm = 0, Latch = 0, Lamp = 0;
  uint8_t Code = 3;
  float Speed = 40.0f;
  uint8_t Neutral = 0;

  // Variant 1, n steps with the given keys held; returns the steps until the hold was first lost
  // (0 when it held).
  int Run1(int n, uint8_t KeyZ = 0, uint8_t KeyM = 0, uint8_t Vent = 1, uint8_t Recovery = 0) {
    int lost = 0;
    for (int i = 1; i <= n; ++i) {
      StepSafetyDevice(1, 1, Code, Speed, Neutral, KeyZ, KeyM, Alarm, Latch, Lamp, Pipe, Reservoir,
                       Vent, Recovery);
      if (!lost && Safety.EpkHold == 0) lost = i;
    }
    return lost;
  }
  // Settled on the code at standstill in neutral, then running.
  void Start() {
    Speed = 0.0f;
    Neutral = 1;
    Run1(70);  // the first code settles in 6 s
    Neutral = 0;
    Speed = 40.0f;
    Run1(1, 1);  // acknowledge: the timer starts
  }
  int StepsToAlarm(int Limit) {
    for (int i = 1; i <= Limit; ++i) {
      Run1(1);
      if (Alarm == 1) return i;
    }
    return 0;
  }
};

TEST_F(SafetyDevice, VigilancePeriodsByCode) {
  const struct {
    uint8_t Code;
    float Speed;
    int Alarm;  // steps after an acknowledgement (itself a counted step), 0 none within 2000
  } cases[] = {{3, 40.0f, 0}, {3, 15.0f, 901}, {2, 40.0f, 400}, {1, 40.0f, 200}, {0, 10.0f, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Code));
    ResetBrakeValveState();
    Code = c.Code;
    Start();
    Speed = c.Speed;
    EXPECT_EQ(StepsToAlarm(2000), c.Alarm);
  }
}

TEST_F(SafetyDevice, AfterTheAlarmEightSecondsToAcknowledgeAndOneLateAcknowledgement) {
  Code = 2;
  Start();
  ASSERT_EQ(StepsToAlarm(500), 400);
  EXPECT_EQ(Run1(80), 79);  // the hold is lost 80 steps after the alarm, the alarm's own included
  Run1(1, 1);               // late: accepted once, sets the latch
  EXPECT_EQ(Safety.EpkHold, 1);
  EXPECT_EQ(Latch, 1);
  EXPECT_EQ(Alarm, 0);
  ASSERT_GT(StepsToAlarm(500), 0);
  Run1(80);
  Run1(1, 1);  // a second late one is not
  EXPECT_EQ(Safety.EpkHold, 0);
}

TEST_F(SafetyDevice, ACodeIsAcceptedAfterFiveSecondsAndTheHoldDropsJustBefore) {
  Start();
  ASSERT_EQ(Safety.AcceptedCode, 3);
  Code = 1;
  EXPECT_EQ(Run1(40, 1), 0);  // 4 s of a new code, acknowledged all the way: nothing happens
  Code = 3;
  Run1(1, 1);
  EXPECT_EQ(Safety.AcceptedCode, 3);
  EXPECT_EQ(Safety.CodeChangeTimer, 5.0);
  Code = 1;
  int accepted = 0;
  int dropped = 0;
  int16_t lampBefore = -1;
  for (int i = 1; i <= 60 && !accepted; ++i) {
    const int16_t lamp = Lamp;
    Run1(1);
    if (!dropped && Safety.EpkHold == 0) dropped = i;
    if (Safety.AcceptedCode == 1) {
      accepted = i;
      lampBefore = lamp;
    }
  }
  EXPECT_NEAR(accepted, 51, 1);
  EXPECT_NEAR(accepted - dropped, 5, 1);
  EXPECT_EQ(lampBefore, 0);  // the lamp goes dark in the last second of settling
  EXPECT_EQ(Lamp, 3);
}

TEST_F(SafetyDevice, LampsByCodeAndTheKeyAndPower) {
  // Red at code 0 after red-yellow; white when code 0 follows a better code.
  const struct {
    uint8_t Code;
    int16_t Lamp;
  } cases[] = {{3, 5}, {2, 4}, {1, 3}, {0, 2}, {3, 5}, {0, 1}};
  for (const auto& c : cases) {
    Code = c.Code;
    Speed = 0.0f;
    Neutral = 1;
    Run1(70);
    EXPECT_EQ(Lamp, c.Lamp) << int(c.Code);
  }
  StepSafetyDevice(1, 0, 3, 0, 1, 0, 0, Alarm, Latch, Lamp, Pipe, Reservoir, 1, 0);
  EXPECT_EQ(Lamp, 0);
  EXPECT_EQ(Safety.EpkHold, 0);
  StepSafetyDevice(0, 1, 3, 0, 1, 0, 0, Alarm, Latch, Lamp, Pipe, Reservoir, 1, 0);
  EXPECT_EQ(Safety.VigilanceCountdown, 80);
  EXPECT_EQ(Safety.EpkHold, 0);
}

TEST_F(SafetyDevice, TheEpkWhistlesWhileItsChamberDrainsThenVentsThePipe) {
  const struct {
    uint8_t Recovery;
    int Steps;  // whistle steps before the pipe is vented
  } cases[] = {{0, 37}, {1, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Recovery));
    ResetBrakeValveState();
    Pipe = Vol(15, 5.0f);
    TShared<uint8_t> hold = 0;
    int whistle = 0;
    int firstVent = 0;
    for (int i = 1; i <= 100 && !firstVent; ++i) {
      int32_t& mode = Sounds.SoundState[3];  // the safety device's sound mode
      mode = -1;
      StepEpkValve(1, hold, Pipe, Reservoir, c.Recovery, 1);
      ASSERT_NE(mode, -1);
      if (mode == 1) ++whistle;
      if (mode == 2) {
        firstVent = i;
        EXPECT_NEAR(TFakeSoundDevice::Gain[14], Pipe.Pressure / 5.0, 1e-6);  // the venting
      }
    }
    EXPECT_NEAR(whistle, c.Steps, 1);
    EXPECT_LT(Pipe.Pressure, 5.0f);
  }
  // The pipe is vented only down to 2.0, and only with the vent cock open.
  Pipe = Vol(15, 2.0f);
  TShared<uint8_t> hold = 0;
  StepEpkValve(1, hold, Pipe, Reservoir, 0, 1);
  EXPECT_EQ(Pipe.Pressure, 2.0f);
  Pipe = Vol(15, 5.0f);
  StepEpkValve(1, hold, Pipe, Reservoir, 0, 0);
  EXPECT_EQ(Pipe.Pressure, 5.0f);
  // The instructor's "epk" drops the hold.
  hold = 1;
  Safety.EpkChamberPressure = 8.0;
  InstructorEventState(EventEpk) = 1;
  StepEpkValve(1, hold, Pipe, Reservoir, 0, 1);
  EXPECT_EQ(hold, 0);
}

TEST_F(SafetyDevice, VariantTwoDropsTheHoldWhenRollingAwayAtControllerZero) {
  TCock vent;
  vent.Position = 1;
  TCock recovery;
  auto step = [&](float speed, uint8_t controller, uint8_t keyM) {
    StepSafetyDevice2(1, 1, 3, speed, controller, 0, keyM, Alarm, Latch, Lamp, Pipe, Reservoir,
                      vent, recovery);
  };
  step(0.0f, 0, 1);  // the driver takes the hold
  for (int i = 0; i < 70; ++i) step(0.0f, 0, 0);  // standing while the code settles
  ASSERT_EQ(Safety.EpkHold, 1);
  ASSERT_EQ(Latch, 0);  // standing at controller zero: the roll-away watch is armed
  step(0.0f, 0, 1);     // M before moving off
  step(10.0f, 0, 0);
  EXPECT_EQ(Latch, 2);
  EXPECT_EQ(Safety.EpkHold, 1);
  step(0.0f, 0, 0);   // a stop re-arms the watch
  step(10.0f, 0, 0);  // rolling off without M
  EXPECT_EQ(Latch, 1);
  EXPECT_EQ(Safety.EpkHold, 0);
  step(10.0f, 3, 0);  // taking power restores the hold
  EXPECT_EQ(Safety.EpkHold, 1);
  EXPECT_EQ(Latch, 2);
}

TEST_F(SafetyDevice, VariantTwoChecksVigilanceOnlyOnRestrictiveCodesWhileMoving) {
  TCock vent;
  vent.Position = 1;
  TCock recovery;
  auto stepsToAlarm = [&](uint8_t code, float speed) {
    ResetBrakeValveState();
    Alarm = Latch = Lamp = 0;
    for (int i = 0; i < 70; ++i) {
      StepSafetyDevice2(1, 1, code, 0, 1, 0, 0, Alarm, Latch, Lamp, Pipe, Reservoir, vent, recovery);
    }
    StepSafetyDevice2(1, 1, code, speed, 1, 1, 0, Alarm, Latch, Lamp, Pipe, Reservoir, vent, recovery);
    for (int i = 1; i <= 1000; ++i) {
      StepSafetyDevice2(1, 1, code, speed, 1, 0, 0, Alarm, Latch, Lamp, Pipe, Reservoir, vent,
                        recovery);
      if (Alarm == 1) return i;
    }
    return 0;
  };
  EXPECT_EQ(stepsToAlarm(3, 60.0f), 0);
  EXPECT_EQ(stepsToAlarm(1, 60.0f), 200);
  EXPECT_EQ(stepsToAlarm(1, 3.0f), 0);
  EXPECT_EQ(stepsToAlarm(2, 40.0f), 0);
  EXPECT_EQ(stepsToAlarm(2, 60.0f), 200);  // a yellow lamp above 50 km/h is checked too
}

}  // namespace
