// The ChS4 family's per-second step on the loaded ChS4 (and with the ChS4KVR's own figures, for
// those the KVR carries): fans, grille contact, sounds, machine rates, the auxiliary
// compressor, overvoltage, the random breaker trip, the latches and the values the core reads.
// Random draws are fixed by seeding the generator with a seed found to give the wanted results.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tests/locos/chs4_fixture.h"
#include "tests/locos/step_draws.h"

namespace chs4_test {
namespace {

using step_draws::DrawSizes;
using step_draws::TDraw;
using step_draws::SeedFor;
using step_draws::SetBreakers;

using sound_recorder::LastGain;

uint8_t Closed(int32_t Id) { return ElementById(Id).Closed; }
void SetPotential(int32_t Id, uint8_t P) { ElementById(Id).Potential = P; }

constexpr int32_t FanIds[] = {2390, 2400, 2440, 2450, 2410, 2420, 2460, 2470};
constexpr int32_t OpenWhileFlowing[] = {42612, 42712, 43712, 43812, 42812, 42912, 44012, 43912};

class Chs4PerSecond : public Chs4Test {
 protected:
  void SetUp() override { SetUpWith(Chs4Model()); }
  // The fixture from the start with model M loaded: the ChS4, or the ChS4KVR for its own figures
  // (its fans at 12 and 19 V, its fan gains and its motor-sound divisor).
  void SetUpWith(const TChs4Model& M) {
    Chs4Test::SetUp();
    Load(M);
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    Train.SpeedKmh = 0.0;
    for (TBogie& b : Gear.Bogies) b.MotorVoltage = 0.0f;
    SeedFor({{750, 13, true}});  // no random trip unless a test wants one
    TakeSoundLog();
  }
  void TearDown() override {
    SetRandomLog(false);
    Chs4Test::TearDown();
  }
  static void Step(const TChs4Model& M = Chs4Model()) { Chs4FamilyStepPerSecond(M); }
};

TEST_F(Chs4PerSecond, FansRunAboveTheirLineVoltageWithRelaysEnergyAndGains) {
  struct {
    const char* Name;
    bool Kvr;
    double LineVoltage;
    std::vector<int32_t> Fed;  // fans with potential
    std::vector<int32_t> Running;
    double Energy;
    const char *Gain18, *Gain19;
  } cases[] = {
      // 2 x 0.000417 + 2 x 0.000283 + 4 x 0.000075 = 0.0017; 4 x 0.3 = 1.2; 4 x 0.25 = 1.0
      {"all above 19", false, 19.01, {2390, 2400, 2440, 2450, 2410, 2420, 2460, 2470},
       {2390, 2400, 2440, 2450, 2410, 2420, 2460, 2470}, 0.0017, "1.2", "1"},
      {"all at exactly 19", false, 19.0, {2390, 2400, 2440, 2450, 2410, 2420, 2460, 2470}, {}, 0.0,
       "0", "0"},
      // 0.000417 + 0.000075 = 0.000492
      {"two fed", false, 25.0, {2390, 2410}, {2390, 2410}, 0.000492, "0.3", "0.25"},
      {"at 15 the ChS4 runs none", false, 15.0, {2390, 2400, 2440, 2450, 2410, 2420, 2460, 2470},
       {}, 0.0, "0", "0"},
      // 12 for six fans, 19 for 2460 and 2470: 2 x 0.000417 + 2 x 0.000283 + 2 x 0.000075 =
      // 0.00155; 4 x 0.2 = 0.8; 2 x 0.15 = 0.3
      {"at 15 the variant runs six", true, 15.0, {2390, 2400, 2440, 2450, 2410, 2420, 2460, 2470},
       {2390, 2400, 2440, 2450, 2410, 2420}, 0.00155, "0.8", "0.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TChs4Model model = c.Kvr ? Chs4kvrModel() : Chs4Model();
    SetUpWith(model);
    TSection& s = Gear.Sections[1];
    s.LineVoltage = c.LineVoltage;
    s.Energy = 0.0f;
    for (int32_t fan : c.Fed) SetPotential(fan, 1);
    Step(model);
    for (int i = 0; i < 8; ++i) {
      bool running = false;
      for (int32_t r : c.Running) running = running || r == FanIds[i];
      SCOPED_TRACE(FanIds[i]);
      EXPECT_EQ(Closed(OpenWhileFlowing[i]), running ? 0 : 1);
      EXPECT_EQ(Closed(OpenWhileFlowing[i] + 1), running ? 1 : 0);
    }
    EXPECT_NEAR(s.Energy, c.Energy, 1e-7);
    const std::vector<std::string> log = TakeSoundLog();
    EXPECT_EQ(LastGain(log, 18), c.Gain18);
    EXPECT_EQ(LastGain(log, 19), c.Gain19);
  }
}

TEST_F(Chs4PerSecond, GrilleContactOpensOnDrawThirteenOnlyAboveSixty) {
  struct {
    const char* Name;
    double Speed;
    bool Thirteen;
    std::vector<int32_t> Draws;
    uint8_t Closed;
  } cases[] = {
      {"60 km/h: no draw", 60.0, true, {750}, 1},
      {"61 km/h, draw 13", 61.0, true, {1000, 750}, 0},
      {"61 km/h, another draw", 61.0, false, {1000, 750}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ElementById(3220).Closed = 0;
    Train.SpeedKmh = c.Speed;
    if (c.Speed > 60) SeedFor({{1000, 13, !c.Thirteen}, {750, 13, true}});
    else SeedFor({{750, 13, true}});
    SetRandomLog(true);
    Step();
    EXPECT_EQ(DrawSizes(TakeRandomLog()), c.Draws);
    EXPECT_EQ(Closed(3220), c.Closed);
  }
}

TEST_F(Chs4PerSecond, TransformerHumAndMotorSound) {
  Gear.Wheelsets[1].MotorCurrent = 1150.0f;
  Gear.Wheelsets[6].MotorCurrent = 1100.0f;
  SetPotential(15, 1);
  Step();
  std::vector<std::string> log = TakeSoundLog();
  EXPECT_EQ(LastGain(log, 17), "0.375");  // (1150 + 1100) / 6000
  EXPECT_EQ(LastGain(log, 25), "");       // the hum keeps its loaded gain
  EXPECT_EQ(Sounds.SoundState[25], 1);
  // The ChS4KVR from the same start: its own divisor.
  SetUpWith(Chs4kvrModel());
  Gear.Wheelsets[1].MotorCurrent = 1150.0f;
  Gear.Wheelsets[6].MotorCurrent = 1100.0f;
  SetPotential(15, 1);
  Step(Chs4kvrModel());
  EXPECT_EQ(Sounds.SoundState[25], 1);
  SetPotential(15, 0);
  Step(Chs4kvrModel());
  log = TakeSoundLog();
  EXPECT_EQ(LastGain(log, 17), "0.225");  // 2250 / 10000
  EXPECT_EQ(Sounds.SoundState[25], 0);
}

TEST_F(Chs4PerSecond, HeatingAndCoolingRatesFollowCurrentsAndCoolers) {
  const float currents[] = {0, 1150, 570, 1130, 560, 1110, 550};  // wheelsets 1..6
  for (int k = 1; k <= 6; ++k) Gear.Wheelsets[k].MotorCurrent = currents[k];
  Gear.Bogies[1].Current = 2000.0f;
  Gear.Bogies[2].Current = 1000.0f;
  for (int32_t cooler : {2600, 2610, 2420, 2470}) SetPotential(cooler, 1);
  Step();
  const struct {
    int32_t Machine;
    float Heat, Cool;
  } cases[] = {
      // 2 x 1150 / 1150, 2 x 570 / 1140, 2 x 1130 / 1130, 2 x 560 / 1120, 2 x 1110 / 1110,
      // 2 x 550 / 1100
      {50, 2.0f, -1}, {51, 1.0f, -1}, {52, 2.0f, -1}, {53, 1.0f, -1}, {54, 2.0f, -1}, {55, 1.0f, -1},
      // the smoothing reactors: 1.75 x the same ratios
      {8012, 1.75f, -1}, {8034, 0.875f, -1}, {8056, 1.75f, -1},
      {8156, 0.875f, -1}, {8134, 1.75f, -1}, {81120, 0.875f, -1},
      // rectifiers: 0.03 x 2000 / 2000 and 0.03 x 1000 / 2000; coolers 0.03 x the fed ones
      {20, 0.03f, 0.03f}, {22, 0.015f, 0.03f},
      // transformer: both oil pumps, 0.03 x 2
      {15, -1, 0.06f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Machine);
    if (c.Heat >= 0) {
      EXPECT_NEAR(MachineById(c.Machine).HeatRate, c.Heat, 1e-6);
    }
    if (c.Cool >= 0) {
      EXPECT_NEAR(MachineById(c.Machine).CoolRate, c.Cool, 1e-6);
    }
  }
}

TEST_F(Chs4PerSecond, AuxiliaryCompressorAddsAirWhileItsMotorCarriesCurrent) {
  const struct {
    uint8_t ReturnState;
    float After;
  } cases[] = {{rsNone, 6.0f}, {rsLoad, 6.5f}, {rsReturn, 6.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.ReturnState));
    VolumeById(9171).Pressure = 6.0f;
    ElementById(8120).ReturnState = c.ReturnState;
    Step();
    EXPECT_FLOAT_EQ(VolumeById(9171).Pressure, c.After);
  }
}

TEST_F(Chs4PerSecond, OvervoltageMarksOneMotorOfTheBogieAtItsThreshold) {
  struct {
    const char* Name;
    float Over1, Over2;  // motor voltage minus threshold, bogies 1 and 2
    std::vector<TDraw> Picks;
    uint8_t Fed50, Fed54;
    std::vector<int32_t> Draws;
    uint8_t Return50, Return54;
    float Heat50, Heat54;
  } cases[] = {
      {"below both thresholds", -1, -1, {}, 1, 1, {750}, 0, 0, 10, 10},
      // bogie 1 picks wheelset 1 (motor 50, fed: return 2, heat + 4); bogie 2 picks wheelset 5
      // (motor 54, not fed: return 0, no heat)
      {"both at the threshold", 0, 0, {{2, 0}, {2, 1}}, 1, 0, {2, 2, 750}, 2, 0, 14, 10},
      {"bogie 2 above", -1, 50, {{2, 1}}, 1, 1, {2, 750}, 0, 2, 10, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    for (int b = 1; b <= 2; ++b)
      Gear.Bogies[b].MotorVoltage = Gear.Bogies[b].Threshold + (b == 1 ? c.Over1 : c.Over2);
    SetPotential(50, c.Fed50);
    SetPotential(54, c.Fed54);
    MachineById(50).Heat = 10.0f;
    MachineById(54).Heat = 10.0f;
    if (c.Picks.size() == 2) SeedFor({c.Picks[0], c.Picks[1], {750, 13, true}});
    if (c.Picks.size() == 1) SeedFor({c.Picks[0], {750, 13, true}});
    SetRandomLog(true);
    Step();
    EXPECT_EQ(DrawSizes(TakeRandomLog()), c.Draws);
    EXPECT_EQ(ElementById(50).ReturnState, c.Return50);
    EXPECT_EQ(ElementById(54).ReturnState, c.Return54);
    EXPECT_FLOAT_EQ(MachineById(50).Heat, c.Heat50);
    EXPECT_FLOAT_EQ(MachineById(54).Heat, c.Heat54);
  }
}

TEST_F(Chs4PerSecond, DrawOrderAboveSixtyWithBothBogiesOver) {
  Train.SpeedKmh = 100.0;
  for (int b = 1; b <= 2; ++b) Gear.Bogies[b].MotorVoltage = 2000.0f;
  SeedFor({{1000, 0}, {2, 0}, {2, 0}, {750, 13}});
  SetRandomLog(true);
  Step();
  EXPECT_EQ(DrawSizes(TakeRandomLog()), (std::vector<int32_t>{1000, 2, 2, 750, Cab.Breakers.Count() - 1}));
}

TEST_F(Chs4PerSecond, RandomTripNeverPicksTheLastBreakerOfSeveral) {
  struct {
    const char* Name;
    int32_t Count;
    uint8_t Kind;
    int32_t Pick;      // result of the second draw
    int32_t Tripped;   // breaker tripped, 0 none
  } cases[] = {
      // 1 + Random(49): the highest pick, 48, trips breaker 49, never 50
      {"50 breakers, highest pick, kind 2", 50, 2, 48, 49},
      {"50 breakers, lowest pick, kind 1", 50, 1, 0, 1},
      {"3 breakers, kind 0", 3, 0, 1, 2},
      // 1 + Random(0) = 1: the only one
      {"one breaker", 1, 1, 0, 1},
      // 1 + Random(-1) = 1, no such breaker: nothing trips
      {"no breakers", 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetBreakers(c.Count, c.Kind);
    SeedFor({{750, 13}, {c.Count - 1, c.Pick}});
    SetRandomLog(true);
    Step();
    EXPECT_EQ(DrawSizes(TakeRandomLog()), (std::vector<int32_t>{750, c.Count - 1}));
    for (int32_t i = 1; i <= c.Count; ++i) {
      SCOPED_TRACE(i);
      const TBreaker& b = Cab.Breakers[i];
      const bool tripped = i == c.Tripped;
      // kind 2 loses its latch with the handle left on; the others are switched off
      EXPECT_EQ(b.On, tripped && c.Kind != 2 ? 0 : 1);
      EXPECT_EQ(b.Latched, tripped && c.Kind == 2 ? 0 : 1);
    }
  }
}

TEST_F(Chs4PerSecond, NoTripWithoutDrawThirteen) {
  SetBreakers(5, 1);
  SeedFor({{750, 13, true}});
  SetRandomLog(true);
  Step();
  EXPECT_EQ(DrawSizes(TakeRandomLog()), (std::vector<int32_t>{750}));
  for (const TBreaker& b : Cab.Breakers) EXPECT_EQ(b.On, 1);
}

TEST_F(Chs4PerSecond, EarthRelaysLatchUntilTheButtonOpensThem) {
  const struct {
    uint8_t Coil8602, Coil8612;
    uint8_t Latch1, Latch2;
  } seconds[] = {
      {rsNone, rsNone, 0, 0},
      {rsReturn, rsNone, 0, 0},  // only load current picks a relay up
      {rsLoad, rsNone, 1, 0},
      {rsNone, rsLoad, 1, 1},
      {rsNone, rsNone, 1, 1},   // the coils dropped: the latches hold
  };
  ElementById(860212).Closed = 0;
  ElementById(861212).Closed = 0;
  for (size_t i = 0; i < std::size(seconds); ++i) {
    SCOPED_TRACE(i);
    ElementById(8602).ReturnState = seconds[i].Coil8602;
    ElementById(8612).ReturnState = seconds[i].Coil8612;
    Step();
    EXPECT_EQ(Closed(860212), seconds[i].Latch1);
    EXPECT_EQ(Closed(861212), seconds[i].Latch2);
  }
}

TEST_F(Chs4PerSecond, ValuesForTheCoreAndTheEptAndReverserContacts) {
  struct {
    int8_t EptFailure;
    uint8_t Voltmeter;
    int8_t Direction;
    float MotorVoltage1, MotorVoltage2;
    uint8_t Ept, Forward, Backward;
    float VoltageFactor;
  } cases[] = {
      // 1 - (1500 + 3000) / 15000 = 0.7
      {0, 1, 1, 1500, 3000, 1, 1, 0, 0.7f},
      {1, 0, -1, 0, 0, 0, 0, 1, 1.0f},
      // 1 - 7500 / 15000 = 0.5; direction 0 leaves both contacts open
      {0, 0, 0, 7500, 0, 1, 0, 0, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Direction));
    InstructorEventState(EventEptDown) = c.EptFailure;
    SetPotential(896, c.Voltmeter);
    Gear.Bogies[1].Direction = c.Direction;
    Gear.Bogies[1].MotorVoltage = c.MotorVoltage1;
    Gear.Bogies[2].MotorVoltage = c.MotorVoltage2;
    ElementById(31156).Closed = 1;
    ElementById(31256).Closed = 1;
    Step();
    EXPECT_EQ(Closed(819412), c.Ept);
    EXPECT_EQ(CabIndications.VoltmeterOn, c.Voltmeter);
    EXPECT_EQ(Closed(31156), c.Forward);
    EXPECT_EQ(Closed(31256), c.Backward);
    EXPECT_FLOAT_EQ(CircuitState.VoltageFactor, c.VoltageFactor);
  }
}

}  // namespace
}  // namespace chs4_test
