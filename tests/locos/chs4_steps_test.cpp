// The ChS4 family's apparatus step (tap-changer drive, contacts that follow the tap changer, the
// bogies and the main switch, horns, compressors, lights, meters and sounds) and per-tick step
// (drive contacts by phase, cab lamp, ammeter), on the loaded model with element states set by
// hand: the steps read the states of the last solve and no solve runs here.
//
// The suites take the model as their parameter with the figures it is expected to show, so a
// variant of the family adds one row to StepModels.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tests/locos/chs4_fixture.h"

namespace chs4_test {
namespace {

// A family model and the figures its steps are expected to show.
struct TStepModel {
  const char* Name;
  TChs4Model (*Model)();
  const char* MainSwitchOnGain;   // sound slot 20, as the recorder writes it
  const char* MainSwitchOffGain;  // slot 21
  const char* AuxCompressorGain;  // slot 24
  const char* Compressor2Gain;    // slot 26, element 2480 running alone
  const char* Compressor1Gain;    // slot 26, element 2430 running
  int32_t MainSwitchFollower;     // 0 none
  bool AmmeterAlwaysFollows;
};
void PrintTo(const TStepModel& M, std::ostream* Out) { *Out << M.Name; }
const TStepModel StepModels[] = {
    {"Chs4", Chs4Model, "0.3", "0.7", "0.1", "0.4", "0.8", 0, false},
    {"Chs4kvr", Chs4kvrModel, "0.15", "0.4", "0.075", "0.2", "0.4", 61112, true},
};

using sound_recorder::Count;
using sound_recorder::LastGain;

constexpr float Low = 0.5f, High = 4.5f;  // valve pressures either side of 2.0

class Chs4Steps : public Chs4Test, public ::testing::WithParamInterface<TStepModel> {
 protected:
  void SetUp() override {
    Chs4Test::SetUp();
    Load(Model());
    CockById(996).Position = 1;
    CockById(9951).Position = 1;
    Tap() = 10.0f;
    VolumeById(1580).Pressure = 2.0f;  // neither high nor low: the drive rests
    VolumeById(1590).Pressure = 2.0f;
    TakeSoundLog();
  }
  TChs4Model Model() const { return GetParam().Model(); }
  TChs4State& State() const { return Model().State; }
  void Step() const { Chs4FamilyStepApparatus(Model()); }
  void Tick() const { Chs4FamilyStepPerTick(Model()); }
  static TShared<float>& Tap() { return Gear.Sections[1].TapPosition; }
  static void Valves(float A, float B) {
    VolumeById(1580).Pressure = A;
    VolumeById(1590).Pressure = B;
  }
  static void Feed(int32_t Id, uint8_t Potential = 1) { ElementById(Id).Potential = Potential; }
  static void Return(int32_t Id, uint8_t State = 1) { ElementById(Id).ReturnState = State; }
  static int Closed(int32_t Id) { return ElementById(Id).Closed; }
  static void SetClosed(int32_t Id, uint8_t Closed) { ElementById(Id).Closed = Closed; }
};

// --- The pneumatic drive ----------------------------------------------------------------------

TEST_P(Chs4Steps, DriveMovesOnePlaceByPhaseAndValvePattern) {
  // The phase each valve pattern (A, B) takes the motor to from each phase: a forward row adds
  // 0.25 to the tap position, a backward row takes 0.25 off, no row leaves both.
  struct {
    int32_t Phase;
    int32_t LowLow, HighLow, HighHigh, LowHigh;
  } cases[] = {
      {10, 10, 15, 10, 45}, {15, 10, 20, 15, 15}, {20, 15, 20, 25, 20}, {25, 25, 20, 30, 25},
      {30, 30, 25, 30, 35}, {35, 35, 35, 30, 40}, {40, 45, 40, 35, 40}, {45, 10, 45, 45, 40},
  };
  // Which of the moves above are forward: the forward pattern of each phase, in its row's order.
  struct {
    int32_t From, To;
  } forward[] = {{10, 15}, {15, 20}, {20, 25}, {25, 30}, {30, 35}, {35, 40}, {40, 45}, {45, 10}};
  for (const auto& c : cases) {
    const struct {
      float A, B;
      int32_t To;
    } patterns[] = {{Low, Low, c.LowLow}, {High, Low, c.HighLow}, {High, High, c.HighHigh}, {Low, High, c.LowHigh}};
    for (const auto& p : patterns) {
      State().DrivePhase = c.Phase;
      Tap() = 10.0f;
      Valves(p.A, p.B);
      Step();
      float delta = 0.0f;
      if (p.To != c.Phase) {
        delta = -0.25f;
        for (const auto& f : forward)
          if (f.From == c.Phase && f.To == p.To) delta = 0.25f;
      }
      EXPECT_EQ(State().DrivePhase, p.To) << "phase " << c.Phase << " A " << p.A << " B " << p.B;
      EXPECT_EQ(Tap(), 10.0f + delta) << "phase " << c.Phase << " A " << p.A << " B " << p.B;
    }
  }
}

TEST_P(Chs4Steps, DriveRestsAtExactlyTwoWithTheCockClosedAndOffTable) {
  // Each phase's own moving patterns, with one valve at exactly 2.0, or with cock 996 closed.
  struct {
    int32_t Phase;
    float A, B;
    int8_t Cock;
  } cases[] = {
      {10, 2.0f, Low, 1},  {10, High, 2.0f, 1}, {10, 2.0f, High, 1}, {15, 2.0f, Low, 1},
      {20, High, 2.0f, 1}, {25, 2.0f, High, 1}, {30, 2.0f, High, 1}, {35, Low, 2.0f, 1},
      {40, 2.0f, Low, 1},  {45, Low, 2.0f, 1},  {10, High, Low, 0},  {15, Low, Low, 0},
      {30, Low, High, 0},  {45, Low, High, 0},  {12, High, Low, 1},  {50, Low, Low, 1},
  };
  for (const auto& c : cases) {
    State().DrivePhase = c.Phase;
    State().LastDrivePhase = c.Phase;  // nothing to catch up
    CockById(996).Position = c.Cock;
    Tap() = 10.0f;
    Valves(c.A, c.B);
    Step();
    EXPECT_EQ(State().DrivePhase, c.Phase) << c.Phase << " " << c.A << " " << c.B << " " << int(c.Cock);
    EXPECT_EQ(Tap(), 10.0f);
  }
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 0);
}

TEST_P(Chs4Steps, HeldPatternRunsToItsRestingPhaseAndTheFourPatternsTurnTwoPositions) {
  // High-low from 10: 15, 20, then rests; 0.5 added. From 30: 25, 20; 0.5 taken off.
  State().DrivePhase = 10;
  Valves(High, Low);
  for (int k = 0; k < 4; ++k) Step();
  EXPECT_EQ(State().DrivePhase, 20);
  EXPECT_EQ(Tap(), 10.5f);
  State().DrivePhase = 30;
  for (int k = 0; k < 4; ++k) Step();
  EXPECT_EQ(State().DrivePhase, 20);
  EXPECT_EQ(Tap(), 10.0f);

  // Low-low, high-low, high-high, low-high, two steps each from 10: eight places forward, 2.0;
  // the opposite order turns it back again.
  State().DrivePhase = 10;
  const float forward[][2] = {{High, Low}, {High, High}, {Low, High}, {Low, Low}};
  for (const auto& v : forward) {
    Valves(v[0], v[1]);
    Step();
    Step();
  }
  EXPECT_EQ(State().DrivePhase, 10);
  EXPECT_EQ(Tap(), 12.0f);
  const float backward[][2] = {{Low, High}, {High, High}, {High, Low}, {Low, Low}};
  for (const auto& v : backward) {
    Valves(v[0], v[1]);
    Step();
    Step();
  }
  EXPECT_EQ(State().DrivePhase, 10);
  EXPECT_EQ(Tap(), 10.0f);
}

TEST_P(Chs4Steps, HissPlaysOnceOnArrivingAtTwentyOrForty) {
  State().DrivePhase = 10;
  Valves(High, Low);  // 10 -> 15 -> 20, then rests
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 0);
  Step();
  Step();
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 1);
  Valves(High, High);  // 20 -> 25 -> 30: no hiss
  Step();
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 0);
  Valves(Low, High);  // 30 -> 35 -> 40
  Step();
  Step();
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 1);

  // A phase changed while the cock is closed sounds the first time the cock is open again.
  CockById(996).Position = 0;
  Valves(2.0f, 2.0f);
  State().DrivePhase = 20;
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 0);
  CockById(996).Position = 1;
  Step();
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 1);
}

TEST_P(Chs4Steps, DriveStopsAtTheEndsOfTheTapChanger) {
  // A step that would take the position past 32 or below 0 is refused: phase and position stay
  // and no hiss plays (the refused moves would have reached 40 and 20).
  struct {
    float Tap;
    int32_t Phase;
    float A, B;
    float TapAfter;
    int32_t PhaseAfter;
    int Hiss;
  } cases[] = {
      {32.0f, 35, Low, High, 32.0f, 35, 0},   {31.75f, 35, Low, High, 32.0f, 40, 1},
      {0.0f, 25, High, Low, 0.0f, 25, 0},     {0.25f, 25, High, Low, 0.0f, 20, 1},
      {32.0f, 30, High, Low, 31.75f, 25, 0},  {0.0f, 15, High, Low, 0.25f, 20, 1},
  };
  for (const auto& c : cases) {
    State().DrivePhase = c.Phase;
    State().LastDrivePhase = c.Phase;
    Tap() = c.Tap;
    Valves(c.A, c.B);
    Step();
    EXPECT_EQ(Tap(), c.TapAfter) << c.Tap << " " << c.Phase;
    EXPECT_EQ(State().DrivePhase, c.PhaseAfter) << c.Tap << " " << c.Phase;
    EXPECT_EQ(Count(TakeSoundLog(), "play 23"), c.Hiss) << c.Tap << " " << c.Phase;
  }
}

// --- Contacts ---------------------------------------------------------------------------------

TEST_P(Chs4Steps, PositionContactsAtTheBoundaryPositions) {
  const int32_t ids[] = {151113, 151111, 151117, 151123, 151178, 1511910, 151112, 151121, 151134, 151115};
  // Closed when: p = 0; 0 <= p <= 0.25; p >= 26; p < 32; p > 0; p != 0; p > 0; p > 1; p >= 2; p <= 1.
  struct {
    float P;
    int Closed[10];
  } cases[] = {
      {0.0f, {1, 1, 0, 1, 0, 0, 0, 0, 0, 1}},   {0.25f, {0, 1, 0, 1, 1, 1, 1, 0, 0, 1}},
      {0.5f, {0, 0, 0, 1, 1, 1, 1, 0, 0, 1}},   {1.0f, {0, 0, 0, 1, 1, 1, 1, 0, 0, 1}},
      {1.25f, {0, 0, 0, 1, 1, 1, 1, 1, 0, 0}},  {1.75f, {0, 0, 0, 1, 1, 1, 1, 1, 0, 0}},
      {2.0f, {0, 0, 0, 1, 1, 1, 1, 1, 1, 0}},   {25.75f, {0, 0, 0, 1, 1, 1, 1, 1, 1, 0}},
      {26.0f, {0, 0, 1, 1, 1, 1, 1, 1, 1, 0}},  {31.75f, {0, 0, 1, 1, 1, 1, 1, 1, 1, 0}},
      {32.0f, {0, 0, 1, 0, 1, 1, 1, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    Tap() = c.P;
    for (int32_t id : ids) SetClosed(id, 2);  // neither: every contact must be written
    Step();
    for (size_t k = 0; k < std::size(ids); ++k) EXPECT_EQ(Closed(ids[k]), c.Closed[k]) << c.P << " " << ids[k];
  }
  // The motor's own contacts by phase: 1571516 at 10, 1571718 at neither 10 nor 30.
  struct {
    int32_t Phase;
    int C1571516, C1571718;
  } phases[] = {{10, 1, 0}, {15, 0, 1}, {30, 0, 0}, {45, 0, 1}};
  for (const auto& c : phases) {
    State().DrivePhase = c.Phase;
    Step();
    EXPECT_EQ(Closed(1571516), c.C1571516) << c.Phase;
    EXPECT_EQ(Closed(1571718), c.C1571718) << c.Phase;
  }
}

constexpr int32_t Forward1[] = {310112, 310412, 310512, 310812, 310912, 311212, 31312};
constexpr int32_t Backward1[] = {310232, 310332, 310632, 310732, 311032, 311132, 31334};
constexpr int32_t Forward2[] = {1310232, 1310332, 1310632, 1310732, 1311032, 1311132, 131334};
constexpr int32_t Backward2[] = {1310112, 1310412, 1310512, 1310812, 1310912, 1311212, 131312};
constexpr int32_t Run1[] = {710112, 710212, 710312, 710412, 710512, 710612, 7131314};
constexpr int32_t Off1[] = {7131920};
constexpr int32_t Run2[] = {1710112, 1710212, 1710312, 1710412, 1710512, 1710612, 171313};
constexpr int32_t Off2[] = {171319};

TEST_P(Chs4Steps, ReverserAndDisconnectorContactsFollowTheirBogie) {
  // Value -> (first group, second group); 9 stands for "left as it was" (set to 2 before).
  struct {
    int Bogie;
    bool Reverser;
    int Value;
    int First, Second;
  } cases[] = {
      {1, true, 1, 1, 0},  {1, true, -1, 0, 1},  {1, true, 0, 9, 9},
      {2, true, 1, 1, 0},  {2, true, -1, 0, 1},  {2, true, 0, 9, 9},
      {1, false, 1, 1, 0}, {1, false, 0, 0, 1},  {1, false, 2, 9, 9},
      {2, false, 1, 1, 0}, {2, false, 0, 0, 1},  {2, false, 2, 9, 9},
  };
  for (const auto& c : cases) {
    std::span<const int32_t> first, second;
    if (c.Reverser) {
      first = c.Bogie == 1 ? std::span<const int32_t>(Forward1) : std::span<const int32_t>(Forward2);
      second = c.Bogie == 1 ? std::span<const int32_t>(Backward1) : std::span<const int32_t>(Backward2);
    } else {
      first = c.Bogie == 1 ? std::span<const int32_t>(Run1) : std::span<const int32_t>(Run2);
      second = c.Bogie == 1 ? std::span<const int32_t>(Off1) : std::span<const int32_t>(Off2);
    }
    for (int b = 1; b <= 2; ++b) {
      Gear.Bogies[b].Direction = 7;  // values that leave every contact
      Gear.Bogies[b].MotorsConnected = 7;
    }
    TBogie& bogie = Gear.Bogies[c.Bogie];
    if (c.Reverser) bogie.Direction = static_cast<int8_t>(c.Value);
    else bogie.MotorsConnected = static_cast<uint8_t>(c.Value);
    for (int32_t id : first) SetClosed(id, 2);
    for (int32_t id : second) SetClosed(id, 2);
    Step();
    const int want1 = c.First == 9 ? 2 : c.First, want2 = c.Second == 9 ? 2 : c.Second;
    for (int32_t id : first) EXPECT_EQ(Closed(id), want1) << id << " value " << c.Value;
    for (int32_t id : second) EXPECT_EQ(Closed(id), want2) << id << " value " << c.Value;
  }
}

TEST_P(Chs4Steps, MainSwitchAuxiliaryContacts) {
  const int32_t follower = GetParam().MainSwitchFollower;
  struct {
    uint8_t Main;
    int C612, C634, C656, C678, C6910;
  } cases[] = {{1, 0, 0, 1, 0, 1}, {0, 1, 1, 0, 1, 0}};
  for (const auto& c : cases) {
    SetClosed(6, c.Main);
    Step();
    EXPECT_EQ(Closed(612), c.C612) << int(c.Main);
    EXPECT_EQ(Closed(634), c.C634) << int(c.Main);
    EXPECT_EQ(Closed(656), c.C656) << int(c.Main);
    EXPECT_EQ(Closed(678), c.C678) << int(c.Main);
    EXPECT_EQ(Closed(6910), c.C6910) << int(c.Main);
    if (follower != 0) {
      EXPECT_EQ(Closed(follower), c.Main);
    }
  }
  // No follower: the netlist's zero record stays untouched.
  if (follower == 0) {
    EXPECT_EQ(Circuit.Elements[0].Closed, 0);
  }
}

TEST_P(Chs4Steps, RelaysOnTheLineVoltage) {
  // 853112: 8531 returning and above 24; 8511 above 19; oil-flow relays 25312 / 25412 open while
  // their pump is fed and the voltage is above 19.
  struct {
    double Volts;
    int C853112, C8511, C25312;
  } cases[] = {{24.0, 0, 1, 0}, {24.5, 1, 1, 0}, {19.0, 0, 0, 1}, {19.5, 0, 1, 0}};
  Return(8531);
  Feed(2600);
  for (const auto& c : cases) {
    Gear.Sections[1].LineVoltage = c.Volts;
    Step();
    EXPECT_EQ(Closed(853112), c.C853112) << c.Volts;
    EXPECT_EQ(Closed(8511), c.C8511) << c.Volts;
    EXPECT_EQ(Closed(25312), c.C25312) << c.Volts;
    EXPECT_EQ(Closed(25412), 1) << c.Volts;  // pump 2610 not fed
  }
  Return(8531, 0);
  Gear.Sections[1].LineVoltage = 25.0;
  Step();
  EXPECT_EQ(Closed(853112), 0);
}

// --- Air, lights, meters ----------------------------------------------------------------------

TEST_P(Chs4Steps, WhistleAndTyphonGainAndVenting) {
  // Gain 1 above 5, else p / 5. Each horn that sounds vents the 1000-litre main reservoir through
  // orifice 1: p -= sqrt(p x 6e-6) x 20 / 1000.
  //   2.5: sqrt(1.5e-5) = 0.00387298 -> -7.74597e-5 -> 2.49992254; the typhon then takes
  //   sqrt(2.49992254 x 6e-6) x 0.02 = 7.74585e-5 more -> 2.49984508.
  //   6.0: sqrt(3.6e-5) x 0.02 = 1.2e-4 -> 5.99988.
  struct {
    float P;
    uint8_t Whistle, Typhon;
    int8_t Cock;
    int WhistleOn, TyphonOn;
    const char* Gain;
    double After;
  } cases[] = {
      {2.5f, 1, 1, 1, 1, 1, "0.5", 2.49984508},
      {2.5f, 1, 0, 1, 1, 0, "0.5", 2.49992254},
      {6.0f, 0, 1, 1, 0, 1, "1", 5.99988},
      {0.0f, 1, 1, 1, 0, 0, "0", 0.0},       // empty: silent, nothing vented
      {2.5f, 1, 1, 0, 0, 0, "0.5", 2.5},     // cock 9951 closed
      {2.5f, 0, 0, 1, 0, 0, "0.5", 2.5},
  };
  for (const auto& c : cases) {
    VolumeById(902).Pressure = c.P;
    Return(5400, c.Whistle);
    Return(5411, c.Typhon);
    CockById(9951).Position = c.Cock;
    Step();
    const std::vector<std::string> log = TakeSoundLog();
    EXPECT_EQ(Train.WhistleOn, c.WhistleOn) << c.P;
    EXPECT_EQ(Train.TyphonOn, c.TyphonOn) << c.P;
    EXPECT_EQ(Sounds.SoundState[22], c.WhistleOn);
    EXPECT_EQ(Sounds.SoundState[27], c.TyphonOn);
    EXPECT_EQ(LastGain(log, 22), c.Gain) << c.P;
    EXPECT_EQ(LastGain(log, 27), c.Gain) << c.P;
    EXPECT_NEAR(VolumeById(902).Pressure, c.After, 5e-7) << c.P;  // a single's rounding
  }
}

TEST_P(Chs4Steps, CompressorsAboveTwelveVoltsFillTheReservoir) {
  // Each running compressor adds 0.00286 to volume 902 and 2.83e-5 kWh; the gain is that of the
  // last one running (2480 first, then 2430).
  struct {
    uint8_t C2480, C2430;
    double Volts;
    int Running;
    bool Compressor1;
  } cases[] = {
      {1, 1, 12.5, 2, true}, {1, 0, 12.5, 1, false}, {0, 1, 12.5, 1, true},
      {1, 1, 12.0, 0, false}, {0, 0, 25.0, 0, false},
  };
  for (const auto& c : cases) {
    VolumeById(902).Pressure = 7.0f;
    Gear.Sections[1].Energy = 1.0f;
    Gear.Sections[1].LineVoltage = c.Volts;
    Feed(2480, c.C2480);
    Feed(2430, c.C2430);
    Step();
    // Two compressors: 7.0 + 0.00572 = 7.00572.
    EXPECT_NEAR(VolumeById(902).Pressure, 7.0 + 0.00286 * c.Running, 1e-6) << c.Volts;
    EXPECT_NEAR(Gear.Sections[1].Energy, 1.0 + 2.83e-5 * c.Running, 1e-6) << c.Volts;
    const std::string gain = c.Running == 0 ? "0" : c.Compressor1 ? GetParam().Compressor1Gain : GetParam().Compressor2Gain;
    EXPECT_EQ(LastGain(TakeSoundLog(), 26), gain) << int(c.C2480) << int(c.C2430) << " " << c.Volts;
    EXPECT_EQ(Sounds.SoundState[26], 1);  // always playing, silent at gain 0
  }
}

TEST_P(Chs4Steps, FieldWeakeningFromTheControllerWithTheBranchFed) {
  struct {
    int8_t Controller;
    uint8_t Fed428;
    float Step;
  } cases[] = {{4, 1, 0}, {5, 1, 1}, {7, 1, 3}, {9, 1, 5}, {7, 0, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    SwitchById(34021).Position = c.Controller;
    Feed(428, c.Fed428);
    Gear.Sections[1].FieldStep = 9.0f;
    Step();
    EXPECT_EQ(Gear.Sections[1].FieldStep, c.Step) << int(c.Controller) << " " << int(c.Fed428);
  }
}

TEST_P(Chs4Steps, HeadlightLevelFromItsFeeds) {
  // Battery 50 V: (50 / 56)^2 = 0.797193878; a quarter of it 0.199298469.
  struct {
    uint8_t F651, F652, F6130;
    double Target;
  } cases[] = {{1, 0, 1, 0.797193878}, {0, 1, 1, 0.199298469}, {1, 1, 1, 0.199298469},
               {1, 0, 0, 0.0},         {0, 1, 0, 0.0},         {0, 0, 1, 0.0}};
  Gear.Sections[1].BatteryVoltage = 50.0;
  for (const auto& c : cases) {
    CabIndications.HeadlightTarget = 5.0;
    Feed(651, c.F651);
    Feed(652, c.F652);
    Feed(6130, c.F6130);
    Step();
    EXPECT_NEAR(CabIndications.HeadlightTarget, c.Target, 1e-9) << int(c.F651) << int(c.F652) << int(c.F6130);
  }
}

TEST_P(Chs4Steps, DialFrameCabLightAndKilovoltmeter) {
  struct {
    uint8_t R3782, R3781;
    int Frame;
  } dial[] = {{1, 0, 1}, {0, 1, 2}, {1, 1, 1}, {0, 0, 0}};
  for (const auto& c : dial) {
    Return(3782, c.R3782);
    Return(3781, c.R3781);
    Step();
    EXPECT_EQ(State().MainSwitchDialFrame, c.Frame) << int(c.R3782) << int(c.R3781);
  }

  Gear.Sections[1].LineVoltage = 25.5;
  struct {
    uint8_t C20112, F667;
    float Kilovolts;
    int Light;
  } meters[] = {{1, 1, 25.5f, 1}, {0, 0, 0.0f, 0}};
  for (const auto& c : meters) {
    SetClosed(20112, c.C20112);
    Feed(667, c.F667);
    Step();
    EXPECT_EQ(State().KilovoltmeterValue, c.Kilovolts);
    EXPECT_EQ(CabIndications.CabLightOn, c.Light);
  }
}

TEST_P(Chs4Steps, UnequalBogieCurrentsRelay) {
  // Closed when |I1 - I2| > 10, element 210 fed and the four cutout switches 2701..2704 at 1.
  struct {
    float I1, I2;
    uint8_t Fed210;
    int32_t SwitchOff;  // a cutout switch put to 0, 0 none
    int Closed;
  } cases[] = {
      {30, 15, 1, 0, 1}, {20, 10, 1, 0, 0}, {10, 25, 1, 0, 1},
      {30, 15, 0, 0, 0}, {30, 15, 1, 2703, 0}, {30, 15, 1, 2701, 0},
  };
  for (const auto& c : cases) {
    Gear.Bogies[1].Current = c.I1;
    Gear.Bogies[2].Current = c.I2;
    Feed(210, c.Fed210);
    for (int32_t id : {2701, 2702, 2703, 2704}) SwitchById(id).Position = id == c.SwitchOff ? 0 : 1;
    Step();
    EXPECT_EQ(Closed(27012), c.Closed) << c.I1 << " " << c.I2 << " " << int(c.Fed210) << " " << c.SwitchOff;
  }
}

TEST_P(Chs4Steps, MainSwitchAndAuxiliaryCompressorSounds) {
  SetClosed(6, 1);
  Return(8120, 1);
  Step();
  std::vector<std::string> log = TakeSoundLog();
  EXPECT_EQ(LastGain(log, 20), GetParam().MainSwitchOnGain);
  EXPECT_EQ(LastGain(log, 21), GetParam().MainSwitchOffGain);
  EXPECT_EQ(LastGain(log, 24), GetParam().AuxCompressorGain);
  EXPECT_EQ(Count(log, "play 20"), 1);
  EXPECT_EQ(Count(log, "play 24"), 1);
  EXPECT_EQ(Sounds.SoundState[21], 0);

  SetClosed(6, 0);
  Return(8120, 0);
  Step();
  log = TakeSoundLog();
  EXPECT_EQ(Count(log, "play 21"), 1);
  EXPECT_EQ(Count(log, "stop 24"), 1);
  EXPECT_EQ(Sounds.SoundState[20], 0);
}

TEST_P(Chs4Steps, MachineOfTheHeatingWindingHeatsAtTheFirstPosition) {
  // Only the variants whose netlist has element 153 have the machine; registered here by hand.
  if (!ElementExists(153)) AddCircuitElement(153, 153, 1, 1, 0, 0, 0, 0);
  if (Cab.MachineIndex[153] <= 0) AddMachine(1, 0, 0, 0, 0, 0, 0, 153, 0);
  TShared<float>& heat = MachineById(153).Heat;
  // +10 at 0.25 with 153 fed while below 100; -10 otherwise while above 0.
  struct {
    float Tap;
    uint8_t Fed;
    float Heat, After;
  } cases[] = {{0.25f, 1, 0, 10},  {0.25f, 1, 95, 105}, {0.25f, 1, 100, 100}, {0.25f, 0, 50, 40},
               {0.5f, 1, 50, 40},  {0.5f, 1, 5, -5},    {0.5f, 1, 0, 0}};
  CockById(996).Position = 0;
  for (const auto& c : cases) {
    Tap() = c.Tap;
    Feed(153, c.Fed);
    heat = c.Heat;
    Step();
    EXPECT_EQ(heat, c.After) << c.Tap << " " << int(c.Fed) << " " << c.Heat;
  }
}

TEST_P(Chs4Steps, TheHooksRunTheStepsOnTheModel) {
  if (std::string(GetParam().Name) != "Chs4") GTEST_SKIP() << "the ChS4's own hooks";
  Chs4DrivePhase = 10;
  Valves(High, Low);
  Chs4StepApparatus();
  EXPECT_EQ(Chs4DrivePhase, 15);
  SetClosed(15712, 2);
  Chs4StepPerTick();
  EXPECT_EQ(Closed(15712), 1);  // phase 15
}

// --- The per-tick step ------------------------------------------------------------------------

TEST_P(Chs4Steps, DriveContactsByPhase) {
  const int32_t ids[] = {15712, 15734, 15756, 15778, 157910, 1571112, 1571314, 1571920};
  struct {
    int32_t Phase;
    int Closed[8];
  } cases[] = {
      {10, {1, 0, 1, 0, 0, 1, 1, 1}}, {15, {1, 0, 0, 0, 0, 1, 0, 0}}, {20, {1, 1, 0, 0, 0, 1, 1, 1}},
      {25, {1, 1, 0, 1, 1, 0, 1, 0}}, {30, {0, 1, 0, 1, 1, 1, 1, 1}}, {35, {0, 1, 1, 1, 1, 1, 0, 0}},
      {40, {0, 0, 1, 0, 1, 1, 1, 1}}, {45, {0, 0, 1, 0, 1, 0, 1, 0}},
      {12, {2, 2, 2, 2, 2, 2, 2, 2}},  // off the table: left as they were
  };
  for (const auto& c : cases) {
    for (int32_t id : ids) SetClosed(id, 2);
    State().DrivePhase = c.Phase;
    Tick();
    for (size_t k = 0; k < std::size(ids); ++k) EXPECT_EQ(Closed(ids[k]), c.Closed[k]) << c.Phase << " " << ids[k];
  }
}

TEST_P(Chs4Steps, CabLampFollowsItsFeedOnlyWhileTheCircuitsAreReady) {
  Gear.Sections[1].BatteryVoltage = 48.0;
  Feed(660);
  Tick();
  EXPECT_EQ(Cab.CabLampLevels[0], 48.0);
  Feed(660, 0);
  Stages.CircuitsReady = 0;
  Tick();
  EXPECT_EQ(Cab.CabLampLevels[0], 48.0);
  Stages.CircuitsReady = 1;
  Tick();
  EXPECT_EQ(Cab.CabLampLevels[0], 0.0);
}

TEST_P(Chs4Steps, AmmeterFollowsTheLoadAndDecays) {
  // 40 ticks a second: value += (target - value) x 3 / 40 = 0.075 of the way.
  //   towards 20 from 0: 1.5, then 1.5 + 18.5 x 0.075 = 2.8875.
  //   towards 0 from 10: 9.25, then 8.55625.
  ::Run.TicksPerSecond = 40.0;
  CircuitState.LoadSum = 20.0f;
  struct {
    double Battery;  // charging above 0
    double From;
    bool Follows;    // the ChS4 follows the load only while charging
  } cases[] = {{5.0, 0.0, true}, {0.0, 10.0, false}, {-3.0, 10.0, false}};
  for (const auto& c : cases) {
    Gear.Sections[1].BatteryCurrent = c.Battery;
    State().AmmeterValue = c.From;
    const bool follows = c.Follows || GetParam().AmmeterAlwaysFollows;
    const double first = follows ? c.From + (20.0 - c.From) * 0.075 : c.From * 0.925;
    const double second = follows ? first + (20.0 - first) * 0.075 : first * 0.925;
    Tick();
    EXPECT_NEAR(State().AmmeterValue, first, 1e-9) << c.Battery;
    Tick();
    EXPECT_NEAR(State().AmmeterValue, second, 1e-9) << c.Battery;
  }
  // At the target it stays.
  Gear.Sections[1].BatteryCurrent = 5.0;
  State().AmmeterValue = 20.0;
  Tick();
  EXPECT_EQ(State().AmmeterValue, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Family, Chs4Steps, ::testing::ValuesIn(StepModels),
                         [](const ::testing::TestParamInfo<TStepModel>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace chs4_test
