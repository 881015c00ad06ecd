#include "core/brake_valves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/run_values.h"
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
    RunValues.WagonsAmount = 10;
  }
  void Step(uint8_t Position, uint8_t PipeCock = 1, uint8_t SupplyCock = 1) {
    StepBrakeValve395(Position, PipeCock, SupplyCock, Ept, Pipe, Supply, Equalizing);
  }
  // The brake valve's sound mode lives in slot 1's state; -1 until the valve sets it.
  static void ForgetValveSound() { Sounds.SoundState[1] = -1; }
  static int32_t LastValveSound() { return Sounds.SoundState[1]; }
};

// One step from the brake pipe (15 l) and the equalizing reservoir (20 l) at 5.0, the supply
// (1000 l) at 9.0, charging pressure 5.0 and 10 cars. r(p) = sqrt(p x 6e-6): r(5) = 0.00547723,
// r(4) = 0.00489898.
TEST_F(BrakeValve, EachPositionOneStep) {
  const struct {
    uint8_t Position;
    uint8_t PipeCock;
    int8_t Ept;
    float Pipe, Equalizing;
    int32_t Sound;  // the valve's sound mode
  } cases[] = {
      // Supply into the pipe through 13: r(4) x 169 = 0.827928, x 20 / 15 -> 5 + 1.103904; into the
      // reservoir through 2.3 from the supply at 8.983441: r(3.983441) x 5.29 = 0.025862, then - 0.0002.
      {Valve395Release, 1, 0, 6.103903f, 5.025662f, 0},
      // Target 5.0 + 10 x 0.004 = 5.04: orifice 0.04 x 10 / 0.5 = 0.8, at least 1:
      // 5 + r(4) x 1 x 20 / 15 = 5.006532; the reservoir loses 0.0002.
      {Valve395Train, 1, 0, 5.006532f, 4.9998f, 1},
      {Valve395Lap, 1, 1, 5.0f, 5.0f, 2},        // pipe and reservoir equal: nothing moves
      {Valve395LapNoFeed, 1, 1, 5.0f, 5.0f, 3},
      // Reservoir through 0.75: 5 - r(5) x 0.5625 = 4.996919; the relay vents the pipe 0.003081
      // over: orifice 0.0329, at least 0.5: 5 - r(5) x 0.25 x 20 / 15 = 4.998174.
      {Valve395SlowService, 1, 2, 4.998174f, 4.996919f, 4},
      // Reservoir through 2.3: 5 - r(5) x 5.29 = 4.971025; the pipe as above.
      {Valve395Service, 1, 2, 4.998174f, 4.971025f, 5},
      // Reservoir through 4: 5 - r(5) x 16 = 4.912364; pipe through 5: 5 - r(5) x 25 x 20 / 15 =
      // 4.817426; the relay refills it toward 4.912364 through 0.094938 x 20 = 1.89876:
      // r(9 - 4.817426) x 1.89876^2 x 20 / 15 = 0.024081 -> 4.841507.
      {Valve395Emergency, 1, 2, 4.841507f, 4.912364f, 6},
      {Valve395Emergency, 0, 2, 5.0f, 4.912364f, 6},  // pipe cock closed: only the reservoir vents
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Position) << " pipe cock " << int(c.PipeCock));
    Pipe = Vol(15, 5.0f);
    Equalizing = Vol(20, 5.0f);
    Supply = Vol(1000, 9.0f);
    Ept = -1;
    ForgetValveSound();
    Step(c.Position, c.PipeCock);
    EXPECT_EQ(Ept, c.Ept);
    EXPECT_NEAR(Pipe.Pressure, c.Pipe, 2e-6);
    EXPECT_NEAR(Equalizing.Pressure, c.Equalizing, 2e-6);
    EXPECT_EQ(LastValveSound(), c.Sound);
  }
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

  // Fed from the supply in any position: 5 + r(4) x 0.25 x 20 / 20 = 5 + 0.00122474.
  Pipe = Vol(15, 5.0f);
  Equalizing = Vol(20, 5.0f);
  Supply = Vol(1000, 9.0f);
  InstructorEventState(EventKranOverPressure) = 1;
  Step(Valve395LapNoFeed);
  EXPECT_NEAR(Equalizing.Pressure, 5.001225f, 2e-6);
}

// A distributor of six volumes: brake pipe, auxiliary reservoir, reference chamber, valve chamber,
// working chamber, brake cylinder.
void SetVolumes(TAirDistributor& AD, TAirVolume Pipe, TAirVolume Reservoir, TAirVolume Reference,
                TAirVolume Valve, TAirVolume Working, TAirVolume Cylinder) {
  AD.BrakePipe = Pipe;
  AD.AuxReservoir = Reservoir;
  AD.ReferenceChamber = Reference;
  AD.ValveChamber = Valve;
  AD.WorkingChamber = Working;
  AD.BrakeCylinder = Cylinder;
}

TEST(AirDistributorModes, FollowTheBrakePipeAgainstTheReferenceChamber) {
  const struct {
    float Pipe, Reference;
    int32_t Mode;
  } cases[] = {{5.2f, 4.0f, 1}, {4.5f, 4.0f, 2}, {3.93f, 4.0f, 3}, {3.5f, 4.0f, 5},
               {2.5f, 4.0f, 6}, {3.97f, 4.0f, 0}, {4.0f, 4.0f, 0}};
  for (const auto& c : cases) {
    TAirDistributor ad;
    SetVolumes(ad, Vol(15, c.Pipe), Vol(57, 0), Vol(1, c.Reference), Vol(0.5, 0), Vol(1.5, 0), Vol(19, 0));
    StepAirDistributor(0, 0, ad);
    EXPECT_EQ(ad.Mode, c.Mode) << c.Pipe << " against " << c.Reference;
  }
}

TEST_F(BrakeValve, TheEptBrakeFillsTheCylinderThroughTheWorkingChamber) {
  TAirDistributor ad;
  SetVolumes(ad, Vol(15, 5.0f), Vol(57, 5.0f), Vol(1, 5.0f), Vol(0.5, 5.0f), Vol(1.5, 0), Vol(19, 0));
  StepAirDistributor(1, 2, ad);
  // Pipe and reference equal: the mode stays 0. The relay is judged before the EPT acts (0 is not
  // above 0: 1). EPT braking: the reservoir fills the working chamber through 1.5:
  // sqrt(5 x 6e-6) x 2.25 = 0.0123238, x 20 / 1.5 = 0.164317; the reservoir loses
  // 0.164317 x 1.5 / 57 = 0.004324.
  EXPECT_EQ(ad.Mode, 0);
  EXPECT_EQ(ad.RelayState, 1);
  EXPECT_EQ(ad.EptMode, 3);
  EXPECT_NEAR(ad.WorkingChamber.Pressure, 0.164317f, 2e-6);
  EXPECT_NEAR(ad.AuxReservoir.Pressure, 4.995676f, 2e-6);
  EXPECT_EQ(ad.BrakeCylinder.Pressure, 0.0f);
  EXPECT_EQ(CircuitState.BrakeWaveRate, 1.0f);
  StepAirDistributor(1, 2, ad);
  // Now the working chamber is above the cylinder: the relay acts and fills the cylinder.
  EXPECT_EQ(ad.RelayState, 2);
  EXPECT_EQ(ad.CylinderState, 3);
  EXPECT_NEAR(ad.BrakeCylinder.Pressure, 0.144014f, 1e-5);
  for (int i = 2; i < 30; ++i) StepAirDistributor(1, 2, ad);
  for (int i = 0; i < 300; ++i) StepAirDistributor(1, 1, ad);  // lap: the chamber holds
  // After 330 steps: the working chamber held at 3.3633, the cylinder settled a little above it
  // (3.3806), so the relay has let go (1) and the cylinder stays.
  EXPECT_EQ(ad.EptMode, 2);
  EXPECT_EQ(ad.RelayState, 1);
  EXPECT_NEAR(ad.WorkingChamber.Pressure, 3.3633f, 1e-3);
  EXPECT_NEAR(ad.BrakeCylinder.Pressure, 3.3806f, 1e-3);
  StepAirDistributor(0, 2, ad);  // without supply the EPT releases: the chamber vents through 1.3
  EXPECT_EQ(ad.EptMode, 1);
  // 3.3633 - sqrt(3.3633 x 6e-6) x 1.69 x 20 / 1.5 = 3.3633 - 0.101224
  EXPECT_NEAR(ad.WorkingChamber.Pressure, 3.2621f, 1e-3);
  EXPECT_EQ(CircuitState.BrakeWaveRate, 0.5f);
}

// Released, the reference chamber fills from the pipe through 1.0 (the reservoir and the valve
// chamber already even with the pipe): sqrt(1.0 x 6e-6) x 1 x 20 / 1 l = 0.0489898 into the
// chamber, 0.0489898 / 15 = 0.003266 out of the pipe; 0.948 apart afterwards: mode 2.
TEST(AirDistributorRelease, TheReferenceChamberFollowsThePipe) {
  TAirDistributor ad;
  SetVolumes(ad, Vol(15, 5.0f), Vol(57, 5.0f), Vol(1, 4.0f), Vol(0.5, 5.0f), Vol(1.5, 0), Vol(19, 0));
  ad.Mode = 1;
  StepAirDistributor(0, 0, ad);
  EXPECT_NEAR(ad.ReferenceChamber.Pressure, 4.0489898f, 2e-6);
  EXPECT_NEAR(ad.BrakePipe.Pressure, 4.996734f, 2e-6);
  EXPECT_EQ(ad.Mode, 2);
}

// The cars' distributor on the brake pipe alone (no EPT), the pipe held by the driver's valve:
// charged in release, a service reduction of 0.5 brakes and then laps with the cylinder held,
// recharging releases, and the next reduction brakes again; a pipe vented to 0 is an emergency.
TEST_F(BrakeValve, PipeReductionBrakesLapsAndReleasesEveryTime) {
  TAirDistributor ad;
  SetVolumes(ad, Vol(10, 5.0f), Vol(78, 0), Vol(1, 0), Vol(0.5, 0), Vol(1.5, 0), Vol(23, 0));
  const auto hold = [&ad](float Pipe, int Steps) {
    for (int i = 0; i < Steps; ++i) {
      ad.BrakePipe.Pressure = Pipe;
      StepAirDistributor(0, 0, ad);
    }
  };
  hold(5.0f, 3000);  // five minutes of charging
  EXPECT_EQ(ad.Mode, 2);
  EXPECT_NEAR(ad.ReferenceChamber.Pressure, 5.0f, 0.002f);
  EXPECT_NEAR(ad.AuxReservoir.Pressure, 5.0f, 0.01f);
  EXPECT_EQ(ad.BrakeCylinder.Pressure, 0.0f);

  for (int application = 1; application <= 3; ++application) {
    SCOPED_TRACE(application);
    const float reservoir = ad.AuxReservoir.Pressure;
    // The pipe 0.5 below the chamber: service brake at once, the auxiliary reservoir filling the
    // cylinder; the chamber flows into the pipe until it is less than 0.1 above it: lap.
    hold(4.5f, 1);
    EXPECT_EQ(ad.Mode, 5);
    hold(4.5f, 100);
    EXPECT_EQ(ad.Mode, 3);
    const float lapped = ad.BrakeCylinder.Pressure;
    EXPECT_GT(lapped, 0.5f);
    EXPECT_LT(lapped, 2.5f);
    // What the cylinder took, the reservoir gave: 78 l x its drop = 23 l x the cylinder, but for
    // the first step, still released, in which the reservoir gave the lower pipe 0.16.
    EXPECT_NEAR(78.0 * (reservoir - ad.AuxReservoir.Pressure), 23.0 * lapped, 0.2);
    hold(4.5f, 300);
    EXPECT_EQ(ad.BrakeCylinder.Pressure, lapped);  // lap holds the cylinder
    // Recharging the pipe releases: the cylinder vents, the chamber follows the pipe up again.
    hold(5.0f, 3000);
    EXPECT_LE(ad.Mode, 2);
    EXPECT_EQ(ad.BrakeCylinder.Pressure, 0.0f);
    EXPECT_NEAR(ad.ReferenceChamber.Pressure, 5.0f, 0.002f);
  }

  // The pipe vented to 0: more than 1.0 below the chamber, emergency; the reservoir fills the
  // cylinder until the two are even: 78 l x 5.0 / (78 + 23) l = 3.861.
  hold(0.0f, 1);
  EXPECT_EQ(ad.Mode, 6);
  hold(0.0f, 100);
  EXPECT_NEAR(ad.BrakeCylinder.Pressure, 3.861f, 0.02f);
}

// A driver's service application lowers the pipe gradually (the equalizing relay), not at once:
// the cars brake and lap with the cylinder held once the pipe stands, at any service rate.
TEST_F(BrakeValve, AGradualReductionBrakesAndLaps) {
  for (const float perStep : {0.005f, 0.01f, 0.02f, 0.05f}) {
    SCOPED_TRACE(perStep);
    TAirDistributor ad;
    SetVolumes(ad, Vol(120, 5.0f), Vol(78, 5.0f), Vol(1, 5.0f), Vol(0.5, 5.0f), Vol(1.5, 0), Vol(23, 0));
    ad.Mode = 2;
    float pipe = 5.0f;
    while (pipe > 4.4f) {  // a reduction of 0.6
      pipe -= perStep;
      ad.BrakePipe.Pressure = pipe;
      StepAirDistributor(0, 0, ad);
    }
    for (int i = 0; i < 300; ++i) {  // lap: the pipe stands
      ad.BrakePipe.Pressure = pipe;
      StepAirDistributor(0, 0, ad);
    }
    EXPECT_EQ(ad.Mode, 3);
    EXPECT_GT(ad.BrakeCylinder.Pressure, 0.5f);
    EXPECT_LT(ad.BrakeCylinder.Pressure, 3.0f);
  }
}

// A slow leak of the pipe (0.3 bar a minute) does not brake: the chamber follows it through its
// choke, never 0.1 above it.
TEST_F(BrakeValve, ASlowLeakDoesNotBrake) {
  TAirDistributor ad;
  SetVolumes(ad, Vol(120, 5.0f), Vol(78, 5.0f), Vol(1, 5.0f), Vol(0.5, 5.0f), Vol(1.5, 0), Vol(23, 0));
  ad.Mode = 2;
  for (float pipe = 5.0f; pipe > 4.4f; pipe -= 0.0005f) {
    ad.BrakePipe.Pressure = pipe;
    StepAirDistributor(0, 0, ad);
    ASSERT_LE(ad.Mode, 2) << pipe;
  }
  EXPECT_EQ(ad.BrakeCylinder.Pressure, 0.0f);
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
  } cases[] = {
      {0, 36},  // 8.0 - 0.18 x 36 = 1.52 still whistles; step 37 takes it to 1.34 and vents
      {1, 59},  // 0.07 back from the reservoir at 9.0 each step: 8.0 - 0.11 x 59 = 1.51
  };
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
        // The pipe through 12: 5.0 - sqrt(5.0 x 6e-6) x 144 x 20 / 15 = 5.0 - 1.051627 = 3.948373;
        // the venting sound's gain is that over 5.
        EXPECT_NEAR(Pipe.Pressure, 3.948373f, 2e-6);
        EXPECT_NEAR(TFakeSoundDevice::Gain[14], 0.789675, 2e-6);
      }
    }
    EXPECT_EQ(whistle, c.Steps);
    EXPECT_EQ(firstVent, c.Steps + 1);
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

// With the key on, the device notes why no Z or M can keep its hold, as the cab's top line names
// it: no supply (a tripped breaker) before a spent chamber; neither with the key off. Both
// variants alike; Z held throughout changes none of it.
TEST_F(SafetyDevice, ItNotesWhyNoAcknowledgementCanHoldIt) {
  const struct {
    uint8_t Key, Power;
    double Chamber;
    uint8_t CannotHold;
  } cases[] = {
      {1, 1, 8.0, 0}, {1, 0, 8.0, 1}, {1, 0, 0.5, 1}, {1, 1, 1.0, 2}, {0, 0, 8.0, 0}, {0, 1, 0.5, 0},
  };
  TCock vent, recovery;
  vent.Position = 1;
  for (const auto& c : cases) {
    for (int variant = 1; variant <= 2; ++variant) {
      SCOPED_TRACE(::testing::Message() << "key " << int(c.Key) << " power " << int(c.Power) << " chamber "
                                        << c.Chamber << " variant " << variant);
      ResetBrakeValveState();
      Safety.EpkChamberPressure = c.Chamber;
      if (variant == 1)
        StepSafetyDevice(c.Key, c.Power, 3, 0.0f, 1, 1, 0, Alarm, Latch, Lamp, Pipe, Reservoir, 1, 0);
      else
        StepSafetyDevice2(c.Key, c.Power, 3, 0.0f, 0, 1, 0, Alarm, Latch, Lamp, Pipe, Reservoir, vent, recovery);
      EXPECT_EQ(Safety.CannotHold, c.CannotHold);
      if (c.CannotHold != 0) EXPECT_EQ(Safety.EpkHold, 0);
    }
  }
}

// Moving off on red-yellow: the reverser out of neutral drops the hold, Z held does not bring it
// back (the cab's line asks for M), M does.
TEST_F(SafetyDevice, OnRedYellowOnlyMAnswersTheMoveOff) {
  Code = 1;  // red-yellow
  Speed = 0.0f;
  Neutral = 1;
  Run1(70);
  ASSERT_EQ(Lamp, 3);
  EXPECT_EQ(Safety.CannotHold, 0);
  Neutral = 0;
  EXPECT_EQ(Run1(5, 1), 1);  // Z held throughout
  EXPECT_EQ(Safety.CannotHold, 3);
  EXPECT_EQ(Run1(1, 0, 1), 0);  // M
  EXPECT_EQ(Safety.CannotHold, 0);
  EXPECT_EQ(Safety.EpkHold, 1);
}
