// The VL80t's steps on its real netlist with every stage hook it has: the feed switches closed
// and held with K and dropped by the controller, by relay 20401 and by the starting interlock;
// the auxiliary start; the line contactors; the tap changers under the controller. Controls are
// set directly, as a driver's keys would leave them; no breakers are registered, so their
// elements conduct as the netlist registers them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/air_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/traction.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/vl80t_running.h"
#include "locos/loco_models.h"
#include "locos/vl80t/vl80t_netlist.h"
#include "locos/vl80t/vl80t_steps.h"
#include "tests/core/physics_fixture.h"
#include "tests/locos/circuit_oracle.h"

namespace {

class Vl80tScenario : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    InstallLocoHooks();
    Cfg.LocomotiveType = 880;
    Build();
  }
  void TearDown() override {
    ResetVl80tStepState();
    PhysicsTest::TearDown();
  }
  // The netlist, every control it binds in position 0, both sections with charged batteries
  // (pantograph contacts 11 and 12), the main reservoir between the governor's limits, both
  // batteries switched in; the machines stopped, the taps at 0.
  void Build() {
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    ResetVl80tStepState();
    Solves = 0;
    Vl80tBuildCircuit();
    std::set<int32_t> controls;
    for (const TCircuitElement& e : Circuit.Elements)
      if (e.ControlId != 0) controls.insert(e.ControlId);
    AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
    for (int32_t id : controls) AddSwitch(id, 0, 0, 9, 0, 0, 0, 1.0f);
    AddSection(1, 41, 1501, 181111, 5'760'000, 11, 0).BatteryCharge = 5'760'000.0f;
    AddSection(1, 42, 1502, 181112, 5'760'000, 12, 0).BatteryCharge = 5'760'000.0f;
    AddAirVolume(8, 1800.0f, 8.0f);
    SetWireUnderTrain(false);
    World.ContactVoltage = 0.0;
    ApplyOracleSetUp("c151=1 c152=1");
  }
  // Stage B N times, each followed by the per-tick step, with the per-second step every tenth.
  void Run(int N) {
    for (int k = 0; k < N; ++k) {
      StepCircuits();
      if (Traction) StepTractionMotors();
      LocoStepPerTick();
      if (++Solves % 10 == 0) LocoStepPerSecond();
    }
  }
  static uint8_t Closed(int32_t Id) { return ElementById(Id).Closed; }
  static float Tap(int Section) { return Gear.Sections[Section].TapPosition; }
  // Control supply, a pantograph switch and the hold switch on, then K held until both feed
  // switches have closed, and released.
  void CloseFeedSwitches() {
    ApplyOracleSetUp("c2235=1 c2237=1 c2231=1");
    Run(5);
    ApplyOracleSetUp("c2233=1");
    Run(6);
    ApplyOracleSetUp("c2233=0");
    Run(3);
  }
  // The feed switches closed on the line, the auxiliary start, then motor-fans 3 and 4 of both
  // sections one at a time: what the line contactors need.
  void StartFansThreeAndFour() {
  CloseFeedSwitches();
  ApplyOracleSetUp("wire c2241=1");
  Run(30);
  ApplyOracleSetUp("c2249=1 c22719=1 c22729=1");
  Run(15);
  ApplyOracleSetUp("c22411=1 c22615=1 c22625=1");
  Run(15);
  }
  // The four bogies and eight wheelsets of the running gear, each motor with its overload element
  // (kept negated) and an overload current of 1200 A; the traction step then runs after each solve.
  void AddRunningGear() {
    for (uint8_t section : {1, 1, 2, 2}) AddBogie(0, 0, 2, section, "", 1.0f, 0, 0);
    const struct {
      int32_t Motor, Overload;
      uint8_t Bogie;
    } wheelsets[] = {{14101, 1871112, 1}, {14201, 1872112, 1}, {14301, 1873112, 2}, {14401, 1874112, 2},
                     {14402, 1874212, 3}, {14302, 1873212, 3}, {14202, 1872212, 4}, {14102, 1871212, 4}};
    for (const auto& w : wheelsets) AddWheelset(0, 0, 880, 1200, w.Motor, -w.Overload, 17, w.Bogie, "", 0.6);
    // Without the air system the traction step would lower the pantographs; the pantograph
    // contacts are left to their coils.
    for (TSection& s : Gear.Sections) s.Pantograph1 = 0;
    Traction = true;
  }
  int Solves = 0;
  bool Traction = false;
};

TEST_F(Vl80tScenario, FeedSwitchesCloseWithKAndHold) {
  ApplyOracleSetUp("c2235=1 c2237=1 c2231=1");
  Run(5);
  // Registered closed, both opened at once: their release coils were without current.
  EXPECT_TRUE(OracleHolds("4101 4102 !@41 !@42 @44112 @44134 @44169 !@44125 !@44178 @44212 !@44225"));
  ApplyOracleSetUp("c2233=1");
  Run(6);
  EXPECT_TRUE(OracleHolds("@41 @42 !4201 !4202 20701 20702 2201 2101 26401 !@44112 @44125 @44178 !@44212 @44225"));
  ApplyOracleSetUp("c2233=0");
  Run(40);
  EXPECT_TRUE(OracleHolds("@41 @42 !20701 !20702 2201 2101 26401 4101 4102"));
}

// The controller to -1: 121412 opens after the next solve, 4101 loses its current in the one
// after, and the third stage B's apparatus step opens 41 (and 42, on the same train wire).
TEST_F(Vl80tScenario, ControllerAtMinusOneOpensTheFeedSwitchesAtTheThirdStep) {
  CloseFeedSwitches();
  ASSERT_TRUE(OracleHolds("@41 @42"));
  ApplyOracleSetUp("c1214=-1");
  Run(1);
  EXPECT_TRUE(OracleHolds("!@121412 4101 @41 @42"));
  Run(1);
  EXPECT_TRUE(OracleHolds("!4101 !4102 @41 @42"));
  Run(1);
  EXPECT_TRUE(OracleHolds("!@41 !@42"));
}

// A tap changer left between two positions drops 20401 for good: 204112 holds ten solves, then
// 4101 loses current and the next apparatus step opens 41. Section 2 stays closed.
TEST_F(Vl80tScenario, TapLeftBetweenPositionsOpensTheFeedSwitchAfterTheHold) {
  CloseFeedSwitches();
  ASSERT_TRUE(OracleHolds("@41 @42 20401 26401"));
  Gear.Sections[1].TapPosition = 12.4f;
  Run(1);
  EXPECT_TRUE(OracleHolds("!@4161112 !20401 @204112 4101"));
  Run(9);
  EXPECT_TRUE(OracleHolds("!@204112 4101 @41"));  // the hold's tenth solve
  Run(1);
  EXPECT_TRUE(OracleHolds("!4101 @41"));
  Run(1);
  EXPECT_TRUE(OracleHolds("!@41 @42"));
  EXPECT_EQ(Tap(1), 12.4f);  // no drive without 311
}

// While the drive moves, 20401 drops two solves in five; its hold bridges that.
TEST_F(Vl80tScenario, DriveMovingKeepsTheFeedSwitchesClosed) {
  CloseFeedSwitches();
  ApplyOracleSetUp("c22311=1 c1214=6");
  for (int k = 0; k < 60; ++k) {
    Run(1);
    ASSERT_TRUE(OracleHolds("@41 @42 @204112 @204212")) << "step " << k + 1;
  }
  EXPECT_GT(Tap(1), 5.0f);
  EXPECT_EQ(Tap(1), Tap(2));
}

// The feed switches closed on the line: 2241 starts both phase splitters, which hold themselves
// through the per-second step; the start coils drop, the relay pair brings the auxiliary supply.
TEST_F(Vl80tScenario, AuxiliaryStartFrom2241) {
  CloseFeedSwitches();
  ApplyOracleSetUp("wire c2241=1");
  Run(3);
  EXPECT_TRUE(OracleHolds("~3118 11901 11902 12501 12502 !20901"));
  Run(30);
  EXPECT_TRUE(OracleHolds("@41 @42 @231801 @231802 231801 231802 !11901 !11902 12501 12502 20901 20902 ~15981"));
  EXPECT_GT(Gear.Sections[1].LineVoltage, 12.0);
  EXPECT_TRUE(OracleHolds("@131 @132"));
}

// Every machine switch on before the feed switches close: the machines run up together, the
// starting interlocks open and the feed switches drop. One at a time, after the auxiliary start,
// they keep them closed.
TEST_F(Vl80tScenario, MachinesTogetherDropTheFeedSwitchesOneAtATimeKeepThem) {
  const char* machines[] = {"c2243=1 c22611=1 c22621=1", "c2245=1 c22717=1 c22727=1", "c2247=1 c22613=1 c22623=1",
                            "c2249=1 c22719=1 c22729=1", "c22411=1 c22615=1 c22625=1"};
  ApplyOracleSetUp("wire c2241=1");
  for (const char* m : machines) ApplyOracleSetUp(m);
  ApplyOracleSetUp("c2235=1 c2237=1 c2231=1");
  Run(5);
  ApplyOracleSetUp("c2233=1");
  bool closed = false, interlockOpened = false;
  int k = 0;
  for (; k < 80; ++k) {
    Run(1);
    if (k == 8) ApplyOracleSetUp("c2233=0");
    closed = closed || Closed(41) == 1;
    interlockOpened = interlockOpened || Closed(113112) == 0;
    if (closed && interlockOpened && Closed(41) == 0) break;
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(interlockOpened);
  EXPECT_EQ(Closed(41), 0) << "after " << k + 1 << " steps";

  Build();
  ApplyOracleSetUp("wire c2241=1");
  CloseFeedSwitches();
  Run(30);
  ASSERT_TRUE(OracleHolds("@41 @42 20901 ~15981"));
  for (const char* m : machines) {
    SCOPED_TRACE(m);
    ApplyOracleSetUp(m);
    for (int s = 0; s < 15; ++s) {
      Run(1);
      ASSERT_TRUE(OracleHolds("@41 @42 @113112 @113212")) << "step " << s + 1;
    }
  }
  for (float speed : Vl80tAuxMachineSpeed) EXPECT_EQ(speed, 1.0f);
  EXPECT_TRUE(OracleHolds("@141201 @141202 @143101 @143402"));
}

// Line contactors pick up only at tap position 0, hold while the taps run up, and drop with the
// motor-fan contactor 12901; it back on does not pick them up off position 0.
TEST_F(Vl80tScenario, LineContactorsOnlyAtTapZero) {
  StartFansThreeAndFour();
  ASSERT_TRUE(OracleHolds("@41 @42 12901 13001"));
  Gear.Sections[1].TapPosition = Gear.Sections[2].TapPosition = 3.0f;
  ApplyOracleSetUp("c22311=1 c1212=1 c1501=1 c1214=4");  // 4 holds on an ordinary position
  Run(8);
  EXPECT_TRUE(OracleHolds("12901 13001 !5101 !5201 !5301 !5401"));
  EXPECT_EQ(Tap(1), 3.0f);
  ApplyOracleSetUp("c1214=1");  // runs down to 0
  Run(30);
  EXPECT_EQ(Tap(1), 0.0f);
  EXPECT_TRUE(OracleHolds("5101 5201 5301 5401"));
  ApplyOracleSetUp("c1214=6");
  Run(20);
  EXPECT_GT(Tap(1), 2.0f);
  EXPECT_TRUE(OracleHolds("5101 5201 5301 5401"));
  ApplyOracleSetUp("c22719=0");
  Run(3);
  EXPECT_TRUE(OracleHolds("!12901 !5101 !5201 5301 5401"));
  ApplyOracleSetUp("c22719=1");
  Run(4);
  EXPECT_TRUE(OracleHolds("12901 !5101 !5201 5301"));
}

int32_t Nearest(float P) { return static_cast<int32_t>(std::nearbyint(P)); }

// The controller table: controller position and the start of both tap changers -> where both
// settle, by the nearest whole position.
TEST_F(Vl80tScenario, ControllerTableWhereTheTapsSettle) {
  const struct {
    int Controller;
    float Start;
    int32_t Settle1, Settle2;
    const char* Extra = "";
    int From = 0;  // held ten steps before, when not 0
  } cases[] = {
      {6, 0.0f, 38, 38},
      {6, 10.0f, 38, 38},
      {6, 0.0f, 1, 0, "c152=0"},  // section 2 held
      // Each selection of 5 from 4 advances one step, over the transitional positions.
      {5, 0.0f, 2, 2, "", 4},
      {5, 3.0f, 4, 4, "", 4},
      {5, 18.0f, 23, 23, "", 4},
      {5, 3.0f, 3, 3},  // straight from 0: 26501 was never fed
      {4, 10.0f, 10, 10},
      {4, 5.0f, 5, 5},
      {4, 1.0f, 2, 2},
      {4, 19.0f, 22, 22},
      {3, 5.0f, 5, 5},
      {2, 10.0f, 0, 0},
      {1, 10.0f, 0, 0},
      {0, 10.0f, 0, 0},
      {-1, 10.4f, 10, 10},
      {-1, 10.0f, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("controller " + std::to_string(c.Controller) + " from " + std::to_string(c.Start) + " " + c.Extra);
    Build();
    Gear.Sections[1].TapPosition = Gear.Sections[2].TapPosition = c.Start;
    ApplyOracleSetUp(c.Extra);
    if (c.From != 0) {
      ApplyOracleSetUp("c22311=1 c1214=" + std::to_string(c.From));
      Run(10);
    }
    ApplyOracleSetUp("c22311=1 c1214=" + std::to_string(c.Controller));
    Run(250);
    const float settled1 = Tap(1), settled2 = Tap(2);
    Run(20);
    EXPECT_EQ(Tap(1), settled1) << "still moving";
    EXPECT_EQ(Nearest(Tap(1)), c.Settle1) << Tap(1);
    EXPECT_EQ(Nearest(Tap(2)), c.Settle2) << Tap(2);
    EXPECT_EQ(Tap(2), settled2);
  }
}

// Controller 3 from a transitional position (nearest whole position 1, or 19 to 22) runs down to
// 0 or 18; from an ordinary position it holds, and a step under way is finished downward. The feeds
// reach the drive relay's wire 15411 backwards over links from elements registered after it
// (4177112 to 15341, 2171151 to 15361, 4171331 and 4178134 to 15411, 4171321 to 15401): the range
// swept after the four sweeps carries them on to coil 20801. The same range lets the down chain
// run the taps down through 2171151 when relay 26601 is out, and the step completion finish a
// step through 4171321 at any position.
TEST_F(Vl80tScenario, ControllerThreeRunsDownFromTransitionalPositions) {
  const struct {
    float Start;
    int Controller;
    float Settle;
  } cases[] = {
      {22.0f, 3, 18.0f}, {19.0f, 3, 18.0f}, {1.0f, 3, 0.0f},  // the transitional feed, down
      {10.0f, 3, 10.0f},                                      // an ordinary position holds
      {20.4f, 3, 18.0f}, {10.4f, 3, 10.0f}, {11.4f, -1, 11.0f},  // a step under way finished
      {3.2f, 2, 0.0f},                                        // down through 2171151, 26601 out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("controller " + std::to_string(c.Controller) + " from " + std::to_string(c.Start));
    Build();
    Gear.Sections[1].TapPosition = Gear.Sections[2].TapPosition = c.Start;
    ApplyOracleSetUp("c22311=1 c1214=" + std::to_string(c.Controller));
    Run(250);
    EXPECT_NEAR(Tap(1), c.Settle, 0.21f);
    EXPECT_NEAR(Tap(2), c.Settle, 0.21f);
    EXPECT_EQ(Vl80tRunningPosition(Tap(1)), Vl80tRunningPosition(Tap(2)));
  }
}

// A careless driver runs the taps up at standstill: the motors' current passes the overload
// current, the overload element opens, 26401 drops and, the taps being off position 0, the feed
// switch of section 1 opens.
TEST_F(Vl80tScenario, TapsRunUpAtStandstillTripTheOverloadRelay) {
  AddRunningGear();
  StartFansThreeAndFour();
  ApplyOracleSetUp("c22311=1 c1212=1 c1501=1 c1214=1");
  Run(20);  // the brake interlocks follow the per-second step's contacts
  ASSERT_TRUE(OracleHolds("@41 @42 5101 5201 5301 5401 26401"));
  ApplyOracleSetUp("c1214=6");
  int tripped = 0;
  for (int k = 1; k <= 200 && tripped == 0; ++k) {
    Run(1);
    if (Closed(1871112) == 0) tripped = k;
  }
  ASSERT_GT(tripped, 0) << "current " << Gear.Wheelsets[1].MotorCurrent << " at tap " << Tap(1);
  EXPECT_GT(Gear.Wheelsets[1].MotorCurrent, 1200.0f);
  EXPECT_GT(Tap(1), 0.0f);
  Run(4);
  EXPECT_TRUE(OracleHolds("!26401 !@41"));
}

// The headlight switch 22315 on the battery: off, dimmed, full, as the apparatus step sets the
// level from the battery voltage; and the whistle and typhon buttons draw on the main reservoir.
TEST_F(Vl80tScenario, HeadlightSwitchAndHorns) {
  const struct {
    int Position;
    double Share;
  } rows[] = {{1, 0.25}, {2, 1.0}, {0, 0.0}};
  for (const auto& r : rows) {
    ApplyOracleSetUp("c22315=" + std::to_string(r.Position));
    Run(3);
    const double u = Gear.Sections[1].BatteryVoltage;  // moved a little by the solve since the step
    ASSERT_GT(u, 40.0);
    EXPECT_NEAR(CabIndications.HeadlightTarget.Load(), (u / 56) * (u / 56) * r.Share, 1e-4) << r.Position;
  }
  ApplyOracleSetUp("c2281=1 c2283=1");
  Run(3);
  EXPECT_EQ(Train.WhistleOn + Train.TyphonOn, 2);
  EXPECT_LT(VolumeById(8).Pressure, 8.0f);
  ApplyOracleSetUp("c2281=0 c2283=0");
  Run(3);
  EXPECT_EQ(Train.WhistleOn + Train.TyphonOn, 0);
}

}  // namespace
