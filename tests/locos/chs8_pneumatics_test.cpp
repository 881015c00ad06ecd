// The ChS8's air system, one stage-B step at a time, on the loaded ChS8. Each test starts from a
// quiet locomotive (every cock closed, the brake valve on lap without feed, the safety device's key
// off, the distributors on lap, both main switches' holding coils fed), so one step moves only the
// air the test opens a way for. The figures follow the air-flow law: venting V litres at p by a
// factor k takes sqrt(p x 6e-6) x k x 20 / V.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_values.h"
#include "base/settings.h"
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
#include "tests/locos/chs8_fixture.h"

namespace chs8_test {
namespace {

constexpr float Tol = 1e-4f;

float P(int32_t Id) { return VolumeById(Id).Pressure; }
void SetP(int32_t Id, float Pressure) { VolumeById(Id).Pressure = Pressure; }
void SetCock(int32_t Id, int8_t Position) { CockById(Id).Position = Position; }
TAirDistributor& Section(int32_t S) { return Gear.Sections[S].AirDistributor; }
TAirDistributor& TrainAd() { return Air.TrainAirDistributor; }
uint8_t Closed(int32_t Id) { return ElementById(Id).Closed; }

class Chs8Pneumatics : public loco_test::TModelStepTest<TChs8> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TChs8>::SetUp();
    Load();
    for (TCock& c : Air.Cocks) c.Position = 0;
    CabControls.Valve395Position = Valve395LapNoFeed;
    SwitchById(1505).Position = 0;
    for (int32_t s = 1; s <= 2; ++s) Section(s).Mode = 3;
    TrainAd().Mode = 3;
    Train.SpeedKmh = 0.0;
    for (int32_t e : {60041, 60042}) ElementById(e).ReturnState = rsLoad;
    for (int32_t e : {60051, 60052}) ElementById(e).ReturnState = rsNone;
    for (int32_t e : {60001, 60002}) ElementById(e).Closed = 0;
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    TakeSoundLog();
  }
  static void Step() { Chs8StepPneumatics(); }
};

TEST_F(Chs8Pneumatics, BrakePipesCoupleToTheTrainByEndCockPlugAndWagons) {
  struct {
    const char* Name;
    int32_t Wagons;
    int8_t EndCock, Plug;
    double Volume;
    float Section1, Section2, Train;
  } cases[] = {
      // end cock closed or a plug: section 2 copies section 1, the train keeps its air
      {"end cock closed", 4, 0, 0, 10, 5.0f, 5.0f, 4.0f},
      {"plug in the pipe", 4, 1, 1, 10, 5.0f, 5.0f, 4.0f},
      // 20 and 30 litres are not above the locomotive's 30: the train and section 2 copy section 1
      {"2 wagons", 2, 1, 0, 20, 5.0f, 5.0f, 5.0f},
      {"3 wagons", 3, 1, 0, 30, 5.0f, 5.0f, 5.0f},
      // (10 x 4.0 + 15 x 5.0 + 15 x 4.6) / 40 = 4.6 in all three
      {"4 wagons", 4, 1, 0, 40, 4.6f, 4.6f, 4.6f},
      // (470 x 4.0 + 75 + 69) / 500 = 4.048
      {"50 wagons", 50, 1, 0, 500, 4.048f, 4.048f, 4.048f},
      // no wagons: the open end vents section 1 by 400 after the copies:
      // 5.0 - sqrt(5 x 6e-6) x 400 x 20 / 15 = 2.07881
      {"no wagons", 0, 1, 0, 0, 2.07881f, 5.0f, 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    RunValues.WagonsAmount = c.Wagons;
    SetCock(9854, c.EndCock);
    InstructorEventState(70) = c.Plug;
    Section(1).BrakePipe.Pressure = 5.0f;
    Section(2).BrakePipe.Pressure = 4.6f;
    TrainAd().BrakePipe.Pressure = 4.0f;
    Step();
    EXPECT_DOUBLE_EQ(Sim.TrainPipeVolume, c.Volume);
    EXPECT_NEAR(Section(1).BrakePipe.Pressure, c.Section1, Tol);
    EXPECT_NEAR(Section(2).BrakePipe.Pressure, c.Section2, Tol);
    EXPECT_NEAR(TrainAd().BrakePipe.Pressure, c.Train, Tol);
    // The pressure switches' volumes follow their pipes.
    EXPECT_EQ(P(3771), Section(1).BrakePipe.Pressure);
    EXPECT_EQ(P(3772), Section(2).BrakePipe.Pressure);
  }
}

TEST_F(Chs8Pneumatics, Cock9851VentsTheLeadingPipe) {
  Section(1).BrakePipe.Pressure = 5.0f;
  Step();
  EXPECT_EQ(Section(1).BrakePipe.Pressure, 5.0f);
  SetCock(9851, 1);
  Step();
  // 5.0 - sqrt(5 x 6e-6) x 225 x 20 / 15 = 3.35683; section 2 copies it on the next step
  EXPECT_NEAR(Section(1).BrakePipe.Pressure, 3.35683f, Tol);
}

TEST_F(Chs8Pneumatics, EptCommandNeedsItsSupply) {
  ASSERT_TRUE(ElementExists(8963));
  struct {
    int32_t Valve395;
    uint8_t Supply;
    int8_t Command;
  } cases[] = {{Valve395Service, 1, 2}, {Valve395Service, 0, 0}, {Valve395Lap, 1, 1},
               {Valve395Lap, 0, 0},     {Valve395Train, 1, 0},   {Valve395Emergency, 1, 2}};
  for (const auto& c : cases) {
    CabControls.Valve395Position = c.Valve395;
    ElementById(8963).Potential = c.Supply;
    ElementById(819412).Potential = 1;
    TrainAd().EptMode = 0;
    Step();
    EXPECT_EQ(CabIndications.EptCommand, c.Command) << c.Valve395 << " supply " << int{c.Supply};
    // The train's distributor takes the gated command: 0 release, 1 lap, 2 brake give 1, 2, 3.
    EXPECT_EQ(TrainAd().EptMode, c.Command + 1);
  }
}

TEST_F(Chs8Pneumatics, SectionDistributorsTakeTheirEptModesBehindTheirCocks) {
  for (int32_t e : {378, 379, 380, 381}) ASSERT_TRUE(ElementExists(e)) << e;
  struct {
    int32_t Section, Cock, BrakeWire, LapWire;
    uint8_t Brake, Lap;
    int8_t CockPosition;
    int32_t EptMode;  // 0: the distributor was not stepped
  } cases[] = {
      {1, 9901, 381, 380, 1, 0, 1, 3}, {1, 9901, 381, 380, 1, 1, 1, 3},  // 2: brake
      {1, 9901, 381, 380, 0, 1, 1, 2},                                     // 1: lap
      {1, 9901, 381, 380, 0, 0, 1, 1},                                     // 0: release
      {1, 9901, 381, 380, 1, 0, 0, 0},
      {2, 9902, 379, 378, 1, 0, 1, 3}, {2, 9902, 379, 378, 0, 1, 1, 2},
      {2, 9902, 379, 378, 0, 0, 1, 1}, {2, 9902, 379, 378, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SetCock(9901, 0);
    SetCock(9902, 0);
    SetCock(c.Cock, c.CockPosition);
    ElementById(c.BrakeWire).Potential = c.Brake;
    ElementById(c.LapWire).Potential = c.Lap;
    Section(c.Section).EptMode = 0;
    Step();
    EXPECT_EQ(Section(c.Section).EptMode, c.EptMode)
        << "section " << c.Section << " wires " << int{c.Brake} << int{c.Lap} << " cock " << int{c.CockPosition};
  }
}

TEST_F(Chs8Pneumatics, BogieCylindersFollowValve254AndTheRelayByTheirCocks) {
  // d: valve No. 254's volume 950; e: the relay's output. Section 1: cocks 9931 (c) and 9951 (a),
  // the end bogie's cylinder 91212 and the control volume 9503; section 2 likewise.
  struct {
    int8_t C, A;
    float D, E, Cylinder, Control;
    float CylinderAfter, ControlAfter;
  } cases[] = {
      {1, 1, 2.0f, 3.0f, 4.0f, 4.0f, 3.0f, 3.0f},  // both: the larger, even below the present
      {1, 1, 3.5f, 1.0f, 0.0f, 0.0f, 3.5f, 3.5f},
      {1, 0, 2.0f, 3.0f, 1.0f, 4.0f, 2.0f, 3.0f},  // c only: d when at least the present
      {1, 0, 2.0f, 3.0f, 2.0f, 0.0f, 2.0f, 3.0f},
      {1, 0, 2.0f, 3.0f, 2.5f, 0.0f, 2.5f, 3.0f},  // d below the present: kept
      {0, 1, 2.0f, 3.0f, 1.0f, 1.0f, 3.0f, 3.0f},  // a only: e when at least the present
      {0, 1, 2.0f, 3.0f, 3.5f, 3.5f, 3.5f, 3.5f},  // e below: both kept
      {0, 1, 2.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f},  // equal: the control volume only rises above
      {0, 0, 2.0f, 3.0f, 1.0f, 1.0f, 1.0f, 3.0f},  // neither: the cylinder kept, control from e
      {0, 0, 2.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f},
  };
  // The relay's control volume at e, so the relay holds its output there.
  const struct {
    int32_t Valve254Cock, RelayCock, Relay, RelayControl, Cylinder, Control;
  } sections[] = {{9931, 9951, 9501, 3481, 91212, 9503}, {9932, 9952, 9502, 3482, 91278, 9504}};
  for (const auto& s : sections) {
    for (const auto& c : cases) {
      SetCock(s.Valve254Cock, c.C);
      SetCock(s.RelayCock, c.A);
      SetP(950, c.D);
      SetP(s.Relay, c.E);
      SetP(s.RelayControl, c.E);
      SetP(s.Cylinder, c.Cylinder);
      SetP(s.Control, c.Control);
      Step();
      SCOPED_TRACE(testing::Message() << "cylinder " << s.Cylinder << " c " << int{c.C} << " a " << int{c.A}
                                      << " d " << c.D << " e " << c.E << " present " << c.Cylinder);
      EXPECT_EQ(P(s.Cylinder), c.CylinderAfter);
      EXPECT_EQ(P(s.Control), c.ControlAfter);
    }
  }
}

TEST_F(Chs8Pneumatics, MiddleBogiesFollowTheControlVolumesThroughTheirCocks) {
  // Section 1: cock 9971 lets the relay behind cock 9962 fill bogie 2's cylinder from 90412 toward
  // p(9503); section 2: 9972, 9963, 90434, bogie 3's cylinder toward p(9504).
  const struct {
    int32_t Cock, RelayCock, Supply, Cylinder, Control;
  } rows[] = {{9971, 9962, 90412, 91234, 9503}, {9972, 9963, 90434, 91256, 9504}};
  for (const auto& r : rows) {
    SetP(r.Cylinder, 0.0f);
    SetP(r.Control, 3.0f);
    SetCock(r.RelayCock, 1);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(P(r.Cylinder), 0.0f) << "cock " << r.Cock << " closed";
    SetCock(r.Cock, 1);
    for (int i = 0; i < 400; ++i) {
      SetP(r.Supply, 9.0f);
      SetP(r.Control, 3.0f);
      Step();
    }
    EXPECT_NEAR(P(r.Cylinder), 3.0f, 0.01f) << r.Cylinder;
    // Above the control pressure it vents, relay cock or not.
    SetCock(r.RelayCock, 0);
    for (int i = 0; i < 400; ++i) {
      SetP(r.Control, 1.0f);
      Step();
    }
    EXPECT_NEAR(P(r.Cylinder), 1.0f, 0.05f) << r.Cylinder;
  }
}

TEST_F(Chs8Pneumatics, RelaysAimHigherAbove80KmhWithTheSpeedValveFilled) {
  const struct {
    int32_t Control, SpeedValve, Cock, Supply, Output;
  } relays[] = {{3481, 36101, 9961, 90412, 9501}, {3482, 36102, 9964, 90434, 9502}};
  struct {
    double Speed;
    float SpeedValve, Target;
  } cases[] = {
      {90.0, 1.5f, 3.5f},   // 1.75 x 2.0
      {80.0, 1.5f, 2.0f},   // not above 80
      {90.0, 1.0f, 2.0f},   // the valve not above 1
      {80.1, 1.01f, 3.5f},
  };
  for (const auto& r : relays) {
    SetCock(r.Cock, 1);
    for (const auto& c : cases) {
      Train.SpeedKmh = c.Speed;
      SetP(r.Output, 0.0f);
      for (int i = 0; i < 300; ++i) {
        SetP(r.Control, 2.0f);
        SetP(r.SpeedValve, c.SpeedValve);
        SetP(r.Supply, 9.0f);
        Step();
      }
      EXPECT_NEAR(P(r.Output), c.Target, 0.01f) << r.Output << " at " << c.Speed << " km/h";
    }
  }
}

TEST_F(Chs8Pneumatics, ReversersAndMotorGroupsKeepTheirDrumsAtEqualPressures) {
  const struct {
    int32_t Bogie, First, Second;
  } reversers[] = {{1, 31211, 31221}, {2, 131221, 131211}, {3, 31212, 31222}, {4, 131222, 131212}},
    groups[] = {{1, 71211, 71221}, {2, 171211, 171221}, {3, 71212, 71222}, {4, 171212, 171222}};
  struct {
    float First, Second;
    int Direction, MotorsOff;  // after the step; the start is Direction -1, MotorsOff 1
  } cases[] = {{5.0f, 0.0f, 1, 0}, {0.0f, 5.0f, -1, 1}, {2.0f, 2.0f, -1, 1}, {0.0f, 0.0f, -1, 1}};
  for (const auto& c : cases) {
    for (int b = 1; b <= 4; ++b) {
      Gear.Bogies[b].Direction = -1;
      Gear.Bogies[b].MotorsOff = 1;
    }
    for (const auto& r : reversers) {
      SetP(r.First, c.First);
      SetP(r.Second, c.Second);
    }
    for (const auto& g : groups) {
      SetP(g.First, c.First);
      SetP(g.Second, c.Second);
    }
    Step();
    for (int b = 1; b <= 4; ++b) {
      EXPECT_EQ(Gear.Bogies[b].Direction, c.Direction) << "bogie " << b << " at " << c.First << "/" << c.Second;
      EXPECT_EQ(Gear.Bogies[b].MotorsOff, c.MotorsOff) << "bogie " << b << " at " << c.First << "/" << c.Second;
    }
  }
  // Each bogie reads its own pair: only bogie 3's reverser turns.
  for (int b = 1; b <= 4; ++b) Gear.Bogies[b].Direction = -1;
  for (const auto& r : reversers) {
    SetP(r.First, 0.0f);
    SetP(r.Second, 0.0f);
  }
  SetP(31212, 5.0f);
  Step();
  EXPECT_EQ(Gear.Bogies[1].Direction, -1);
  EXPECT_EQ(Gear.Bogies[2].Direction, -1);
  EXPECT_EQ(Gear.Bogies[3].Direction, 1);
  EXPECT_EQ(Gear.Bogies[4].Direction, -1);
}

TEST_F(Chs8Pneumatics, MainSwitchCylindersByTheirHoldingAndClosingCoils) {
  const struct {
    int32_t Holding, Switch, Reservoir, Closing;
  } sections[] = {{60041, 60001, 9061, 60051}, {60042, 60002, 9062, 60052}};
  struct {
    const char* Name;
    uint8_t Holding, Closing, SwitchClosed;
    float Cylinder, Reservoir;
  } cases[] = {
      // the holding coil fed, nothing to close: only the reservoir's constant leak by 0.0625:
      // 8.0 - sqrt(8 x 6e-6) x 0.0625 x 20 / 120 = 7.99993
      {"holding", rsLoad, rsNone, 0, 2.5f, 7.99993f},
      // the holding coil dead: the 3-litre cylinder vents by 400 to nothing
      {"dropped, switch open", rsNone, rsNone, 0, 0.0f, 7.99993f},
      // and with the switch closed the reservoir by 400 as well: 8.0 - 0.46188 = 7.53812, then the
      // constant leak: 7.53805
      {"dropped, switch closed", rsNone, rsNone, 1, 0.0f, 7.53805f},
  };
  for (const auto& s : sections) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << s.Switch << " " << c.Name);
      ElementById(s.Holding).ReturnState = c.Holding;
      ElementById(s.Closing).ReturnState = c.Closing;
      ElementById(s.Switch).Closed = c.SwitchClosed;
      SetP(s.Switch, 2.5f);
      SetP(s.Reservoir, 8.0f);
      Step();
      EXPECT_NEAR(P(s.Switch), c.Cylinder, Tol);
      EXPECT_NEAR(P(s.Reservoir), c.Reservoir, Tol);
    }
    // The closing coil fed: the reservoir fills the cylinder, which closes the switch at 2.0.
    ElementById(s.Holding).ReturnState = rsLoad;
    ElementById(s.Closing).ReturnState = rsLoad;
    SetP(s.Switch, 0.0f);
    SetP(s.Reservoir, 8.0f);
    Step();
    EXPECT_GT(P(s.Switch), 0.0f);
    EXPECT_LT(P(s.Reservoir), 8.0f);
    ElementById(s.Closing).ReturnState = rsNone;
  }
}

TEST_F(Chs8Pneumatics, EachLeakCockVentsItsOwnVolumeOnly) {
  struct {
    int32_t Cock, Volume;  // Volume 1 and 2: that section's auxiliary reservoir
  } leaks[] = {
      {10038, 9061},   {100319, 9062}, {9993, 9061},    {9994, 9062},    {10036, 902},
      {100317, 902},   {10032, 90412}, {100314, 90434}, {10033, 90412},  {100313, 90434},
      {100310, 9031},  {100321, 9032}, {10039, 1},      {100320, 2},
  };
  auto start = [] {
    for (TAirVolume& v : Air.AirVolumes) v.Pressure = 5.0f;
    for (int32_t s = 1; s <= 2; ++s) Section(s).AuxReservoir.Pressure = 5.0f;
  };
  auto pressure = [](int32_t Volume) {
    return Volume <= 2 ? static_cast<float>(Section(Volume).AuxReservoir.Pressure) : P(Volume);
  };
  // The same step with every cock closed, as the baseline.
  start();
  Step();
  std::vector<float> baseline;
  for (const TAirVolume& v : Air.AirVolumes) baseline.push_back(v.Pressure);
  const float aux1 = Section(1).AuxReservoir.Pressure, aux2 = Section(2).AuxReservoir.Pressure;
  for (const auto& l : leaks) {
    SCOPED_TRACE(l.Cock);
    start();
    SetCock(l.Cock, 1);
    Step();
    SetCock(l.Cock, 0);
    EXPECT_LT(pressure(l.Volume), l.Volume == 1 ? aux1 : l.Volume == 2 ? aux2 : baseline[Air.VolumeIndex[l.Volume] - 1]);
    for (int32_t i = 1; i <= Air.AirVolumes.Count(); ++i) {
      if (Air.AirVolumes[i].Id == l.Volume) continue;
      EXPECT_EQ(Air.AirVolumes[i].Pressure, baseline[static_cast<size_t>(i - 1)]) << Air.AirVolumes[i].Id;
    }
    if (l.Volume != 1) {
      EXPECT_EQ(Section(1).AuxReservoir.Pressure, aux1);
    }
    if (l.Volume != 2) {
      EXPECT_EQ(Section(2).AuxReservoir.Pressure, aux2);
    }
  }
  // A factor of 100 on the 50-litre reservoir 9031: 5.0 - sqrt(5 x 6e-6) x 100 x 20 / 50 = 4.78091.
  start();
  SetCock(100310, 1);
  Step();
  EXPECT_NEAR(P(9031), 4.78091f, Tol);
}

TEST_F(Chs8Pneumatics, GovernorsKeepTheirContactsBetweenTheLimits) {
  SetCock(1005, 1);
  struct {
    int32_t Element, Volume;
    std::vector<float> Pressures;
    std::vector<uint8_t> ClosedAfter;
  } cases[] = {
      // compressors: closed below 7.5, open above 9.0, unchanged in between (the leak of 902 is
      // below the figures' precision)
      {43012, 902, {8.0f, 7.49f, 8.0f, 9.0f, 9.01f, 8.5f}, {0, 1, 1, 1, 0, 0}},
      {808112, 8081, {8.2f, 7.99f, 8.2f, 8.5f, 8.51f, 8.2f}, {0, 1, 1, 1, 0, 0}},
      {808212, 8082, {8.2f, 7.99f, 8.2f, 8.5f, 8.51f, 8.2f}, {0, 1, 1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Element);
    ASSERT_TRUE(ElementExists(c.Element));
    ElementById(c.Element).Closed = 0;
    for (size_t i = 0; i < c.Pressures.size(); ++i) {
      SetP(c.Volume, c.Pressures[i]);
      Step();
      EXPECT_EQ(Closed(c.Element), c.ClosedAfter[i]) << "at " << c.Pressures[i];
    }
  }
  // The compressors' governor works only with its cock open.
  SetCock(1005, 0);
  ElementById(43012).Closed = 0;
  SetP(902, 7.0f);
  Step();
  EXPECT_EQ(Closed(43012), 0);
}

TEST_F(Chs8Pneumatics, SafetyValveBlowsAboveTen) {
  struct {
    float Start;
    int Plays;
    float End;
  } cases[] = {
      // the constant leak by 0.25, then the valve by 49: 10.49218
      {10.5f, 1, 10.49218f},
      // 10.0 - 0.0000387: no longer above
      {10.0f, 0, 9.99996f},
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

// The safety device's application with the brake valve left in train position, standing (the
// instructor's 2+\ after the service stop's lap) and charged (as at speed): its valve vents
// section 1's pipe right after the brake valve fed it, and the feed is cut the step the vent takes
// that pipe past 2 bar; a step later the coupling would spread the valve's last feed into the
// train pipe, lift it above the cars' reference chambers and release them. The cars' cylinders,
// once applied, stay within a leak of their highest for ten minutes; the pipe settles near 2 bar.
TEST_F(Chs8Pneumatics, SafetyDevicesApplicationKeepsTheCarsBrakedInTrainPosition) {
  struct {
    const char* Name;
    float Pipe, Cylinders;  // where the cars' pipe and cylinders start
  } cases[] = {{"after a service stop", 3.3f, 3.1f}, {"charged", 5.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Cfg.ChargingPressure = 5.0f;
    RunValues.WagonsAmount = 12;
    for (int32_t cock : {9841, 9881, 9854, 9891, 10091, 9901, 9902}) SetCock(cock, 1);
    SetP(902, 9.0f);
    SetP(9091, c.Pipe);
    TAirDistributor& train = TrainAd();  // the cars' volumes as the program's start gives them
    train.BrakePipe.Volume = 10.0f;
    train.AuxReservoir.Volume = 78.0f;
    train.ReferenceChamber.Volume = 1.0f;
    train.ValveChamber.Volume = 0.5f;
    train.WorkingChamber.Volume = 1.5f;
    train.BrakeCylinder.Volume = 23.0f;
    for (TAirDistributor* d : {&Section(1), &Section(2), &TrainAd()}) {
      for (TAirVolume* v : {&d->BrakePipe, &d->AuxReservoir, &d->ValveChamber}) v->Pressure = c.Pipe;
      d->ReferenceChamber.Pressure = c.Pipe + (c.Cylinders > 0 ? 0.05f : 0.0f);
      d->BrakeCylinder.Pressure = c.Cylinders;
      d->Mode = c.Cylinders > 0 ? 3 : 2;
    }
    ElementById(150156).Potential = 1;  // the safety device's supply
    SwitchById(1505).Position = 1;      // its key on
    ResetBrakeValveState();
    Safety.EpkChamberPressure = 9.0;
    CabControls.Valve395Position = Valve395Train;
    InstructorEventState(EventEpk) = 1;  // the hold lost: the chamber drains, then the valve vents
    const TAirVolume& cars = TrainAd().BrakeCylinder;
    float applied = -1.0f, lowest = 9.0f;  // the cars' cylinders from the feed's cut on
    for (int i = 0; i < 6600; ++i) {
      Step();
      if (Safety.Venting == 0) continue;
      if (applied < 0) applied = cars.Pressure;
      lowest = std::min(lowest, float(cars.Pressure));
    }
    EXPECT_GE(applied, 2.5f);
    EXPECT_GE(lowest, applied - 0.3f) << "the cars released while the pipe stayed low";
    EXPECT_NEAR(TrainAd().BrakePipe.Pressure, 1.95f, 0.1f);
  }
}

TEST_F(Chs8Pneumatics, PipePressureSwitchesDriveTheirOppositeContacts) {
  const struct {
    int32_t Switch, Opposite;
  } rows[] = {{377112, 377134}, {377212, 377234}};
  for (const auto& r : rows) {
    ASSERT_TRUE(ElementExists(r.Opposite));
    for (uint8_t closed : {uint8_t{0}, uint8_t{1}}) {
      ElementById(r.Switch).Closed = closed;
      Step();
      EXPECT_EQ(Closed(r.Opposite), 1 - closed) << r.Opposite;
    }
  }
}

TEST_F(Chs8Pneumatics, ReleaseValvesVentTheSectionCylinders) {
  auto valve = [](int32_t Id) -> TAirPipe& {
    for (TAirPipe& p : Air.AirPipes)
      if (p.Id == Id) return p;
    return Air.AirPipes[0];
  };
  for (int32_t s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    TAirPipe& v = valve(36500 + s);
    ASSERT_EQ(v.Id, 36500 + s);
    Section(s).BrakeCylinder.Pressure = 3.0f;
    v.Active = 0;
    Step();
    EXPECT_EQ(Section(s).BrakeCylinder.Pressure, 3.0f);
    EXPECT_EQ(P(9380 + s), 3.0f) << "the cylinder's copy";
    v.Active = 1;
    Step();
    // 3.0 - sqrt(3 x 6e-6) x 16 x 20 / 19 = 2.92854
    EXPECT_NEAR(Section(s).BrakeCylinder.Pressure, 2.92854f, Tol);
    v.Active = 0;
  }
  // Cocks 10191 and 10192 copy the cylinders' pressures into 3641 and 3642.
  SetCock(10191, 1);
  SetCock(10192, 1);
  Step();
  EXPECT_EQ(P(3641), P(9381));
  EXPECT_EQ(P(3642), P(9382));
}

}  // namespace
}  // namespace chs8_test
