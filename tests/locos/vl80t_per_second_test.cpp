// The VL80t's per-second and per-tick steps on the loaded model: the governor, the line relays,
// the phase splitters, the compressors' air, the brake contacts, the sounds, the cab light, the
// random breaker trip and the cab lamps; and that every element its steps name is registered.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/cab_controls.h"
#include "tests/devices/sound_recorder.h"
#include "tests/locos/step_draws.h"
#include "tests/locos/vl80t_fixture.h"

namespace vl80t_test {
namespace {

void SetPotential(int32_t Id, uint8_t P) { ElementById(Id).Potential = P; }
void SetReturn(int32_t Id, uint8_t R) { ElementById(Id).ReturnState = R; }
uint8_t Closed(int32_t Id) { return ElementById(Id).Closed; }

using step_draws::SeedFor;

// No trip: the per-second draw is anything but 13.
void NoTrip() { SeedFor({{1000, 13, true}}); }

class Vl80tPerSecond : public Vl80tStepTest {
 protected:
  void SetUp() override {
    Vl80tStepTest::SetUp();
    Load();
    for (TBreaker& b : Cab.Breakers) {
      b.On = 1;
      b.Latched = 1;
    }
    NoTrip();  // no trip unless a test wants one
  }
  void TearDown() override {
    SetRandomLog(false);
    Vl80tStepTest::TearDown();
  }
  static float Reservoir() { return VolumeById(MainReservoir).Pressure; }
};

TEST_F(Vl80tPerSecond, GovernorHysteresis) {
  struct {
    float Pressure;
    uint8_t Closed;
  } sequence[] = {{7.0f, 1}, {8.0f, 1}, {9.0f, 1}, {9.01f, 0}, {9.5f, 0},
                  {8.0f, 0}, {7.5f, 0}, {7.49f, 1}, {8.9f, 1}};
  for (const auto& s : sequence) {
    VolumeById(MainReservoir).Pressure = s.Pressure;
    NoTrip();
    Vl80tStepPerSecond();
    EXPECT_EQ(Closed(230112), s.Closed) << s.Pressure;
    EXPECT_EQ(Closed(230212), s.Closed) << s.Pressure;
  }
}

TEST_F(Vl80tPerSecond, LineRelaysFollowTheirSectionsVoltage) {
  const struct {
    double V1, V2;
    uint8_t Closed131, Closed132;
  } rows[] = {{12.0, 12.01, 0, 1}, {25.0, 0.0, 1, 0}, {0.0, 0.0, 0, 0}, {25.0, 25.0, 1, 1}};
  for (const auto& r : rows) {
    Gear.Sections[1].LineVoltage = r.V1;
    Gear.Sections[2].LineVoltage = r.V2;
    Vl80tStepPerSecond();
    EXPECT_EQ(Closed(131), r.Closed131) << r.V1;
    EXPECT_EQ(Closed(132), r.Closed132) << r.V2;
  }
}

// A phase splitter holds while current flows through it, starts while 1831 (1832) carries any
// current, and drops otherwise; the start wins.
TEST_F(Vl80tPerSecond, PhaseSplittersHoldThemselves) {
  const struct {
    uint8_t Own, Start, Before, After;
  } rows[] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {2, 0, 1, 1}, {1, 0, 0, 0},
              {0, 1, 0, 1}, {0, 2, 0, 1}, {0, 1, 1, 1}};
  const struct {
    int32_t Splitter, Start;
  } splitters[] = {{231801, 1831}, {231802, 1832}};
  for (const auto& r : rows) {
    for (const auto& s : splitters) {
      ElementById(s.Splitter).Closed = r.Before;
      SetReturn(s.Splitter, r.Own);
      SetReturn(s.Start, r.Start);
    }
    Vl80tStepPerSecond();
    for (const auto& s : splitters)
      EXPECT_EQ(Closed(s.Splitter), r.After) << s.Splitter << ": own " << int{r.Own} << ", start "
                                             << int{r.Start} << ", before " << int{r.Before};
  }
}

TEST_F(Vl80tPerSecond, EachRunningCompressorCharges) {
  const struct {
    uint8_t First, Second;
    int Running;
  } rows[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 2}};
  for (const auto& r : rows) {
    VolumeById(MainReservoir).Pressure = 8.0f;  // between the governor's limits
    SetPotential(141201, r.First);
    SetPotential(141202, r.Second);
    Vl80tStepPerSecond();
    float expected = 8.0f;
    for (int k = 0; k < r.Running; ++k) expected = static_cast<float>(expected + 1.0 / 45);
    EXPECT_EQ(Reservoir(), expected) << int{r.First} << int{r.Second};
  }
}

TEST_F(Vl80tPerSecond, BrakeValveAndAirDistributorContacts) {
  for (int32_t handle = 0; handle <= 6; ++handle) {
    CabControls.Valve395Handle = handle;
    Vl80tStepPerSecond();
    EXPECT_EQ(Closed(395112), handle < 6 ? 1 : 0) << handle;
  }
  TAirDistributor& d = Gear.Sections[1].AirDistributor;
  const struct {
    float Aux, Pipe, Cylinder;
    uint8_t Closed258112, Closed258134;
  } rows[] = {{5.0f, 4.9f, 0.0f, 1, 1}, {5.0f, 4.96f, 0.59f, 0, 1}, {5.0f, 5.0f, 0.6f, 0, 0},
              {5.0f, 3.0f, 3.8f, 1, 0}};
  for (const auto& r : rows) {
    d.AuxReservoir.Pressure = r.Aux;
    d.BrakePipe.Pressure = r.Pipe;
    d.BrakeCylinder.Pressure = r.Cylinder;
    Gear.Sections[2].AirDistributor.BrakeCylinder.Pressure = 0.0f;  // section 2's is not read
    Vl80tStepPerSecond();
    EXPECT_EQ(Closed(258112), r.Closed258112) << r.Pipe;
    EXPECT_EQ(Closed(258134), r.Closed258134) << r.Cylinder;
  }
}

TEST_F(Vl80tPerSecond, MotorAndTransformerSounds) {
  Gear.Wheelsets[1].MotorCurrent = 500.0f;
  Gear.Wheelsets[2].MotorCurrent = 700.0f;
  SetReturn(131, 1);
  TakeSoundLog();
  Vl80tStepPerSecond();
  std::vector<std::string> log = TakeSoundLog();
  EXPECT_EQ(sound_recorder::LastGain(log, 17), "0.6");
  EXPECT_EQ(sound_recorder::Count(log, "play 17"), 1);
  EXPECT_EQ(sound_recorder::LastGain(log, 20), "0.5");
  EXPECT_EQ(sound_recorder::Count(log, "play 20"), 1);
  // A negative sum leaves the motor's gain; 131 without load current stops the transformer.
  Gear.Wheelsets[1].MotorCurrent = -900.0f;
  SetReturn(131, 2);
  Vl80tStepPerSecond();
  log = TakeSoundLog();
  EXPECT_EQ(sound_recorder::LastGain(log, 17), "");
  EXPECT_EQ(sound_recorder::Count(log, "stop 17"), 0);
  EXPECT_EQ(sound_recorder::Count(log, "stop 20"), 1);
}

TEST_F(Vl80tPerSecond, CabLightFollows15521) {
  for (uint8_t p : {1, 0}) {
    SetPotential(15521, p);
    Vl80tStepPerSecond();
    EXPECT_EQ(CabIndications.CabLightOn, p);
  }
}

// One draw in a thousand (13) trips a breaker picked among all 28, the last one included: a
// kind-2 breaker loses its latch, any other kind its handle.
TEST_F(Vl80tPerSecond, RandomTripOfAnyBreaker) {
  ASSERT_EQ(Cab.Breakers.Count(), 28);
  const struct {
    int32_t Pick;
    uint8_t Kind;
  } rows[] = {{27, 3}, {27, 2}, {0, 3}, {0, 2}, {13, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.Pick) + ", kind " + std::to_string(r.Kind));
    for (TBreaker& b : Cab.Breakers) {
      b.On = 1;
      b.Latched = 1;
    }
    TBreaker& chosen = Cab.Breakers[r.Pick + 1];
    chosen.Kind = r.Kind;
    SeedFor({{1000, 13}, {28, r.Pick}});
    SetRandomLog(true);
    Vl80tStepPerSecond();
    EXPECT_EQ(step_draws::DrawSizes(TakeRandomLog()), (std::vector<int32_t>{1000, 28}));
    SetRandomLog(false);
    EXPECT_EQ(chosen.On, r.Kind == 2 ? 1 : 0);
    EXPECT_EQ(chosen.Latched, r.Kind == 2 ? 0 : 1);
    int untouched = 0;
    for (const TBreaker& b : Cab.Breakers) untouched += b.On == 1 && b.Latched == 1;
    EXPECT_EQ(untouched, 27);
  }
  // Any other draw trips nothing and draws once.
  NoTrip();
  SetRandomLog(true);
  Vl80tStepPerSecond();
  EXPECT_EQ(step_draws::DrawSizes(TakeRandomLog()), (std::vector<int32_t>{1000}));
}

TEST_F(Vl80tPerSecond, CabLampsPerTickOnlyWhileTheCircuitsAreReady) {
  Gear.Sections[1].BatteryVoltage = 48.0;
  Gear.Sections[2].BatteryVoltage = 10.0;  // not read
  SetPotential(151401, 1);
  Vl80tStepPerTick();
  EXPECT_EQ(Cab.CabLampLevels[0], 48.0);
  SetPotential(151401, 0);
  Stages.CircuitsReady.store(0);
  Vl80tStepPerTick();
  EXPECT_EQ(Cab.CabLampLevels[0], 48.0);  // a solve is under way
  Stages.CircuitsReady.store(1);
  Vl80tStepPerTick();
  EXPECT_EQ(Cab.CabLampLevels[0], 0.0);
}

// Every element the three steps read or write is one the netlist registers.
TEST_F(Vl80tPerSecond, EveryElementTheStepsNameIsRegistered) {
  const int32_t ids[] = {
      // latching relays and the voltmeter
      41, 4101, 4201, 44125, 44178, 44112, 44134, 44169, 42, 4102, 4202, 44225, 44278, 44212, 44234,
      44269, 9701,
      // tap-changer drives and contacts
      2061910, 206178, 206156, 2061111, 191411, 2062910, 206278, 206256, 2062111, 191412, 4161112,
      4162112, 4162134, 4161212, 4162212, 4162234, 4178112, 4178134, 4178212, 4178234, 4170112,
      4170134, 4170156, 4170178, 4170212, 4170234, 4170256, 4170278, 4171321, 4171322, 417031,
      417032, 4170321, 4170322, 4171331, 4171332, 4177112, 4177134, 4177212, 4177234, 4170191,
      4170291, 4174112, 4172112, 4172134, 4174212, 4172212, 4172234, 4171112, 4171134, 4171212,
      4171234, 4173112, 4173134, 4173212, 4173234,
      // machines, their contacts and interlocks
      182061, 181061, 1831, 182062, 181062, 1832, 182071, 181091, 182072, 181092, 182081, 181101,
      182082, 181102, 182131, 181131, 182132, 181132, 182141, 181141, 182142, 181142, 141201,
      141202, 143101, 143102, 143201, 143202, 143301, 143302, 143401, 143402, 141501, 141502,
      113112, 113212,
      // headlight, sounds, horns
      30001, 151521, 231801, 231802, 24301, 24401,
      // per second and per tick
      230112, 230212, 131, 132, 395112, 258112, 258134, 15521, 151401};
  for (int32_t id : ids) EXPECT_TRUE(ElementExists(id)) << id;
}

}  // namespace
}  // namespace vl80t_test
