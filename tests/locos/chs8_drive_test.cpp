// The ChS8's loops closed through the real netlist and solver: the stage hooks run as the
// simulation thread runs them (the per-second step every 41 ticks, a solve with the apparatus and
// pneumatic steps every fourth tick, the per-tick step every tick), the valve volumes of the
// tap-changer drives filling from their supply through the core's valve step. The controls are
// put in their positions directly, as the driver's hands would leave them.
#include <cstdint>
#include <string>

#include "base/run_state.h"
#include "base/settings.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/loco_models.h"
#include "tests/core/random_netlist.h"
#include "tests/locos/chs8_fixture.h"
#include "tests/locos/circuit_oracle.h"

namespace chs8_test {
namespace {

using Chs8StepTest = loco_test::TModelStepTest<TChs8>;

class Chs8Drive : public Chs8StepTest {
 protected:
  void SetUp() override {
    Chs8StepTest::SetUp();
    InstallLocoHooks();
    Cfg.LocomotiveType = 812;
    Load();
    // As the run's start has it: the contact wire appended, the batteries charged, no wire voltage.
    AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
    for (TSection& s : Gear.Sections) s.BatteryCharge = 0.98f * s.BatteryCapacity;
    SetWireUnderTrain(false);
    World.ContactVoltage = 0.0;
    PrepareCircuits();
    ::Run.TicksPerSecond = 40.0;
    // Every breaker on, no indicator forced, every control at 0, air in the drives' supplies.
    for (TBreaker& b : Cab.Breakers) {
      b.On = 1;
      b.Latched = 1;
    }
    for (TIndicator& i : Cab.Indicators) i.UserState = 0;
    for (TSwitch& s : Cab.Switches) s.Position = 0;
    for (int32_t cock : {10041, 10042}) CockById(cock).Position = 1;
    VolumeById(902).Pressure = 8.0f;
    // Standing with the reverser handle forward and the notching switch on: battery switch 8071,
    // handle 34031 at 0, 3681 on, selector 3471 at both sections, the safety device's key on.
    Controls("c8071=1 c34031=0 c3681=1 c3471=1 c1505=1");
  }
  static void Controls(const std::string& SetUp) { ApplyOracleSetUp(SetUp); }
  // N ticks of the simulation thread's stages, the drives' supplies kept full and the brake pipes
  // charged (with the pipe empty, relay 309 of section 2 runs both drives down).
  void Ticks(int32_t N) {
    for (int32_t k = 0; k < N; ++k, ++Tick) {
      VolumeById(9031).Pressure = ControlAir;
      VolumeById(9032).Pressure = ControlAir;
      for (int32_t s = 1; s <= 2; ++s) {
        Gear.Sections[s].AirDistributor.BrakePipe.Pressure = 5.0f;
        VolumeById(3770 + s).Pressure = 5.0f;
        Gear.Sections[s].AirDistributor.BrakeCylinder.Pressure = BrakeCylinders;
        VolumeById(9380 + s).Pressure = BrakeCylinders;
        VolumeById(3640 + s).Pressure = BrakeCylinders;
      }
      if (Bogie1InBrake) {
        VolumeById(71211).Pressure = 0.0f;
        VolumeById(71221).Pressure = 5.0f;
      }
      if (Tick % 41 == 0) LocoStepPerSecond();
      if (Tick % 4 == 0) {
        if (MotorGroupsFromAir) MotorGroupsFromTheirValves();
        StepCircuits();
      }
      LocoStepPerTick();
    }
  }
  // What the air does for the changeover loop beside the circuits: each bogie's motor group turns
  // to the side whose valve volume holds more (equal pressures leave it).
  static void MotorGroupsFromTheirValves() {
    const struct {
      int32_t Bogie, Traction, Brake;
    } groups[] = {{1, 71211, 71221}, {2, 171211, 171221}, {3, 71212, 71222}, {4, 171212, 171222}};
    for (const auto& g : groups) {
      const float traction = VolumeById(g.Traction).Pressure, brake = VolumeById(g.Brake).Pressure;
      if (traction > brake) Gear.Bogies[g.Bogie].MotorsOff = 0;
      if (traction < brake) Gear.Bogies[g.Bogie].MotorsOff = 1;
    }
  }
  // Both main switches on as the driver switches them: the doors closed (their interlocks too), the
  // overload feeds open as the traction step leaves them below their currents, block 850 reset on
  // both sections, the toggle on and the switch-on button held until both main switches close.
  ::testing::AssertionResult MainSwitchesOn() {
    CloseDoors();
    Controls(std::string(OverloadFeeds) + " c8501=1 c8502=1");
    Seconds(1);
    Controls("c8501=0 c8502=0 c3681=1 c3691=1");
    for (int32_t k = 0; k < 40 * 10 && !BothMainSwitchesClosed(); ++k) Ticks(1);
    Controls("c3691=0");
    Seconds(1);
    if (BothMainSwitchesClosed()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "main switches " << int{ClosedOf(60001)} << ", " << int{ClosedOf(60002)};
  }
  static void CloseDoors() {
    for (TDoor& d : Cab.Doors) {
      d.Closed = 1;
      if (d.InterlockElement > 0) ElementById(d.InterlockElement).Closed = 1;
    }
  }
  static uint8_t ClosedOf(int32_t Id) { return ElementById(Id).Closed; }
  static bool BothMainSwitchesClosed() { return ClosedOf(60001) == 1 && ClosedOf(60002) == 1; }
  // The eight overload feeds of block 850, each opened.
  static constexpr const char* OverloadFeeds = "-25111 -26111 -26121 -25121 -25112 -26112 -26122 -25122";
  static void Speed(double Kmh) {
    Train.Velocity = Kmh / 3.6;
    Train.VelocityKmh = Kmh;
    Train.SpeedKmh = Kmh < 0 ? -Kmh : Kmh;
    Train.SpeedMs = Train.SpeedKmh / 3.6;
  }
  bool MotorGroupsFromAir = false;
  bool Bogie1InBrake = false;  // bogie 1's motor-group valves held to the braking side
  float ControlAir = 5.0f;  // the drives' and reversers' supplies
  float BrakeCylinders = 0.0f;  // the sections' brake cylinders, as the train brake leaves them
  void Seconds(double S) { Ticks(static_cast<int32_t>(S * 40)); }
  static int32_t Phase(int32_t Section) { return Chs8DrivePhase[static_cast<size_t>(Section)]; }
  static float Tap(int32_t Section) { return Gear.Sections[Section].TapPosition; }
  // Both drives resting at Phase with tap position P.
  static ::testing::AssertionResult BothAt(int32_t Phase1, float P) {
    if (Phase(1) == Phase1 && Phase(2) == Phase1 && Tap(1) == P && Tap(2) == P)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "phases " << Phase(1) << ", " << Phase(2) << "; taps " << Tap(1)
                                         << ", " << Tap(2) << "; wanted " << Phase1 << ", " << P;
  }
  int32_t Tick = 0;
};

TEST_F(Chs8Drive, DrivesSettleAtTheFirstRestPointAndTheEnableRelaysPickUp) {
  // From phase 15 and position 0.25, with neither relay energised, the rest path runs both drives
  // to phase 10, position 0; resting together there, both enable relays pick up.
  Seconds(5);
  EXPECT_TRUE(BothAt(10, 0.0f));
  EXPECT_TRUE(OracleHolds("35301 35302 ~506 ~507 30801 30802 !35101 !35102 !15801 !15901 !15802 !15902"));
  EXPECT_TRUE(OracleHolds("@1511113 @1511123 !@1511178 @1511121"));
}

TEST_F(Chs8Drive, ControllerAtOneNotchesBothSectionsOnePositionAtATime) {
  Seconds(5);
  ASSERT_TRUE(BothAt(10, 0.0f));
  Controls("c340211=1");
  Seconds(10);
  EXPECT_TRUE(BothAt(30, 1.0f));
  EXPECT_TRUE(OracleHolds("!35101 !35102 !35301 !35302"));
  // Held at 1 nothing more happens; back to 0 and again to 1 gives the next position.
  Seconds(5);
  EXPECT_TRUE(BothAt(30, 1.0f));
  Controls("c340211=0");
  Seconds(3);
  EXPECT_TRUE(OracleHolds("35301 35302"));
  Controls("c340211=1");
  Seconds(10);
  EXPECT_TRUE(BothAt(10, 2.0f));
}

TEST_F(Chs8Drive, ControllerAtTwoRunsToTheTopAndMinusTwoBackToZero) {
  Seconds(5);
  Controls("c340211=2");
  Seconds(240);
  // The top stop: 1511121 open, the up relays cannot energise.
  EXPECT_TRUE(BothAt(10, 32.0f));
  EXPECT_TRUE(OracleHolds("!@1511121 !@1511221 !35101 !35102 @1511111 ~401"));
  Seconds(10);
  EXPECT_TRUE(BothAt(10, 32.0f));
  Controls("c340211=-2");
  Seconds(240);
  EXPECT_TRUE(BothAt(10, 0.0f));
  EXPECT_TRUE(OracleHolds("!@1511178 !@1511278 !35201 !35202"));
}

TEST_F(Chs8Drive, ControllerAtMinusOneTakesOnePositionOff) {
  Seconds(5);
  Controls("c340211=2");
  for (int32_t k = 0; k < 400 && !(Tap(1) >= 2.0f && Tap(2) >= 2.0f); ++k) Ticks(1);
  Controls("c340211=0");
  Seconds(10);
  ASSERT_TRUE(BothAt(10, 2.0f));
  Controls("c340211=-1");
  Seconds(10);
  EXPECT_TRUE(BothAt(30, 1.0f));
  Controls("c340211=0");
  Seconds(3);
  Controls("c340211=-1");
  Seconds(10);
  EXPECT_TRUE(BothAt(10, 0.0f));
}

TEST_F(Chs8Drive, SelectorAtTwoStepsSectionTwoAlone) {
  Controls("c3471=2");
  Seconds(5);
  Controls("c340211=2");
  Seconds(20);
  EXPECT_EQ(Phase(1), 10);
  EXPECT_EQ(Tap(1), 0.0f);
  EXPECT_GT(Tap(2), 2.0f);
  EXPECT_TRUE(OracleHolds("!35301"));
}

TEST_F(Chs8Drive, ValveSelectorAtTwoLeavesSectionTwosValvesUnfed) {
  Seconds(5);
  Controls("c3302=2 c340211=2");
  Seconds(10);
  // Section 2 never moves, so the enable relays never find both drives resting together again.
  EXPECT_EQ(Phase(2), 10);
  EXPECT_EQ(Tap(2), 0.0f);
  EXPECT_TRUE(OracleHolds("!15802 !15902"));
  EXPECT_LE(Tap(1), 1.0f);
}

TEST_F(Chs8Drive, ReverserChangeTurnsTheContactsAndTheReversersSetWires) {
  Seconds(3);
  EXPECT_TRUE(OracleHolds("~320 ~330 30801 30802 @313112 !@313134 @313234 !@313212"));
  // The handle to reverse with no control air: the reverse valves are fed but the reversers cannot
  // turn, so the wires stay dead; with the air back the reversers turn and the wires come live.
  ControlAir = 0.0f;
  VolumeById(902).Pressure = 0.0f;
  Controls("c34031=2");
  Seconds(1);
  EXPECT_TRUE(OracleHolds("31221 131211 !~320 !~330 !30801"));
  for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(Gear.Bogies[b].Direction, 1) << b;
  ControlAir = 5.0f;
  Seconds(1);
  for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(Gear.Bogies[b].Direction, -1) << b;
  EXPECT_TRUE(OracleHolds("!@313112 @313134 !@313234 @313212 @1313234 @1313112 ~320 ~330 30801 30802"));
}

// From cold the overload feeds latch block 850 at the first solve: its signal relays open the
// switch-on circuits, so the button alone closes nothing until both blocks are reset. Then both
// main switches close from their reservoirs' air and hold after the button; an open door or the
// toggle at 0 drops them.
TEST_F(Chs8Drive, MainSwitchesCloseOnceBlock850IsResetHoldAndDrop) {
  SetWireUnderTrain(true);
  World.ContactVoltage = 25.0;
  CloseDoors();
  Controls("c3691=1");
  Seconds(3);
  EXPECT_TRUE(OracleHolds("85201 85202 ~894 !@852112 !@852212 !~443 !60051 !60052 60041 60042"));
  EXPECT_FALSE(BothMainSwitchesClosed());
  Controls("c3691=0");
  ASSERT_TRUE(MainSwitchesOn());
  Seconds(5);
  EXPECT_TRUE(BothMainSwitchesClosed());
  EXPECT_TRUE(OracleHolds("!85201 !85202 60041 60042 !60051 !60052 ~458 ~460 !~457 !~459 @60021 !60021"));
  // A door of section 1 opened: both door-interlock relays' chain breaks and both drop.
  Controls("-5201");
  Seconds(2);
  EXPECT_TRUE(OracleHolds("!60041 !60042 !@60001 !@60002 ~457 ~459"));
  Controls("+5201");
  ASSERT_TRUE(MainSwitchesOn());
  // The toggle to 0.
  Controls("c3681=0");
  Seconds(2);
  EXPECT_TRUE(OracleHolds("!60041 !60042 !@60001 !@60002"));
}

// Main switches on under the contact wire with both sections' air, then at speed with the
// machines' switch at 2 and the train brake applied, relay 327 turns both sections' motors to
// braking; the power switches close, relay 303 starts the cascade and the permission wires 3591
// and 3592 come live, and the excitation valves feed the bogies' brake excitation. Above 70 km/h
// the cascade falls back; slow again without the button, the motors go back to traction. The main
// switches hold throughout.
TEST_F(Chs8Drive, ElectricBrakingAtSpeedAndBack) {
  MotorGroupsFromAir = true;
  SetWireUnderTrain(true);
  World.ContactVoltage = 25.0;
  Controls("c2211=2 c2212=2 c2011=1 c2012=1 c22011=1 c22012=1");
  ASSERT_TRUE(MainSwitchesOn());
  Speed(50.0);
  BrakeCylinders = 1.0f;
  CabControls.Valve254Position = 0;  // the locomotive's own brake released
  VolumeById(950).Pressure = 0.0f;
  Seconds(10);
  for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(Gear.Bogies[b].MotorsOff, 1) << b;
  EXPECT_TRUE(OracleHolds("32701 @328112 32901 30301 75110 76120 ~3591 ~3592"));
  EXPECT_TRUE(OracleHolds("@7131123 @7132123 !@7131117 !@71011 @71021"));
  for (int32_t b = 1; b <= 4; ++b) EXPECT_GT(Gear.Bogies[b].BrakeExcitation, 0.0f) << b;
  // Too fast for the electric brake's permission.
  Speed(80.0);
  Seconds(3);
  EXPECT_TRUE(OracleHolds("!@479113 !30301 !~3591 !~3592"));
  // Slow, the train brake released: back to traction.
  BrakeCylinders = 0.0f;
  Speed(10.0);
  Seconds(10);
  for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(Gear.Bogies[b].MotorsOff, 0) << b;
  EXPECT_TRUE(OracleHolds("!32701 !~3591 !~3592 !@7131123 @7131117 @71011 !@71021"));
  for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(Gear.Bogies[b].BrakeExcitation, 0.0f) << b;
  EXPECT_TRUE(BothMainSwitchesClosed());
}

// The overload feeds close on an overload (the traction step's side, set here by hand); the
// braking-current contacts close from the per-second step, the bogie turned to braking by its
// motor-group valves. Each latches its memory relay until the
// reset button, and the signal relay lights the section's lamp.
TEST_F(Chs8Drive, Block850TripsLatchUntilTheResetButton) {
  const std::string feeds = OverloadFeeds;
  // No overload: the memories the closed feeds latched at the first solve are reset.
  Seconds(1);
  Controls(feeds + " c8501=1 c8502=1");
  Seconds(1);
  Controls("c8501=0 c8502=0");
  Seconds(1);
  ASSERT_TRUE(OracleHolds("!25211 !28221 !85201 !~894"));
  // An overload on wheelset 1 trips, and stays tripped once it is gone.
  Controls("+25111");
  Ticks(8);
  EXPECT_TRUE(OracleHolds("25211 @2521134 85201 ~894 !28221"));
  Controls("-25111");
  Seconds(1);
  EXPECT_TRUE(OracleHolds("25211 85201 ~894"));
  Controls("c8501=1");
  Ticks(8);
  Controls("c8501=0");
  Ticks(8);
  EXPECT_TRUE(OracleHolds("!25211 !85201 !~894"));
  // Braking current above the section's threshold on wheelset 1, its bogie in brake: the
  // per-second step closes 65111 and memory 28221 latches.
  Bogie1InBrake = true;
  Gear.Wheelsets[1].MotorCurrent = static_cast<float>(Chs8BrakeCurrentThreshold[1] + 100);
  Seconds(2);
  EXPECT_EQ(Gear.Bogies[1].MotorsOff, 1);
  EXPECT_TRUE(OracleHolds("@65111 28221 85201 ~894"));
  Gear.Wheelsets[1].MotorCurrent = 0.0f;
  Seconds(2);
  EXPECT_TRUE(OracleHolds("!@65111 28221 85201"));
  Controls("c8501=1");
  Ticks(8);
  Controls("c8501=0");
  Ticks(8);
  EXPECT_TRUE(OracleHolds("!28221 !85201 !~894"));
}

}  // namespace
}  // namespace chs8_test
