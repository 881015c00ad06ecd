// Stage A of the simulation thread (`StepPerSecond`), one run at a time, each step checked by the
// values it must leave: the cars' brake mass, the trouble countdown, the cars' reservoir leak, the
// contact-wire voltage, the wheel-slip rule, the pantographs at speed and the random network fault.
#include "app/stages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "base/run_values.h"
#include "core/cab_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/sim_state.h"
#include "tests/core/physics_fixture.h"
#include "tests/core/random_replay.h"

namespace {

class StageA : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    ResetSimState();
    ResetFaultTables();
    Cfg.LocomotiveType = 0;  // no model: its hook does nothing
    RunValues.ClockHour = 12;
    // One segment under the head, of the catenary type stage A last saw.
    World.Track1.Append() = TTrackSegment{};
    Train.TrackPos = 1;
  }
  void TearDown() override {
    ResetSimState();
    ResetFaultTables();
    PhysicsTest::TearDown();
  }
};

TEST_F(StageA, CarBrakeMassIsAThirdWhileEvent32IsOn) {
  // 10 cars of 55 t: WagonsMass 550; BrakePressureOn100 = 33.
  const struct {
    int8_t Event32;
    double Mass;
  } cases[] = {
      {0, 181.5},      // 33 x 550 / 100
      {1, 60.5},       // 33 x 550 / 300
      {2, 181.5},      // only state 1 counts
  };
  Sim.WagonsMass = 550;
  Cfg.BrakePressureOn100 = 33;
  for (const auto& c : cases) {
    InstructorEventState(EventLowBrakePressure) = c.Event32;
    StepPerSecond();
    EXPECT_DOUBLE_EQ(Sim.WagonBrakeMass, c.Mass) << int(c.Event32);
  }
}

TEST_F(StageA, NightFromTenInTheEveningToFiveInTheMorning) {
  const struct {
    int32_t Hour, Night;
  } cases[] = {{21, 0}, {22, 1}, {24, 1}, {0, 1}, {5, 1}, {6, 0}};
  for (const auto& c : cases) {
    RunValues.ClockHour = c.Hour;
    StepPerSecond();
    EXPECT_EQ(World.Night, c.Night) << c.Hour;
  }
}

TEST_F(StageA, TroubleDelaysCountDownAndResetOnClickFaultsReArm) {
  // Indicators: element 35 twice and 37, 39 once with ResetOnClick; 36 without it.
  for (int32_t id : {35, 35, 36, 37, 39}) AddIndicator(id, 1, 0, 0, id == 36 ? 0 : 1, 0, 0, 1.0f);
  const struct {
    int32_t Id;
    int16_t Before, After;
  } cases[] = {
      // Acting, with two resettable indicators: drawn twice from seed 0, Random(3600) gives
      // (1 x 3600) div 2^32 = 0, then (134775814 x 3600) div 2^32 = 112; 112 counts down to 111.
      {35, 0, 111},
      {36, 0, 0},    // acting, not resettable: stays acting
      {37, 5, 4},    // waiting: one second less, nothing drawn
      {38, -2, -2},  // acting, no indicator
      // Third draw: seed 134775814 x 134775813 + 1 = 3698175007 (mod 2^32),
      // (3698175007 x 3600) div 2^32 = 3099; then 3098.
      {39, -1, 3098},
      {40, 1, 0},  // acts from now on
  };
  for (const auto& c : cases) AddTrouble(c.Id, tkBreak, c.Before);
  SetRandSeed(0);
  StepPerSecond();
  const std::vector<TTrouble> after = Faults.Troubles.Snapshot();
  ASSERT_EQ(after.size(), std::size(cases));
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].Delay, cases[i].After) << cases[i].Id;
}

TEST_F(StageA, AFaultAddedWithDelayFiveActsAfterFiveRuns) {
  AddTrouble(35, tkBreak, 5);
  for (int run = 1; run <= 5; ++run) {
    EXPECT_GT(Faults.Troubles.Snapshot()[0].Delay, 0) << "before run " << run;
    StepPerSecond();
  }
  EXPECT_EQ(Faults.Troubles.Snapshot()[0].Delay, 0);
}

TEST_F(StageA, TheCarsAuxiliaryReservoirLeaksWhileReleasing) {
  const struct {
    int32_t Mode;
    float Before, After;
  } cases[] = {
      {2, 5.0f, 4.99f},    // 5.0 - 0.6 / 60
      {1, 5.0f, 5.0f},     // full release: no leak
      {5, 5.0f, 5.0f},     // braking: no leak
      {2, 0.004f, 0.0f},   // never below empty
      {2, 0.0f, 0.0f},
  };
  Cfg.TMdensity = 0.6f;
  for (const auto& c : cases) {
    TAirDistributor& cars = Air.TrainAirDistributor;
    cars.Mode = c.Mode;
    cars.AuxReservoir.Pressure = c.Before;
    StepPerSecond();
    EXPECT_FLOAT_EQ(cars.AuxReservoir.Pressure, c.After) << c.Mode << " " << c.Before;
  }
}

TEST_F(StageA, ContactVoltageIsSetOnlyWhenTheCatenaryTypeChanges) {
  const struct {
    uint8_t Type;          // catenary type of the head's segment
    double VoltageBefore;  // what the instructor left
    double Voltage;
  } steps[] = {
      {1, 0.0, 29.0},   // AC
      {1, 25.0, 25.0},  // same type: the instructor's change stays
      {3, 25.0, 3.0},   // into DC
      {25, 3.0, 29.0},  // AC again
      {7, 29.0, 29.0},  // an unknown type changes nothing but is remembered
      {3, 29.0, 3.0},
  };
  for (const auto& s : steps) {
    World.Track1[1].CatenaryType = s.Type;
    World.Track1[1].Coordinate = 4242;
    World.ContactVoltage = s.VoltageBefore;
    StepPerSecond();
    EXPECT_DOUBLE_EQ(World.ContactVoltage, s.Voltage) << int(s.Type);
    EXPECT_EQ(Sim.LastCatenaryType, s.Type);
    EXPECT_EQ(Sim.CurrentCoordinate, 4242.0);
  }
}

TEST_F(StageA, AWheelsetSlipsAboveItsNumberPlusTheAdhesionLimitAndRecoversBelowAFifth) {
  // One section of 100 t, adhesion 0.3, four wheelsets: L = 0.3 x 100 x 1 x 10 / 4 = 75 kN.
  // Wheelset n slips when n + 75 < |motor force| - brake force; it rolls again below 75 / 5 = 15.
  Sim.LocoMassPerSection = 100;
  Cfg.Adhesion = 0.3;
  Gear.Sections.Append({});
  for (int i = 0; i < 4; ++i) Gear.Wheelsets.Append({});
  const struct {
    int32_t Wheelset;
    float Motor, Brake;
    uint8_t Before;
    int32_t WagonSkid;
    uint8_t MotorsReady;
    uint8_t After;
  } cases[] = {
      {1, 76.5f, 0.0f, 0, 0, 1, 2},    // 76.5 > 1 + 75
      {1, -76.5f, 0.0f, 0, 0, 1, 2},   // the force's size counts, braking electrically too
      {1, 76.0f, 0.0f, 0, 0, 1, 0},    // 76 is not above 76
      {4, 78.5f, 0.0f, 0, 0, 1, 0},    // wheelset 4 needs more than 79
      {4, 80.0f, 0.5f, 0, 0, 1, 2},    // 79.5 > 79
      {2, 90.0f, 20.0f, 2, 0, 1, 2},   // 70: between 15 and 77, stays slipping
      {2, 14.9f, 0.0f, 2, 0, 1, 0},    // below 15: rolls again
      {2, 14.9f, 0.0f, 2, 1, 1, 2},    // not while the cars skid
      {2, 14.9f, 0.0f, 2, 2, 1, 0},    // only WagonSkid 1 holds it
      {1, 90.0f, 0.0f, 0, 0, 0, 0},    // not while the traction step runs
  };
  for (const auto& c : cases) {
    for (TWheelset& w : Gear.Wheelsets) w = TWheelset{};
    TWheelset& w = Gear.Wheelsets[c.Wheelset];
    w.MotorForce = c.Motor;
    w.BrakeForce = c.Brake;
    w.SlipState = c.Before;
    Traction.WagonSkid = c.WagonSkid;
    Stages.MotorsReady.store(c.MotorsReady);
    StepPerSecond();
    EXPECT_EQ(w.SlipState, c.After) << "wheelset " << c.Wheelset << ", " << c.Motor << " - " << c.Brake;
  }
}

TEST_F(StageA, ARisingPantographBreaksAbove75Kmh) {
  // Broken when the pantograph is below 0.2 while its target is more than 0.3 above it.
  const struct {
    double Speed, Position, Target, After;
  } cases[] = {
      {76.0, 0.1, 1.0, -1.0},
      {75.0, 0.1, 1.0, 1.0},   // not above 75 km/h
      {76.0, 0.1, 0.4, 0.4},   // 0.4 is not more than 0.3 above 0.1
      {76.0, 0.2, 1.0, 1.0},   // 0.2 is not below 0.2
      {76.0, 1.0, 1.0, 1.0},   // up
      {76.0, 0.1, 0.0, 0.0},   // going down
  };
  Gear.Sections.Append({});
  Gear.Sections.Append({});
  for (const auto& c : cases) {
    Train.SpeedKmh = c.Speed;
    for (TSection& s : Gear.Sections) {
      s.Pantograph1Position = s.Pantograph2Position = c.Position;
      s.Pantograph1Target = s.Pantograph2Target = c.Target;
    }
    // Section 2's second pantograph stays down, so each pantograph is judged by its own values.
    Gear.Sections[2].Pantograph2Target = 0.0;
    StepPerSecond();
    SCOPED_TRACE(testing::Message() << c.Speed << " km/h, " << c.Position << " -> " << c.Target);
    EXPECT_EQ(Gear.Sections[1].Pantograph1Target, c.After);
    EXPECT_EQ(Gear.Sections[1].Pantograph2Target, c.After);
    EXPECT_EQ(Gear.Sections[2].Pantograph1Target, c.After);
    EXPECT_EQ(Gear.Sections[2].Pantograph2Target, 0.0);
  }
}

TEST_F(StageA, TheRandomNetworkFaultComesOnADrawOf13AndNeverPicksTheLastOfSeveral) {
  const struct {
    uint8_t MultiPlayer;
    int32_t Candidates;
    int32_t Draw4000;  // what Random(4000) gives
    int32_t Added;     // troubles added
  } cases[] = {
      {1, 3, 13, 1},
      {1, 1, 13, 1},  // the only candidate is drawn
      {1, 0, 13, 0},  // nothing to draw from
      {1, 3, 12, 0},
      {0, 3, 13, 0},  // offline: never
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.MultiPlayer) << " " << c.Candidates << " " << c.Draw4000);
    ResetFaultTables();
    RunValues.MultiPlayer = c.MultiPlayer;
    for (int32_t i = 1; i <= c.Candidates; ++i) AddFaultCandidate(100 + i, static_cast<uint8_t>(i % 4));
    const uint32_t seed = SeedBeforeDraw(4000, c.Draw4000);
    SetRandSeed(seed);
    StepPerSecond();
    const std::vector<TTrouble> added = Faults.Troubles.Snapshot();
    ASSERT_EQ(static_cast<int32_t>(added.size()), c.Added);
    if (c.Added == 0) continue;
    // The draws after the 13: the candidate, Random(count - 1) + 1, then the delay, Random(2000).
    TGeneratorReplay replay{seed};
    ASSERT_EQ(replay.Next(4000), 13);
    const int32_t candidate = replay.Next(c.Candidates - 1) + 1;
    const int32_t delay = replay.Next(2000);
    EXPECT_LE(candidate, c.Candidates == 1 ? 1 : c.Candidates - 1);
    EXPECT_EQ(added[0].Id, 100 + candidate);
    EXPECT_EQ(added[0].Kind, candidate % 4);
    EXPECT_EQ(added[0].Delay, delay);
  }
}

}  // namespace
