// The ChS4 family's air system, one stage-B step at a time, on the loaded ChS4. Each test starts
// from a quiet locomotive (every cock closed, the brake valve on lap without feed, the safety
// device's key off, both distributors on lap, the main switch's holding coil fed), so one step
// moves only the air the test opens a way for. The figures follow the air-flow law: venting V
// litres at p through d takes sqrt(p x 6e-6) x d x d x 20 / V.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_values.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "devices/lpt_cab.h"
#include "tests/locos/chs4_fixture.h"

namespace chs4_test {
namespace {

constexpr float Tol = 1e-4f;

float P(int32_t Id) { return VolumeById(Id).Pressure; }
void SetP(int32_t Id, float Pressure) { VolumeById(Id).Pressure = Pressure; }
void SetCock(int32_t Id, int8_t Position) { CockById(Id).Position = Position; }
TAirDistributor& Loco() { return Gear.Sections[1].AirDistributor; }
TAirDistributor& TrainAd() { return Air.TrainAirDistributor; }
uint8_t Closed(int32_t Id) { return ElementById(Id).Closed; }

class Chs4Pneumatics : public Chs4Test {
 protected:
  void SetUp() override {
    Chs4Test::SetUp();
    Load(Model);
    for (TCock& c : Air.Cocks) c.Position = 0;
    CabControls.Valve395Position = Valve395LapNoFeed;
    SwitchById(1505).Position = 0;
    Loco().Mode = 3;
    TrainAd().Mode = 3;
    Train.SpeedKmh = 0.0;
    ElementById(61).ReturnState = rsLoad;
    ElementById(62).ReturnState = rsNone;
    ElementById(6).Closed = 0;
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    TakeSoundLog();
  }
  void Step() { Chs4FamilyStepPneumatics(Model); }
  TChs4Model Model = Chs4Model();
};

TEST_F(Chs4Pneumatics, BrakePipeCouplesToTheTrainByTheNumberOfCars) {
  struct {
    const char* Name;
    int32_t Cars;
    int8_t EndCock, OtherEndCock, Plug;
    double Volume;
    float Loco, Train;
  } cases[] = {
      // ((30 - 15) x 4.0 + 15 x 5.0) / 30 = 4.5 in both pipes
      {"3 cars", 3, 1, 0, 0, 30, 4.5f, 4.5f},
      // (485 x 4.0 + 75) / 500 = 4.03
      {"50 cars", 50, 1, 0, 0, 500, 4.03f, 4.03f},
      // 10 is not above 15: the train's pipe follows the locomotive's
      {"1 car", 1, 1, 0, 0, 10, 5.0f, 5.0f},
      // no cars: the open end vents the 15-litre pipe by 25:
      // 5.0 - sqrt(5 x 6e-6) x 625 x 20 / 15 = 5.0 - 4.56435 = 0.43565
      {"no cars", 0, 1, 0, 0, 0, 0.43565f, 5.0f},
      {"end cock closed", 3, 0, 0, 0, 10, 5.0f, 4.0f},
      {"plug in the pipe", 3, 1, 0, 1, 10, 5.0f, 4.0f},
      // 4.5 after the coupling, then vented by 15: 4.5 - sqrt(4.5 x 6e-6) x 225 x 20 / 15 = 2.94115
      {"other end cock open", 3, 1, 1, 0, 30, 2.94115f, 4.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    RunValues.WagonsAmount = c.Cars;
    SetCock(9712, c.EndCock);
    SetCock(9713, c.OtherEndCock);
    InstructorEventState(70) = c.Plug;
    Loco().BrakePipe.Pressure = 5.0f;
    TrainAd().BrakePipe.Pressure = 4.0f;
    Step();
    EXPECT_DOUBLE_EQ(Sim.TrainPipeVolume, c.Volume);
    EXPECT_NEAR(Loco().BrakePipe.Pressure, c.Loco, Tol);
    EXPECT_NEAR(TrainAd().BrakePipe.Pressure, c.Train, Tol);
    EXPECT_EQ(P(377), Loco().BrakePipe.Pressure);  // the pressure relay's volume follows the pipe
  }
}

TEST_F(Chs4Pneumatics, GovernorsKeepTheirContactsBetweenTheLimits) {
  struct {
    int32_t Element, Volume;
    std::vector<float> Pressures;
    std::vector<uint8_t> ClosedAfter;
  } cases[] = {
      // main compressors: closed below 7.5, open above 9.0, unchanged in between
      {43012, 902, {9.0f, 8.0f, 7.5f, 7.49f, 8.0f, 9.0f, 9.01f, 8.5f}, {0, 0, 0, 1, 1, 1, 0, 0}},
      // auxiliary compressor: 8.0 .. 8.5
      {80812, 808, {8.5f, 8.0f, 7.99f, 8.2f, 8.5f, 8.51f, 8.2f}, {0, 0, 1, 1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Element);
    ElementById(c.Element).Closed = 0;
    for (size_t i = 0; i < c.Pressures.size(); ++i) {
      SetP(c.Volume, c.Pressures[i]);
      Step();
      EXPECT_EQ(Closed(c.Element), c.ClosedAfter[i]) << "at " << c.Pressures[i];
    }
  }
}

TEST_F(Chs4Pneumatics, AuxiliaryGovernorReadsThePantographReservoirThroughCock998) {
  ElementById(80812).Closed = 0;
  SetP(808, 8.4f);
  SetP(9171, 7.9f);
  Step();  // cock 998 closed: 808 keeps 8.4, inside the band
  EXPECT_EQ(P(808), 8.4f);
  EXPECT_EQ(Closed(80812), 0);
  SetCock(998, 1);
  Step();  // 808 := 9171 = 7.9, below 8.0
  EXPECT_EQ(P(808), 7.9f);
  EXPECT_EQ(Closed(80812), 1);
}

TEST_F(Chs4Pneumatics, SafetyValveBlowsAboveTen) {
  struct {
    float Start;
    int Plays;
    float End;
  } cases[] = {
      // leak by 1: 10.5 - sqrt(10.5 x 6e-6) x 20 / 1000 = 10.49984; then by 5: - 0.00397 = 10.49587
      {10.5f, 1, 10.49587f},
      // 10.001 - 0.000155 = 10.00085, still above 10.0; then - sqrt(10.00085 x 6e-6) x 25 x 20 /
      // 1000 = - 0.00387: 9.99697
      {10.001f, 1, 9.99697f},
      // 10.0 - 0.000155 = 9.99985: no longer above
      {10.0f, 0, 9.99985f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Start);
    SetP(902, c.Start);
    Step();
    int plays = 0;
    for (const std::string& op : TakeSoundLog()) plays += op == "play 8";
    EXPECT_EQ(plays, c.Plays);
    EXPECT_NEAR(P(902), c.End, Tol);
  }
}

TEST_F(Chs4Pneumatics, MainSwitchDriveFillsThroughTheClosingCoilAndVentsWithoutTheHoldingCoil) {
  struct {
    const char* Name;
    uint8_t Holding, Closing, SwitchClosed;
    float Drive, Reservoir;  // volumes 6 and 906 before
    float DriveAfter, ReservoirAfter;
  } cases[] = {
      // 906 -> 6 through 20: 3 litres take sqrt(8 x 6e-6) x 400 x 20 / 3 = 18.5, capped at 8.0,
      // which costs 906 only 8 x 3 / 120 = 0.2: both 7.8; then 906 leaks by 0.5:
      // 7.8 - sqrt(7.8 x 6e-6) x 0.25 x 20 / 120 = 7.79971
      {"closing coil fills", 1, 1, 0, 0.0f, 8.0f, 7.8f, 7.79971f},
      // the holding coil dropped with the switch closed: 6 empties (18.2 > 7.8) and 906 loses
      // sqrt(7.8 x 6e-6) x 400 x 20 / 120 = 0.45607, then the leak: 7.34365
      {"holding coil dropped, switch closed", 0, 0, 1, 7.8f, 7.8f, 0.0f, 7.34365f},
      // with the switch open only volume 6 vents; 906 only leaks
      {"holding coil dropped, switch open", 0, 0, 0, 7.8f, 7.8f, 0.0f, 7.79971f},
      // both: first the venting, then the fill from 906 at 7.34393 into the empty drive
      {"both coils, switch closed", 0, 1, 1, 7.8f, 7.8f, 7.16033f, 7.16006f},
      {"holding coil fed", 1, 0, 1, 7.8f, 7.8f, 7.8f, 7.79971f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ElementById(61).ReturnState = c.Holding;
    ElementById(62).ReturnState = c.Closing;
    ElementById(6).Closed = c.SwitchClosed;
    SetP(6, c.Drive);
    SetP(906, c.Reservoir);
    Step();
    EXPECT_NEAR(P(6), c.DriveAfter, Tol);
    EXPECT_NEAR(P(906), c.ReservoirAfter, Tol);
  }
}

TEST_F(Chs4Pneumatics, RelayReservoirsFillFromThePipeAndTheMainReservoir) {
  // Pipe (15 l) at 5.0 into 9041 (120 l) at 4.0 through 5: the small one gives
  // sqrt(1 x 6e-6) x 25 x 20 / 120 x 120 / 15 = 0.08165: 4.91835 and 4.01021.
  SetCock(9931, 1);
  Loco().BrakePipe.Pressure = 5.0f;
  SetP(9041, 4.0f);
  SetP(9042, 4.0f);
  Step();
  EXPECT_NEAR(Loco().BrakePipe.Pressure, 4.91835f, Tol);
  EXPECT_NEAR(P(9041), 4.01021f, Tol);
  EXPECT_EQ(P(9042), 4.0f);  // cock 9932 closed

  // Not above the reservoir: no flow back into the pipe.
  SetP(9041, 6.0f);
  Step();
  EXPECT_EQ(P(9041), 6.0f);

  // From the main reservoir (1000 l at 9.0) into 9041 at 4.0: 4.0 + sqrt(5 x 6e-6) x 25 x 20 /
  // 120 = 4.02282.
  SetCock(9931, 0);
  SetCock(9881, 1);
  SetP(902, 9.0f);
  SetP(9041, 4.0f);
  Step();
  EXPECT_NEAR(P(9041), 4.02282f, Tol);
}

TEST_F(Chs4Pneumatics, ControlAirFillsUpToFiveAndKeepsItsAirWhenTheMainReservoirRunsDown) {
  // Through cock 982 the control air (120 l), which the tap changer's drive and the reversers work
  // on, fills from the main reservoir (1000 l) while below 5.0: at 9.0 into 4.0 through 15,
  // 4.0 + sqrt(5 x 6e-6) x 225 x 20 / 120 = 4.20540.
  SetCock(982, 1);
  struct {
    const char* Name;
    float Main, Control, ControlAfter;
  } cases[] = {
      {"fills below 5.0", 9.0f, 4.0f, 4.20540f},
      {"full at 5.0", 9.0f, 5.0f, 5.0f},
      // A fast leak fed through the brake valve has emptied the main reservoir: no air flows back,
      // or the tap changer could not run to zero and the main switch never close again.
      {"main reservoir below it", 1.0f, 4.9f, 4.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetP(902, c.Main);
    SetP(903, c.Control);
    Step();
    EXPECT_NEAR(P(903), c.ControlAfter, Tol);
  }
}

TEST_F(Chs4Pneumatics, SpeedGovernorFillsItsVolumeFromEightyKmh) {
  struct {
    const char* Name;
    int8_t Cock1002, Cock1021;
    float Speed, V937, V910;
    float After937, After910;
  } cases[] = {
      // auxiliary reservoir (57 l) at 5.0 into 937 (5 l): 0 + sqrt(5 x 6e-6) x 25 x 20 / 5 =
      // 0.54772; 937 -> 910 (equal sizes) moves sqrt(0.54772 x 6e-6) x 25 x 20 / 5 = 0.18128,
      // more than a quarter of 0.54772: both take the mean 0.27386
      {"80 km/h from the reservoir", 1, 0, 80.0f, 0.0f, 0.0f, 0.27386f, 0.27386f},
      {"-80 km/h counts by its size", 1, 0, -80.0f, 0.0f, 0.0f, 0.27386f, 0.27386f},
      // below 80 km/h 910 vents by 5: 0.5 - sqrt(0.5 x 6e-6) x 25 x 20 / 5 = 0.32679
      {"79.9 km/h", 1, 0, 79.9f, 0.0f, 0.5f, 0.54772f, 0.32679f},
      // valve No. 254 line (10 l) at 3.0 into 937: 0 + sqrt(3 x 6e-6) x 25 x 20 / 5 = 0.42426
      {"from the valve No. 254 line", 0, 1, 0.0f, 0.0f, 0.0f, 0.42426f, 0.0f},
      // both cocks closed: 937 vents by 5: 1.0 - sqrt(6e-6) x 25 x 20 / 5 = 0.75505
      {"both cocks closed", 0, 0, 0.0f, 1.0f, 0.0f, 0.75505f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetCock(1002, c.Cock1002);
    SetCock(1021, c.Cock1021);
    Loco().AuxReservoir.Pressure = 5.0f;
    SetP(9381, 3.0f);
    SetP(937, c.V937);
    SetP(910, c.V910);
    Gear.Wheelsets[1].WheelSpeedKmh = c.Speed;
    Step();
    EXPECT_NEAR(P(937), c.After937, Tol);
    EXPECT_NEAR(P(910), c.After910, Tol);
  }
}

TEST_F(Chs4Pneumatics, RelayOutputFollowsTheControlVolumeRaisedByTheSpeedGovernor) {
  // 915 is held at 0.75 x the distributor's cylinder (4.0) = 3.0; the relay's set pressure is
  // (2 x p910 + 1) x 3.0.
  struct {
    const char* Name;
    float V910, Speed;
    int8_t RelayCock;
    float Output;
  } cases[] = {
      // set 3.0 below the output at 4.0: vent by min(1.0 x 10, 10):
      // 4.0 - sqrt(4 x 6e-6) x 100 x 20 / 30 = 3.67340
      {"slow: vents toward 3.0", 0.0f, 0.0f, 1, 3.67340f},
      // governor volume at 0.5 (937 kept equal): set 6.0 above 4.0, fill from 9041 at 8.0 by 10:
      // 4.0 + sqrt(4 x 6e-6) x 100 x 20 / 30 = 4.32660
      {"fast: fills toward 6.0", 0.5f, 90.0f, 1, 4.32660f},
      {"fast, relay cock closed: no fill", 0.5f, 90.0f, 0, 4.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Loco().BrakeCylinder.Pressure = 4.0f;
    Loco().AuxReservoir.Pressure = c.V910;
    SetCock(1002, 1);  // keeps 937 at the reservoir's pressure
    SetP(915, 3.0f);
    SetP(937, c.V910);
    SetP(910, c.V910);
    SetP(9041, 8.0f);
    SetP(9352, 4.0f);
    SetCock(9911, c.RelayCock);
    Gear.Wheelsets[1].WheelSpeedKmh = c.Speed;
    Step();
    EXPECT_EQ(P(915), 3.0f);
    EXPECT_NEAR(P(9352), c.Output, Tol);
  }
}

TEST_F(Chs4Pneumatics, BogieTwoRelayFollowsBogieOnesOutput) {
  // 9322 (30 l) toward 9352 = 3.0 (set and kept: 915 3.0, 910 0): d = min(3.0 x 10, 10) = 10,
  // from 9042 (120 l) at 8.0: 0 + sqrt(8 x 6e-6) x 100 x 20 / 30 = 0.46188
  Loco().BrakeCylinder.Pressure = 4.0f;
  SetP(915, 3.0f);
  SetP(9352, 3.0f);
  SetP(9322, 0.0f);
  SetCock(9912, 1);
  Step();
  EXPECT_NEAR(P(9322), 0.46188f, Tol);
  EXPECT_NEAR(P(9042), 8.0f - 0.46188f / 4, Tol);
}

TEST_F(Chs4Pneumatics, BrakeCylindersFollowTheRelayOrTheValve254Line) {
  struct {
    const char* Name;
    int8_t RelayCock, ValveCock;
    float Output, Line, Cylinder;
    float LineAfter, CylinderAfter;
  } cases[] = {
      // relay output 3.0 into the empty cylinder (both 30 l) through 10: sqrt(3 x 6e-6) x 100 x
      // 20 / 30 = 0.28284
      {"relay fills", 1, 0, 3.0f, 0.0f, 0.0f, 0.0f, 0.28284f},
      // cylinder above the relay output: it equalizes with the valve No. 254 line (10 l) at 0:
      // 0 + sqrt(3.5 x 6e-6) x 100 x 20 / 10 = 0.91652 into the line, 0.30551 out of the cylinder
      {"releases through the 254 line", 1, 1, 3.0f, 0.0f, 3.5f, 0.91652f, 3.19449f},
      {"above the output, 254 cock closed: held", 1, 0, 3.0f, 0.0f, 3.5f, 0.0f, 3.5f},
      // relay cock closed: the 254 line at 3.0 brakes the cylinder at 1.0 by itself:
      // the cylinder gains sqrt(2 x 6e-6) x 100 x 20 / 30 = 0.23094, the line loses 0.69282
      {"valve No. 254 brakes", 0, 1, 3.0f, 3.0f, 1.0f, 2.30718f, 1.23094f},
      // the relay first (0.28284), then the line at 2.0 still above: the mean 1.14142
      {"relay, then the line", 1, 1, 3.0f, 2.0f, 0.0f, 1.14142f, 1.14142f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const int32_t bogie : {1, 2}) {
      SCOPED_TRACE(bogie);
      SetUp();
      Loco().BrakeCylinder.Pressure = 4.0f;  // keeps 915 at 3.0, so the relays hold 3.0
      SetP(915, 3.0f);
      const int32_t cylinder = bogie == 1 ? 9111 : 9116;
      SetP(9352, c.Output);
      SetP(9322, c.Output);
      SetP(9381, c.Line);
      SetP(cylinder, c.Cylinder);
      SetCock(bogie == 1 ? 9901 : 9902, c.RelayCock);
      SetCock(bogie == 1 ? 9841 : 9842, c.ValveCock);
      Step();
      EXPECT_NEAR(P(9381), c.LineAfter, Tol);
      EXPECT_NEAR(P(cylinder), c.CylinderAfter, Tol);
    }
  }
}

TEST_F(Chs4Pneumatics, DrumsFollowTheirValvesAndStayOnEqualPressures) {
  struct {
    const char* Name;
    float A, B;            // forward / run valve, backward / off valve
    int8_t DirectionBefore;
    int8_t Direction;
    uint8_t ConnectedBefore, Connected;
  } cases[] = {
      {"forward", 5.0f, 0.0f, -1, 1, 0, 1},
      {"backward", 0.0f, 5.0f, 1, -1, 1, 0},
      {"equal keeps backward", 2.0f, 2.0f, -1, -1, 0, 0},
      {"equal keeps forward", 0.0f, 0.0f, 1, 1, 1, 1},
  };
  struct {
    int32_t Bogie, Forward, Backward, Run, Off;
  } drums[] = {{1, 3121, 3122, 7121, 7122}, {2, 13122, 13121, 17121, 17122}};
  for (const auto& d : drums) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "bogie " << d.Bogie << " " << c.Name);
      TBogie& bogie = Gear.Bogies[d.Bogie];
      bogie.Direction = c.DirectionBefore;
      bogie.MotorsConnected = c.ConnectedBefore;
      SetP(d.Forward, c.A);
      SetP(d.Backward, c.B);
      SetP(d.Run, c.A);
      SetP(d.Off, c.B);
      Step();
      EXPECT_EQ(bogie.Direction, c.Direction);
      EXPECT_EQ(bogie.MotorsConnected, c.Connected);
    }
  }
}

TEST_F(Chs4Pneumatics, LoaderDirectionStandsWhileNoValveHasAir) {
  Step();
  EXPECT_EQ(Gear.Bogies[1].Direction, 1);
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);
}

TEST_F(Chs4Pneumatics, SandingWhileTheSandValveIsAboveTwo) {
  const struct {
    float Valve;
    uint8_t Sanding;
  } cases[] = {{0.0f, 0}, {2.0f, 0}, {2.01f, 1}, {6.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Valve);
    SetP(4711, c.Valve);
    Step();
    EXPECT_EQ(Gear.Sections[1].Sanding, c.Sanding);
  }
}

TEST_F(Chs4Pneumatics, SlashKeyAndPanelInput37StepTheDistributorWithoutTheEpt) {
  // Valve No. 395 in service braking commands the EPT brake (2); with the EPT supplied the
  // distributor's EPT part brakes (mode 3), without it it releases (mode 1).
  struct {
    const char* Name;
    bool Slash;
    int8_t Panel;  // -1 panel off
    bool Input37;
    int8_t Cock983;
    int32_t EptMode;
  } cases[] = {
      {"EPT supplied", false, -1, false, 1, 3},
      {"/ held", true, -1, false, 1, 1},
      {"panel, input 37 set", false, 1, true, 1, 1},
      {"panel, input 37 clear", false, 1, false, 1, 3},
      {"input 37 with the panel off", false, -1, true, 1, 3},
      {"/ held, distributor cut out", true, -1, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    CabControls.Valve395Position = Valve395Service;
    ElementById(8963).Potential = 1;
    SetCock(983, c.Cock983);
    Loco().EptMode = 0;
    if (c.Slash) HeldKeys.insert(0xBF);
    if (c.Panel == 1 && c.Input37) SetPanelInputs({37});
    if (c.Panel == 1 && !c.Input37) SetPanelInputs({});
    if (c.Panel == -1 && c.Input37) LptCab.LptInputs[37] = 1;
    Step();
    EXPECT_EQ(CabIndications.EptCommand, 2);
    EXPECT_EQ(Loco().EptMode, c.EptMode);
  }
}

TEST_F(Chs4Pneumatics, NoEptSupplyNoEptCommand) {
  CabControls.Valve395Position = Valve395Service;
  SetCock(983, 1);
  ElementById(8963).Potential = 0;
  Step();
  EXPECT_EQ(CabIndications.EptCommand, 0);
  EXPECT_EQ(Loco().EptMode, 1);
}

TEST_F(Chs4Pneumatics, Valve254FillsItsLineFromTheMainReservoir) {
  // Handle at 3: the line (10 l) below 3.0 - 0.2 fills from 902 through 1 + 3 = 4:
  // 0 + sqrt(9 x 6e-6) x 16 x 20 / 10 = 0.23515
  SetCock(9811, 1);
  SetCock(9812, 1);
  CabControls.Valve254Position = 3;
  SetP(902, 9.0f);
  Step();
  EXPECT_NEAR(P(9381), 0.23515f, Tol);
  SetCock(9811, 0);
  SetP(9381, 0.0f);
  Step();
  EXPECT_EQ(P(9381), 0.0f);
}

}  // namespace
}  // namespace chs4_test

namespace chs4_test {
namespace {

// From the loader's cocks and pressures, with every brake-valve position and both sides of the
// speed governor: no pressure ever turns negative, infinite or NaN.
TEST_F(Chs4Test, LongRunFromTheLoadKeepsEveryPressureFinite) {
  Load();
  while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
  RunValues.WagonsAmount = 10;
  const int32_t positions[] = {1, 2, 3, 4, 50, 5, 6, 2};
  for (int32_t i = 0; i < 4000; ++i) {
    CabControls.Valve395Position = positions[(i / 500) % 8];
    CabControls.Valve254Position = (i / 300) % 6 - 1;
    Gear.Wheelsets[1].WheelSpeedKmh = static_cast<float>(i % 1000) / 8;
    ElementById(62).ReturnState = i % 700 < 20 ? rsLoad : rsNone;
    Chs4FamilyStepPneumatics(Chs4Model());
  }
  for (const TAirVolume& v : Air.AirVolumes) {
    SCOPED_TRACE(v.Id);
    EXPECT_TRUE(std::isfinite(v.Pressure));
    EXPECT_GE(v.Pressure, 0.0f);
  }
  for (const TAirDistributor* ad : {&Loco(), &TrainAd()})
    for (const TAirVolume* v : {&ad->BrakePipe, &ad->AuxReservoir, &ad->BrakeCylinder}) {
      EXPECT_TRUE(std::isfinite(v->Pressure));
      EXPECT_GE(v->Pressure, 0.0f);
    }
}

}  // namespace
}  // namespace chs4_test
