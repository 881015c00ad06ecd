// The VL82's air system, one stage-B step at a time, on the loaded VL82. Each test starts from a
// quiet locomotive (every cock closed, the driver's brake valve on lap without feed, valve No. 254
// at 0, the safety device's key off, the three distributors on lap, the main reservoir at 8.0
// inside the governor's band), so one step moves only the air the test opens a way for. The
// figures follow the air-flow law: venting V litres at p through d takes
// sqrt(p x 6e-6) x d x d x 20 / V.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_values.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "tests/locos/vl82_fixture.h"

namespace vl82_test {
namespace {

constexpr float Tol = 1e-4f;

float P(int32_t Id) { return VolumeById(Id).Pressure; }
void SetP(int32_t Id, float Pressure) { VolumeById(Id).Pressure = Pressure; }
void SetCock(int32_t Id, int8_t Position) { CockById(Id).Position = Position; }
TAirDistributor& Section(int32_t S) { return Gear.Sections[S].AirDistributor; }
TAirDistributor& TrainAd() { return Air.TrainAirDistributor; }

class Vl82Pneumatics : public loco_test::TModelStepTest<TVl82> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TVl82>::SetUp();
    Load();
    for (TCock& c : Air.Cocks) c.Position = 0;
    CabControls.Valve395Position = Valve395LapNoFeed;
    CabControls.Valve254Position = 0;
    for (int32_t id : {1501, 1101, 1102}) SwitchById(id).Position = 0;
    for (TAirDistributor* ad : {&Section(1), &Section(2), &TrainAd()}) ad->Mode = 3;
    Train.SpeedKmh = 0.0;
    RunValues.WagonsAmount = 0;
    SetP(8, 8.0f);
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    TakeSoundLog();
  }
  static void Step() { Vl82StepPneumatics(); }
};

TEST_F(Vl82Pneumatics, GovernorClosesBelowItsBandOpensAboveAndHoldsInside) {
  ASSERT_TRUE(ElementExists(23012));
  const std::vector<float> pressures = {9.5f, 8.0f, 7.5f, 7.49f, 8.0f, 9.0f, 9.01f, 8.5f, 7.0f};
  const std::vector<uint8_t> closed = {0, 0, 0, 1, 1, 1, 0, 0, 1};
  ElementById(23012).Closed = 1;
  for (size_t i = 0; i < pressures.size(); ++i) {
    SetP(8, pressures[i]);
    Step();
    EXPECT_EQ(ElementById(23012).Closed, closed[i]) << "at " << pressures[i];
  }
}

TEST_F(Vl82Pneumatics, LocomotiveCylindersFollowTheHigherOfValve254AndTheDistributor) {
  struct {
    const char* Name;
    int32_t Handle;
    float Distributor, Cylinders;  // section 1's V5 and volume 17 before
    float DistributorAfter, CylindersAfter;
  } cases[] = {
      // set 3: 17 (40 l) fills from 8 (1800 l at 8.0) through 4: sqrt(8 x 6e-6) x 16 x 20 / 40
      {"handle 3 over the distributor at 1.2", 3, 1.2f, 0.0f, 1.2f, 0.05543f},
      // set 2.0, the distributor's: through 3
      {"distributor at 2.0 over handle 0", 0, 2.0f, 0.0f, 2.0f, 0.03118f},
      // set 2 below the cylinders at 3.0: vented through 6 - 2 = 4
      {"handle 2 under the cylinders", 2, 0.0f, 3.0f, 0.0f, 2.96606f},
      // within 0.2 below the set pressure nothing moves
      {"handle 4, cylinders at 3.9", 4, 0.0f, 3.9f, 0.0f, 3.9f},
      // release: set 2.0 from the distributor, whose cylinder (23 l) vents through 4:
      // 2.0 - sqrt(2 x 6e-6) x 16 x 20 / 23 = 1.95180
      {"release, distributor at 2.0", -1, 2.0f, 0.0f, 1.95180f, 0.03118f},
      // release with the distributor empty: set 0, the cylinders vent through 6
      {"release, distributor empty", -1, 0.0f, 1.0f, 0.0f, 0.95591f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CabControls.Valve254Position = c.Handle;
    Section(1).BrakeCylinder.Pressure = c.Distributor;
    SetP(17, c.Cylinders);
    Step();
    EXPECT_NEAR(Section(1).BrakeCylinder.Pressure, c.DistributorAfter, Tol);
    EXPECT_NEAR(P(17), c.CylindersAfter, Tol);
  }
}

TEST_F(Vl82Pneumatics, BrakePipeCouplesToTheTrainByCarsEndCockPlugAndCock21) {
  struct {
    const char* Name;
    int32_t Cars;
    int8_t EndCock, Cock21, Plug;
    float Train, S1, S2;  // brake pipes before
    double Volume;
    float TrainAfter, S1After, S2After;
  } cases[] = {
      // (70 x 5.0 + 15 x 5.0 + 15 x 4.0) / 100
      {"10 cars mix all three", 10, 1, 0, 0, 5.0f, 5.0f, 4.0f, 100, 4.85f, 4.85f, 4.85f},
      // (470 x 4.0 + 15 x 5.0 + 15 x 3.0) / 500
      {"50 cars", 50, 1, 0, 0, 4.0f, 5.0f, 3.0f, 500, 4.0f, 4.0f, 4.0f},
      // 30 is not above the locomotive's 30 litres: the others follow section 1
      {"3 cars follow", 3, 1, 0, 0, 4.0f, 5.0f, 3.0f, 30, 5.0f, 5.0f, 5.0f},
      // no cars: the followers take 5.0, then section 1 vents through 20 (k = 400):
      // 5.0 - sqrt(5 x 6e-6) x 400 x 20 / 15 = 2.07881
      {"no cars vent the open end", 0, 1, 0, 0, 4.0f, 5.0f, 3.0f, 0, 5.0f, 2.07881f, 5.0f},
      {"end cock closed", 10, 0, 0, 0, 4.0f, 5.0f, 3.0f, 10, 4.0f, 5.0f, 5.0f},
      {"plug in the pipe", 10, 1, 0, 1, 4.0f, 5.0f, 3.0f, 10, 4.0f, 5.0f, 5.0f},
      // after the coupling section 1 vents through 15 (k = 225): 5.0 - sqrt(5 x 6e-6) x 225 x 20 / 15
      {"cock 21 open", 3, 1, 1, 0, 4.0f, 5.0f, 3.0f, 30, 5.0f, 3.35683f, 5.0f},
      {"cock 21 with the end cock closed", 3, 0, 1, 0, 4.0f, 5.0f, 3.0f, 10, 4.0f, 3.35683f, 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    RunValues.WagonsAmount = c.Cars;
    SetCock(22, c.EndCock);
    SetCock(21, c.Cock21);
    InstructorEventState(EventBrakePipePlug) = c.Plug;
    TrainAd().BrakePipe.Pressure = c.Train;
    Section(1).BrakePipe.Pressure = c.S1;
    Section(2).BrakePipe.Pressure = c.S2;
    Step();
    EXPECT_DOUBLE_EQ(Sim.TrainPipeVolume, c.Volume);
    EXPECT_NEAR(TrainAd().BrakePipe.Pressure, c.TrainAfter, Tol);
    EXPECT_NEAR(Section(1).BrakePipe.Pressure, c.S1After, Tol);
    EXPECT_NEAR(Section(2).BrakePipe.Pressure, c.S2After, Tol);
    EXPECT_EQ(P(2), Section(1).BrakePipe.Pressure);  // the gauge's copy of section 1's pipe
  }
}

// Two records bear id 31; every lookup reaches the later one, the cab cock of page 2. The page-10
// record is drawn and clicked but moves no air.
TEST_F(Vl82Pneumatics, Cock31IsTheCabCockForTheBrakeValveAndReservoir5) {
  TCock& page10 = Air.Cocks[4];
  TCock& cab = Air.Cocks[15];
  ASSERT_EQ(page10.Id, 31);
  ASSERT_EQ(page10.Page, 10);
  ASSERT_EQ(cab.Id, 31);
  ASSERT_EQ(cab.Page, 2);
  ASSERT_EQ(&CockById(31), &cab);
  struct {
    const char* Name;
    int8_t Page10, Cab;
    float Pipe, Reservoir5, Control;  // section 1's brake pipe, volumes 5 and 3 after
  } cases[] = {
      // the valve in release fills the pipe (15 l at 4.0) from 8 through 13 only with the cab cock
      // open; with it at 0, 881 feeds 5 (55 l) from 3 (10 l at 4.0) through 10
      {"cab cock 0, page-10 cock 2", 2, 0, 4.0f, 0.17814f, 3.02020f},
      {"cab cock 1, page-10 cock 0", 0, 1, 5.10390f, 0.0f, 4.0f},
      // position 2, which only a test gives the two-position cab cock: 5 from 8 (8.0) through 10
      {"cab cock 2", 0, 2, 4.0f, 0.25193f, 4.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    CabControls.Valve395Position = Valve395Release;
    Air.Cocks[4].Position = c.Page10;
    Air.Cocks[15].Position = c.Cab;
    SetCock(881, 1);
    SetP(8, 8.0f);
    SetP(3, 4.0f);
    SetP(5, 0.0f);
    Section(1).BrakePipe.Pressure = 4.0f;
    Step();
    EXPECT_NEAR(Section(1).BrakePipe.Pressure, c.Pipe, Tol);
    EXPECT_NEAR(P(5), c.Reservoir5, Tol);
    EXPECT_NEAR(P(3), c.Control, Tol);
  }
}

TEST_F(Vl82Pneumatics, EptCommandSurvivesOnlyWhile8963IsLive) {
  struct {
    int32_t Position;
    uint8_t Live;
    int8_t Command;
  } cases[] = {
      {Valve395Service, 1, 2},  {Valve395Service, 0, 0},   {Valve395Emergency, 0, 0},
      {Valve395Lap, 1, 1},      {Valve395Lap, 0, 0},       {Valve395Release, 1, 0},
      {Valve395SlowService, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.Position << ", 8963 live " << int{c.Live});
    CabControls.Valve395Position = c.Position;
    ElementById(8963).Potential = c.Live;
    Step();
    EXPECT_EQ(CabIndications.EptCommand, c.Command);
  }
}

// The safety device holds its EPK valve only with its feed wire live behind breaker 21101.
TEST_F(Vl82Pneumatics, SafetyDeviceIsSuppliedBy2001AndBreaker21101Together) {
  struct {
    uint8_t Feed, Breaker, Hold;
  } cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "2001 " << int{c.Feed} << ", breaker " << int{c.Breaker});
    SetUp();
    SwitchById(1501).Position = 1;
    CabControls.VigilanceKeyZ = 1;  // acknowledged: the device would hold
    ElementById(2001).Potential = c.Feed;
    BreakerById(21101).On = c.Breaker;
    Step();
    EXPECT_EQ(Safety.EpkHold, c.Hold);
    if (c.Hold == 0) {
      EXPECT_EQ(CabIndications.AlsnLamp, 0);  // an unfed device shows no lamp
    }
  }
}

// Service braking commands the EPT brake. A distributor cut out by its cock is not stepped; the
// slash key releases the locomotive's two, never the cars'.
TEST_F(Vl82Pneumatics, DistributorsStepByTheirCocksAndTheSlashKey) {
  struct {
    const char* Name;
    int8_t Cock111, Cock112;
    uint8_t Slash, Cars;  // Cars: 819412 live
    int32_t S1, S2, Train;  // EptMode after: 0 not stepped, 1 release, 3 brake
  } cases[] = {
      {"both cocks open", 1, 1, 0, 1, 3, 3, 3},
      {"111 only", 1, 0, 0, 1, 3, 0, 3},
      {"112 only", 0, 1, 0, 1, 0, 3, 3},
      {"slash held", 1, 1, 1, 1, 1, 1, 3},
      {"cars' wire dead", 1, 1, 0, 0, 3, 3, 1},
      {"both cut out, slash held", 0, 0, 1, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    CabControls.Valve395Position = Valve395Service;
    ElementById(8963).Potential = 1;
    ElementById(819412).Potential = c.Cars;
    SetCock(111, c.Cock111);
    SetCock(112, c.Cock112);
    Vl82.SlashKeyHeld = c.Slash;
    for (TAirDistributor* ad : {&Section(1), &Section(2), &TrainAd()}) ad->EptMode = 0;
    Step();
    EXPECT_EQ(CabIndications.EptCommand, 2);
    EXPECT_EQ(Section(1).EptMode, c.S1);
    EXPECT_EQ(Section(2).EptMode, c.S2);
    EXPECT_EQ(TrainAd().EptMode, c.Train);
  }
}

TEST_F(Vl82Pneumatics, SectionReservoirsFillThroughTheirCocks) {
  struct TSectionIds {
    int32_t FeedCock, Control, SourceCock, ReservoirCock, Reservoir, Switch, Pantograph;
    int32_t SupplyCock, Supply;
  };
  const TSectionIds sections[] = {{851, 3, 31, 881, 5, 1101, 33, 871, 71},
                                  {852, 4, 32, 882, 6, 1102, 44, 872, 72}};
  struct {
    const char* Name;
    int8_t FeedCock, Source, ReservoirCock, SupplyCock, Switch;
    float Main, Control, Supply;  // volumes 8, the control reservoir and the supply before
    float ControlAfter, ReservoirAfter, PantographAfter, SupplyAfter;
  } cases[] = {
      // 8 (1800 l) into the control reservoir (10 l) through 20, which may overshoot 5.0
      {"feed from 1.0", 1, 1, 0, 0, 0, 9.0f, 1.0f, 0.0f, 6.54256f, 0.0f, 0.0f, 0.0f},
      {"feed from 4.9", 1, 1, 0, 0, 0, 9.0f, 4.9f, 0.0f, 8.86787f, 0.0f, 0.0f, 0.0f},
      {"full at 5.0", 1, 1, 0, 0, 0, 9.0f, 5.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f},
      {"main not above", 1, 1, 0, 0, 0, 4.0f, 4.5f, 0.0f, 4.5f, 0.0f, 0.0f, 0.0f},
      {"feed cock closed", 0, 1, 0, 0, 0, 9.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
      // the reservoir (55 l) from the control reservoir at 4.0, or from 8 at 9.0, through 10
      {"reservoir from the control reservoir", 0, 0, 1, 0, 0, 9.0f, 4.0f, 0.0f, 3.02020f, 0.17814f, 0.0f, 0.0f},
      {"reservoir from the main", 0, 2, 1, 0, 0, 9.0f, 4.0f, 0.0f, 4.0f, 0.26722f, 0.0f, 0.0f},
      {"reservoir cock closed", 0, 0, 0, 0, 0, 9.0f, 4.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f},
      {"source cock at 1 feeds nothing", 0, 1, 1, 0, 0, 9.0f, 4.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f},
      // the pantograph valve's supply copies the control reservoir while its switch is on
      {"pantograph switch on", 0, 1, 0, 0, 1, 9.0f, 4.0f, 0.0f, 4.0f, 0.0f, 4.0f, 0.0f},
      // the supply reservoir (20 l) from 8 through 10 to 0.73485, then from the control
      // reservoir at 4.0: 1.17746, the control reservoir 3.11477
      {"supply from both", 0, 1, 0, 1, 0, 9.0f, 4.0f, 0.0f, 3.11477f, 0.0f, 0.0f, 1.17746f},
      // 8 at 2.0 (above the supply) gives first, then the control reservoir
      {"supply with the main low", 0, 1, 0, 1, 0, 2.0f, 4.0f, 0.0f, 3.06359f, 0.0f, 0.0f, 0.81461f},
      {"supply already above both", 0, 1, 0, 1, 0, 2.0f, 4.0f, 6.0f, 4.0f, 0.0f, 0.0f, 6.0f},
      {"supply cock closed", 0, 1, 0, 0, 0, 9.0f, 4.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const TSectionIds& s : sections) {
    const TSectionIds& other = &s == &sections[0] ? sections[1] : sections[0];
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "control reservoir " << s.Control << ": " << c.Name);
      SetUp();
      SetCock(s.FeedCock, c.FeedCock);
      SetCock(s.SourceCock, c.Source);
      SetCock(s.ReservoirCock, c.ReservoirCock);
      SetCock(s.SupplyCock, c.SupplyCock);
      SwitchById(s.Switch).Position = c.Switch;
      SetP(8, c.Main);
      SetP(s.Control, c.Control);
      SetP(s.Supply, c.Supply);
      SetP(s.Pantograph, 7.0f);  // rewritten every step
      // The cab cock 31 also joins the driver's brake valve to the pipe: at the equalising
      // reservoir's pressure the valve moves no air.
      Section(1).BrakePipe.Pressure = P(1);
      Step();
      EXPECT_NEAR(P(s.Control), c.ControlAfter, Tol);
      EXPECT_NEAR(P(s.Reservoir), c.ReservoirAfter, Tol);
      EXPECT_NEAR(P(s.Pantograph), c.PantographAfter, Tol);
      EXPECT_NEAR(P(s.Supply), c.SupplyAfter, Tol);
      // the other section's reservoirs take nothing
      EXPECT_EQ(P(other.Control), 0.0f);
      EXPECT_EQ(P(other.Reservoir), 0.0f);
      EXPECT_EQ(P(other.Supply), 0.0f);
    }
  }
}

TEST_F(Vl82Pneumatics, MainReservoirVentsLeaksAndBlowsItsSafetyValve) {
  struct {
    const char* Name;
    int8_t Vent9993, Vent9994;
    float Start;
    int Plays;
    float End;
  } cases[] = {
      // the leak alone (k = 1): 8.0 - sqrt(8 x 6e-6) x 20 / 1800
      {"leak only", 0, 0, 8.0f, 0, 7.999923f},
      // each open vent (k = 100) first
      {"9993 open", 1, 0, 8.0f, 0, 7.992225f},
      {"9994 open", 0, 1, 8.0f, 0, 7.992225f},
      {"both vents open", 1, 1, 8.0f, 0, 7.984531f},
      // still above 10.0 after the leak: the valve sounds and vents with k = 64
      {"safety valve at 10.5", 0, 0, 10.5f, 1, 10.494268f},
      {"safety valve at 10.001", 0, 0, 10.001f, 1, 9.995406f},
      {"10.0 leaks below the valve", 0, 0, 10.0f, 0, 9.999914f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetCock(9993, c.Vent9993);
    SetCock(9994, c.Vent9994);
    SetP(8, c.Start);
    TakeSoundLog();
    Step();
    int plays = 0;
    for (const std::string& op : TakeSoundLog()) plays += op == "play 8";
    EXPECT_EQ(plays, c.Plays);
    EXPECT_NEAR(P(8), c.End, 1e-5f);
  }
}

// From the loader's random cocks and pressures, with every brake-valve position, both handles'
// ends, the slash key and a moving train: no pressure ever turns negative, infinite or NaN.
TEST_F(Vl82Pneumatics, LongRunFromTheLoadKeepsEveryPressureFinite) {
  ResetAll();
  Load();  // the load's own cocks and pressures
  while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
  RunValues.WagonsAmount = 10;
  SwitchById(1501).Position = 1;
  ElementById(2001).Potential = 1;
  BreakerById(21101).On = 1;
  const int32_t positions[] = {1, 2, 3, 4, 50, 5, 6, 2};
  for (int32_t i = 0; i < 4000; ++i) {
    CabControls.Valve395Position = positions[(i / 500) % 8];
    CabControls.Valve254Position = (i / 300) % 6 - 1;
    Vl82.SlashKeyHeld = (i / 700) % 2;
    ElementById(8963).Potential = (i / 900) % 2;
    Train.SpeedKmh = static_cast<double>(i % 1000) / 8;
    Step();
  }
  for (const TAirVolume& v : Air.AirVolumes) {
    SCOPED_TRACE(v.Id);
    EXPECT_TRUE(std::isfinite(v.Pressure));
    EXPECT_GE(v.Pressure, 0.0f);
  }
  for (const TAirDistributor* ad : {&Section(1), &Section(2), &TrainAd()})
    for (const TAirVolume* v : {&ad->BrakePipe, &ad->AuxReservoir, &ad->BrakeCylinder}) {
      EXPECT_TRUE(std::isfinite(v->Pressure));
      EXPECT_GE(v->Pressure, 0.0f);
    }
}

}  // namespace
}  // namespace vl82_test
