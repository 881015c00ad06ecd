#include "core/traction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/run_values.h"
#include "physics_fixture.h"

namespace {

class TractionTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    World.ContactVoltage = 29.0;
    Cfg.WheelRatio = 1.0;
  }
};
using TractionTables = TractionTest;

TEST_F(TractionTables, AcForceByTapAndSpeed) {
  const double k = 29.0 / 25.0;
  const struct {
    float Position, Kmh, FieldStep;
    double Force;
  } cases[] = {
      {32, 0, 0, 600 * k},
      {31, 10, 0, (520 + 540) / 2.0 * k},              // mean of the columns 30 and 32
      {31, 12.5, 0, ((530 + 510) / 2.0) * k},           // between the rows 10 and 15
      {1, 0, 0, 70 / 3.0 * k},                          // a third of the position-2 column
      {0.85f, 0, 0, 70 / 3.0 * k},                      // rounds with the 0.1 bias to 1
      {2, 155, 0, 6 * k},                               // last rows 150 and 160
      {2, 160, 0, 0},                                   // off the table
      {32, -20, 0, 500 * k},                            // either direction
      {33, 0, 0, 0},
      {-0.2f, 0, 0, 0},
      {32, 0, 1, 600 * k * 1.3},
      {32, 0, 9, 600 * k * 1.85},  // a field step past the table reads its last factor
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(TractionForceAc(c.Position, c.Kmh / 3.6f, c.FieldStep), c.Force, 1e-3)
        << c.Position << " at " << c.Kmh;
  }
}

TEST_F(TractionTables, Vl80tForceByRunningPositionAndSpeed) {
  const double k = 29.0 / 25.0;
  const struct {
    float Position, Kmh;
    double Force;
  } cases[] = {
      {5, 0, 570 * k},
      {7, 0, (570 + 330 * 2 / 4.0) * k},
      {33, 0, 990 * k},
      {2.5f, 10, (10 + 105 * 2.5 / 5) * k},  // below 5 the left column is the speed heading
      {3, 30, 10 * k},                      // below 5 above 20 km/h: 10 at both rows
      {3, 22, 10 * k},
      {0, 0, 0},
      {34, 0, 0},
      {5, 120, 0},
      {29, 117.5, (25 + (10 - 25) * 0.75) * k},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(TractionForceVl80t(c.Position, c.Kmh, 0), c.Force, 1e-3)
        << c.Position << " at " << c.Kmh;
  }
}

TEST_F(TractionTables, Vl82AndM62Characteristics) {
  EXPECT_NEAR(TractionForceVl82(1, 0, 0, 0), 1400, 1e-3);
  EXPECT_NEAR(TractionForceVl82(2, 3.0f, 21.5f / 3.6f, 2), 1.4 * (1700 + 0.5 * -100) / 4, 1e-2);
  EXPECT_EQ(TractionForceVl82(3, 0, 0, 0), 0);
  EXPECT_EQ(TractionForceVl82(1, 0, 110 / 3.6f, 0), 0);
  EXPECT_NEAR(TractionForceM62(15, 0), 357 / 6.0, 1e-4);
  EXPECT_NEAR(TractionForceM62(15, 60), 74.5 / 6.0, 1e-4);
  EXPECT_NEAR(TractionForceM62(7.5f, 5), 327.5 / 6.0 / 2, 1e-4);
  EXPECT_EQ(TractionForceM62(15, 140), 0);
  EXPECT_EQ(TractionForceM62(15, -1), 0);
}

TEST_F(TractionTables, CurrentsVoltagesAndFieldWeakening) {
  EXPECT_NEAR(MotorCurrentFromForce(17.5f), 200, 1e-4);
  EXPECT_NEAR(MotorCurrentFromForce(696), 400 + 661 * 900 / 172.0, 1e-2);
  EXPECT_NEAR(Vl82MotorCurrent(1, -100, 20), 100 * 1.35 * 2.08, 1e-3);
  EXPECT_NEAR(Vl82MotorCurrent(2, 100, 48), 100 * 1.35 * 2, 1e-3);
  EXPECT_EQ(FieldWeakeningFactor(0, 10, 30), 1.0f);
  EXPECT_EQ(FieldWeakeningFactor(2, 40, 30), 1.0f);
  EXPECT_NEAR(FieldWeakeningFactor(2, 18, 30), 0.6, 1e-6);
  EXPECT_NEAR(BogieMotorVoltage(25, 32, 500), 960 - 100, 1e-3);
  EXPECT_EQ(BogieMotorVoltage(25, 0, 500), 0);
}

// One wheelset on one bogie of one section, its motor element live.
class Wheelset : public TractionTest {
 protected:
  void SetUp() override {
    TractionTest::SetUp();
    AddCircuitElement(2001, 2001, 5, 1, 0, 0, 0, 0).Potential = 1;
    AddCircuitElement(3001, 3001, 0, 0, 0, 0, 0, 0);  // overload relay
    AddCircuitElement(3101, 3101, 0, 0, 0, 0, 0, 0);  // voltage relay
    AddAirVolume(51, 19.0f, 0.0f);
    TSection& s = AddSection(2, 0, 0, 0, 5'760'000, 0, 0);
    s.TapPosition = 32;
    s.LineVoltage = 25.0;
    AddBogie(0, 0, 1, 1, "", 1.0f, 700, 3101);
    AddWheelset(0, 0, MotorType202, 1000, 2001, 3001, 51, 1, "", 1.0);
    Cfg.LocomotiveType = 523;
  }
  static TWheelset& W() { return Gear.Wheelsets[1]; }
};

TEST_F(Wheelset, ChS4AtTap32AtStandstill) {
  StepTractionMotors();
  EXPECT_NEAR(W().MotorForce, 600 * 29.0 / 25 / 6, 1e-3);  // 116 kN
  // 400 + (696 - 35) x 900 / 172 = 3858.7209 A
  EXPECT_NEAR(W().MotorCurrent, 3858.7209, 1e-2);
  EXPECT_NEAR(Train.TractionForce, 116, 1e-3);
  EXPECT_EQ(ElementById(3001).Closed, 1);  // 3859 A > 1000 A
  const TBogie& b = Gear.Bogies[1];
  EXPECT_NEAR(b.Current, 3858.7209, 1e-2);  // the bogie's one wheelset
  // 32 x 30 x 25 / 25 - 3858.7209 / ((32 - 32) / 10 + 5) = 960 - 771.7442 = 188.2558 V
  EXPECT_NEAR(b.MotorVoltage, 188.2558, 1e-2);
  EXPECT_EQ(ElementById(3101).Closed, 0);  // 188 V is below the relay's 700 V
  // 3858.7209 x 188.2558 / (1e6 x 40 x 2) = 0.00908033 per step
  EXPECT_NEAR(Gear.Sections[1].Energy, 0.00908033, 1e-7);

  // Motor dead, reversed, or the ChS8's motors off: no force.
  ElementById(2001).Potential = 0;
  StepTractionMotors();
  EXPECT_EQ(W().MotorForce, 0);
  EXPECT_EQ(ElementById(3001).Closed, 0);
}

TEST_F(Wheelset, AirAndHandBrakeForceAndShoeHeat) {
  const struct {
    float Cylinder;
    bool Hand;
    float Kmh;
    double Force;
  } cases[] = {
      {0.15f, false, 36, 0},
      {0.16f, false, 36, 136 * (0.16 / 4) * 12 * 2.7 / 280},
      {0.0f, true, 36, 5.0},
      {4.0f, false, 0, 12 * 2.7},
  };
  AddHandBrake(-1, 1, 0, 0, 1.0f, 1);
  for (const auto& c : cases) {
    VolumeById(51).Pressure = c.Cylinder;
    Gear.HandBrakes[1].Applied = c.Hand;
    Train.Velocity = c.Kmh / 3.6;
    StepTractionMotors();
    EXPECT_NEAR(W().BrakeForce, c.Force, 1e-4) << c.Cylinder << " at " << c.Kmh;
  }
  W().BrakeHeat = 100.0f;
  FireState.AlarmCount = 0;
  VolumeById(51).Pressure = 4.0f;
  Train.Velocity = 20;
  StepTractionMotors();
  EXPECT_FLOAT_EQ(W().BrakeHeat, 100.025f);  // heats while at most 100
  EXPECT_EQ(FireState.AlarmCount, 1);
  StepTractionMotors();
  EXPECT_FLOAT_EQ(W().BrakeHeat, 100.025f);
}

TEST_F(Wheelset, OtherMotorTypesAndTheElectricBrake) {
  Train.Velocity = 0;
  W().MotorType = MotorType880;
  Gear.Sections[1].TapPosition = 6;  // running position 5
  Gear.Bogies[1].Direction = 2;      // forward, first field-weakening step
  ElementById(2001).ReturnState = rsLoad;
  StepTractionMotors();
  EXPECT_NEAR(W().MotorForce, 570 * 29.0 / 25 * 1.3 / 8, 1e-3);
  EXPECT_NEAR(W().MotorCurrent, std::pow(570 * 29.0 / 25 * 1.3, 0.7) * 14.5, 1e-2);

  W().MotorType = MotorType1462;
  W().MotorElement = 1;  // the M62's traction factor
  Gear.Bogies[1].Direction = 1;
  Gear.Sections[1].TapPosition = 15;
  StepTractionMotors();
  EXPECT_NEAR(W().MotorForce, 357 / 6.0, 1e-3);

  W().MotorType = MotorType207;
  W().MotorElement = 2001;
  Gear.Sections[1].TapPosition = 32;
  Gear.Bogies[1].MotorsOff = 1;
  Gear.Bogies[1].BrakeExcitation = 0.5f;
  Train.SpeedKmh = 60;
  Train.Velocity = 60 / 3.6;
  AddCircuitElement(3591, 3591, 0, 1, 0, 0, 0, 0).Potential = 1;
  StepTractionMotors();
  EXPECT_EQ(W().MotorForce, 0);  // off traction
  EXPECT_NEAR(W().BrakeForce, 4.6 * 60 * 0.5 / 8, 1e-4);
  EXPECT_NEAR(W().MotorCurrent, 1200 * 0.5, 1e-3);  // wheelset 1 shows the excitation current
  ElementById(3591).Potential = 0;  // half the brake lost
  StepTractionMotors();
  EXPECT_NEAR(W().BrakeForce, 4.6 * 60 * 0.5 * 0.6 / 8, 1e-4);
}

TEST_F(Wheelset, SlippingWheelsRaceAndPantographsFollowTheirDrives) {
  W().SlipState = 2;
  W().WheelSpeed = 5.0f;
  StepTractionMotors();
  EXPECT_FLOAT_EQ(W().WheelSpeed, 5.4f);

  AddCircuitElement(4001, 4001, 0, 0, 0, 0, 0, 0);
  AddAirVolume(61, 1.0f, 3.0f);
  TSection& s = Gear.Sections[1];
  s.Pantograph1 = 4001;
  s.Pantograph1Volume = 61;
  s.Pantograph1Position = 0.95;
  StepTractionMotors();
  EXPECT_EQ(s.Pantograph1Target, 1.0);
  EXPECT_EQ(ElementById(4001).Closed, 1);
  s.Pantograph1Target = -1.0;  // burnt: stays down
  StepTractionMotors();
  EXPECT_EQ(s.Pantograph1Target, -1.0);
  ASSERT_EQ(TFakeSoundDevice::GainSets[12], 3);  // the brake shoes' sound, once a step
}

TEST_F(TractionTest, CarBrakeForce) {
  RunValues.WagonsAmount = 10;
  Cfg.Adhesion = 0.25;
  // 40 t braked at 3.8 bar, 60 km/h, cast-iron shoes only: (3.5 / 4) x 40 x 2.7 x 160 / 400.
  EXPECT_NEAR(BrakeForce(40, 3.8, 60, 1.0, 0.0), 37.8, 1e-9);
  EXPECT_FLOAT_EQ(Traction.ShoeHeat, 0.1f);
  // Composite shoes add their share once the shoes are warm.
  Traction.ShoeHeat = 30.0f;
  EXPECT_NEAR(BrakeForce(40, 3.8, 60, 0.5, 0.5),
              18.9 + 3.5 / 4 * 0.5 * 40 * 0.667 * 3.6 * 210 / 270, 1e-9);
  // Standing still: no force, the shoes cool.
  EXPECT_EQ(BrakeForce(40, 3.8, 0, 1.0, 0.0), 0.0);
  EXPECT_FLOAT_EQ(Traction.ShoeHeat, 30.05f);
  // More than the rails carry: the wheels skid and brake a third.
  Traction.ShoeHeat = 0.0f;
  const double skid = BrakeForce(4000, 3.8, 60, 1.0, 0.0);
  EXPECT_EQ(Traction.WagonSkid, 1);
  EXPECT_NEAR(skid, 3780 / 3.0, 1e-6);
  // The instructor's dragging brakes.
  InstructorEventState(EventBrakeWags) = 1;
  EXPECT_NEAR(BrakeForce(40, 0.0, 60, 1.0, 0.0), 160 * 270 / 400.0, 1e-9);
}

TEST_F(TractionTest, AdhesionAndEptCurrent) {
  EXPECT_EQ(CurrentAdhesion(0.25), 0.25);
  InstructorEventState(EventAdhesion) = 1;
  EXPECT_EQ(CurrentAdhesion(0.25), 0.06);
  AddSection(2, 0, 0, 0, 5'760'000, 0, 0);
  AddSection(2, 0, 0, 0, 5'760'000, 0, 0).Sanding = 1;
  EXPECT_EQ(CurrentAdhesion(0.25), 0.6);  // sand wins
  EXPECT_DOUBLE_EQ(EptCurrentTarget(2, 10), 4.0);
}

}  // namespace
