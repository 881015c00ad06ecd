#include "world/instructor_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/air_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "base/tessaroth_header.h"
#include "core/stage_requests.h"
#include "core/train_state.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Keys held together for a number of ticks.
struct TFaultStep {
  std::vector<int32_t> Keys;
  int Ticks;
};

// Virtual keys as the instructor presses them.
constexpr int32_t Ctrl = 17, PageUp = 33, PageDown = 34, End = 35, Home = 36, Delete = 46;
constexpr int32_t Minus = 189, Equals = 187, Backslash = 220;
constexpr int32_t Key(char Digit) { return Digit; }
constexpr int32_t Numpad(int Digit) { return 96 + Digit; }

// The keyboard the engine would report: the keys of the current tick.
std::set<int32_t> HeldKeys;
int32_t FakeKeyPressed(int32_t VirtualKey) { return HeldKeys.count(VirtualKey) ? 1 : 0; }

struct TFogCall {
  uint32_t Colour;
  double Distance;
};
std::vector<TFogCall> FogCalls;
int FogOffCalls = 0;
void FakeSetFog(uint32_t Colour, double, double Distance) {
  FogCalls.push_back({Colour, Distance});
}
void FakeDeactiveFog() { ++FogOffCalls; }

std::vector<int16_t> PreparedTypes;  // the model whose preset ran, per call
template <int16_t Type>
void RecordPrepare() {
  PreparedTypes.push_back(Type);
}

using TKindId = std::pair<int, int>;  // a trouble's kind and id

class InstructorEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetTrainState();
    ResetModelTables();
    ResetRunState();
    ResetInstructorKeys();
    Cfg = TConfig{};
    ResetRunValues();
    HeldKeys.clear();
    FogCalls.clear();
    FogOffCalls = 0;
    PreparedTypes.clear();
    SavedModels = LocoModels;
    LocoModels[slChs4].Hooks.PrepareToRun = &RecordPrepare<LocoChs4>;
    LocoModels[slChs4kvr].Hooks.PrepareToRun = &RecordPrepare<LocoChs4kvr>;
    LocoModels[slChs8].Hooks.PrepareToRun = &RecordPrepare<LocoChs8>;
    LocoModels[slVl82].Hooks.PrepareToRun = &RecordPrepare<LocoVl82>;
    LocoModels[slVl80t].Hooks.PrepareToRun = &RecordPrepare<LocoVl80t>;
    LocoModels[slM62].Hooks.PrepareToRun = &RecordPrepare<LocoM62>;
    IsKeyPressed = &FakeKeyPressed;
    SetFog = &FakeSetFog;
    DeactiveFog = &FakeDeactiveFog;
    RegisterInstructorEvents();
  }
  void TearDown() override {
    IsKeyPressed = nullptr;
    SetFog = nullptr;
    DeactiveFog = nullptr;
    LocoModels = SavedModels;
    ResetModelTables();
  }

  // Holds Keys for Ticks process ticks. The effects on what the stages also write are stage
  // requests; here each tick's requests are applied right after it, as if both stages ran.
  static void Hold(const std::vector<int32_t>& Keys, int Ticks = 1) {
    HeldKeys = std::set<int32_t>(Keys.begin(), Keys.end());
    for (int t = 0; t < Ticks; ++t) {
      ProcessInstructorKeys();
      ApplyStageRequests(TStageQueue::A);
      ApplyStageRequests(TStageQueue::B);
    }
  }
  static void Release(int Ticks = 1) { Hold({}, Ticks); }
  // One press of an event's keys, then the keys let go until the shared delay has run out.
  static void Press(const std::vector<int32_t>& Keys) {
    Hold(Keys);
    Release(10);
  }

  static std::vector<int> States(int32_t From, int32_t To) {
    std::vector<int> s;
    for (int32_t i = From; i <= To; ++i) s.push_back(InstructorEventState(i));
    return s;
  }

  static std::vector<TKindId> TroubleList() {
    std::vector<TKindId> t;
    for (const TTrouble& r : Faults.Troubles.Snapshot()) {
      EXPECT_EQ(r.Delay, 0);
      t.emplace_back(r.Kind, r.Id);
    }
    return t;
  }

  std::array<TLocoModel, LocoSlotCount> SavedModels;
};

// ---- The table ----

TEST_F(InstructorEventsTest, RegistersSeventyEventsInOrderAllOff) {
  ASSERT_EQ(World.InstructorEvents.Count(), 70);
  struct TRow {
    int32_t Number;
    const char* Name;
    int32_t Key1, Key2;
  };
  // The rows whose keys or names are easy to get wrong: Ctrl combinations, no keys, the OEM keys,
  // the swapped fog pair, names with blanks.
  const TRow rows[] = {
      {1, "strelka", Key('1'), Key('2')},
      {4, "rail_750", Ctrl, Key('4')},
      {9, "puteec", Ctrl, Key('8')},
      {11, "wagon_750", Ctrl, Key('9')},
      {13, "nachalo", Key('1'), Minus},
      {14, "konec", Key('1'), Equals},
      {15, "ponab", Key('1'), Backslash},
      {16, "no_signal", 0, 0},
      {20, "epk", Key('2'), Backslash},
      {24, "code_green", 0, 0},
      {25, "kran_over_pressure", Key('3'), Key('4')},
      {33, "fog-", Key('4'), Key('6')},
      {34, "fog+", Key('4'), Key('5')},
      {40, "traffic_speed+20", Key('5'), Key('7')},
      {61, "rain -", Key('8'), Key('0')},
      {64, "tp2 propyl", Key('8'), Backslash},
      {69, "udalenie", Key('0'), Minus},
      {70, "probka_TM", Key('0'), Equals},
  };
  for (const TRow& r : rows) {
    const TInstructorEvent& e = World.InstructorEvents[r.Number];
    EXPECT_EQ(e.Name, r.Name) << r.Number;
    EXPECT_EQ(e.Key1, r.Key1) << r.Number;
    EXPECT_EQ(e.Key2, r.Key2) << r.Number;
  }
  // Every hot-key pair belongs to one event only, and every event starts off.
  std::set<std::pair<int, int>> pairs;
  int withKeys = 0;
  for (const TInstructorEvent& e : World.InstructorEvents) {
    EXPECT_EQ(e.State, 0) << e.Name;
    if (e.Key1 == 0) continue;
    ++withKeys;
    EXPECT_TRUE(pairs.insert({e.Key1, e.Key2}).second) << e.Name;
  }
  EXPECT_EQ(withKeys, 62);
}

TEST_F(InstructorEventsTest, AddedEventsAreCutToTwentyCharacters) {
  AddInstructorEvent("abcdefghijklmnopqrstuvwxyz", 1, 2);
  AddInstructorEvent("стрелка_на_боковой_путь", 0, 0);
  EXPECT_EQ(World.InstructorEvents[71].Name, "abcdefghijklmnopqrst");
  EXPECT_EQ(World.InstructorEvents[72].Name, "стрелка_на_боковой_п");
  EXPECT_EQ(World.InstructorEvents[72].State, 0);
}

// ---- Two-key toggles and the shared delay ----

TEST_F(InstructorEventsTest, HeldTogglePairActsEveryTenTicks) {
  std::vector<int> states;
  HeldKeys = {Key('1'), Key('2')};
  for (int t = 0; t < 40; ++t) {
    ProcessInstructorKeys();
    states.push_back(InstructorEventState(1));
  }
  std::vector<int> expected;
  for (int t = 0; t < 40; ++t) expected.push_back((t / 10) % 2 == 0 ? 1 : 0);
  EXPECT_EQ(states, expected);
}

TEST_F(InstructorEventsTest, ToggleSwitchesOffAnyStateAReaderStored) {
  InstructorEventState(47) = 2;  // the detonator placed
  Press({Key('6'), Key('7')});
  EXPECT_EQ(InstructorEventState(47), 0);
  Press({Key('6'), Key('7')});
  EXPECT_EQ(InstructorEventState(47), 1);
}

TEST_F(InstructorEventsTest, OneTickTogglesAtMostOneEvent) {
  // 1+2, 1+3 and 2+3 are all held: the first event in order takes the tick; the others' presses
  // wait for the countdown. The signal keys are tested in the tick it ends, so 2+3 comes next; a
  // press waits twelve ticks at most, so 1+3's is spent by the following countdown's end.
  Hold({Key('1'), Key('2'), Key('3')});
  EXPECT_EQ(InstructorEventState(1), 1);
  EXPECT_EQ(InstructorEventState(2), 0);
  EXPECT_EQ(InstructorEventState(16), 0);
  Release(10);
  EXPECT_EQ(InstructorEventState(16), 1);
  Release(20);
  EXPECT_EQ(InstructorEventState(2), 0);
  EXPECT_EQ(InstructorEventState(1), 1);
  // Ctrl+4 and 1+4 differ only in the first key.
  Release(10);
  Hold({Ctrl, Key('4')});
  EXPECT_EQ(InstructorEventState(3), 0);
  EXPECT_EQ(InstructorEventState(4), 1);
}

// A pair pressed together acts once however short the press: one that comes while the shared
// countdown runs waits for it (for up to twelve ticks from its press), and is spent when it acts.
TEST_F(InstructorEventsTest, TappedPairWaitsForTheCountdown) {
  struct TCase {
    const char* Name;
    std::vector<TFaultStep> Steps;
    std::vector<int> States;  // events 35, 36, 30 at the end
  };
  const TCase cases[] = {
      {"a one-tick tap", {{{Key('4'), Key('7')}, 1}, {{}, 30}}, {1, 0, 0}},
      {"a tap within the countdown of another pair",
       {{{Key('4'), Key('7')}, 1}, {{Key('3'), Key('9')}, 1}, {{}, 30}}, {1, 0, 1}},
      {"two keys tapped one after the other are no pair",
       {{{Key('3')}, 1}, {{Key('9')}, 1}, {{}, 30}}, {0, 0, 0}},
      {"a signal key within the countdown", {{{Key('4'), Key('7')}, 1}, {{Key('2'), Key('6')}, 1}, {{}, 30}},
       {1, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetWorldState();
    RegisterInstructorEvents();
    ResetInstructorKeys();
    for (const TFaultStep& s : c.Steps) Hold(s.Keys, s.Ticks);
    EXPECT_EQ((std::vector<int>{InstructorEventState(35), InstructorEventState(36), InstructorEventState(30)}), c.States);
  }
  EXPECT_EQ(InstructorEventState(19), 1);  // the last case's 2+6 acted after the countdown
}

TEST_F(InstructorEventsTest, KeysLockedWhileTheDelayRuns) {
  Hold({Key('4'), Key('7')});  // "adhesion" on
  Hold({Key('4'), Key('8')}, 9);
  EXPECT_EQ(InstructorEventState(36), 0);
  Hold({Key('4'), Key('8')});  // the tenth tick after the first press
  EXPECT_EQ(InstructorEventState(35), 1);
  EXPECT_EQ(InstructorEventState(36), 1);
}

// ---- Signal aspects and cab-signal codes ----

TEST_F(InstructorEventsTest, SignalAndCodeKeysForceOneOfFour) {
  struct TCase {
    int32_t Key2;
    std::vector<int> Aspects;  // events 16..19 after the press
    std::vector<int> Codes;    // events 21..24
  };
  const std::vector<int> aspects = {0, 0, 1, 0}, codes = {0, 1, 0, 0};
  const TCase cases[] = {
      {Key('3'), {1, 0, 0, 0}, codes},   {Key('4'), {0, 1, 0, 0}, codes},
      {Key('5'), {0, 0, 1, 0}, codes},   {Key('6'), {0, 0, 0, 1}, codes},
      {Key('7'), {0, 0, 0, 0}, codes},   {Key('8'), aspects, {1, 0, 0, 0}},
      {Key('9'), aspects, {0, 1, 0, 0}}, {Key('0'), aspects, {0, 0, 1, 0}},
      {Minus, aspects, {0, 0, 0, 1}},    {Equals, aspects, {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    for (int k = 0; k < 4; ++k) {
      InstructorEventState(16 + k) = static_cast<int8_t>(aspects[k]);
      InstructorEventState(21 + k) = static_cast<int8_t>(codes[k]);
    }
    Press({Key('2'), c.Key2});
    EXPECT_EQ(States(16, 19), c.Aspects) << "2+" << c.Key2;
    EXPECT_EQ(States(21, 24), c.Codes) << "2+" << c.Key2;
  }
  // "epk" is the only toggle among the 2 keys.
  Press({Key('2'), Backslash});
  EXPECT_EQ(InstructorEventState(20), 1);
}

// ---- Network game ----

TEST_F(InstructorEventsTest, NetworkGameLocksEventKeysButNotPresetOrFaultEntry) {
  RunValues.MultiPlayer = 1;
  Cfg.LocomotiveType = LocoChs4;
  AddTrouble(35, tkBreak, 0);
  for (int32_t k2 : {Key('3'), Key('6'), Key('8'), Minus}) Hold({Key('1'), Key('2'), k2}, 30);
  Hold({Key('5'), Key('0')}, 30);
  EXPECT_THAT(States(1, 70), ::testing::Each(0));
  Hold({Delete}, 5);
  EXPECT_EQ(Faults.Troubles.Count(), 1);
  InstructorEventState(29) = 1;
  Hold({Ctrl, Delete});
  EXPECT_EQ(InstructorEventState(29), 0);
  EXPECT_THAT(PreparedTypes, ElementsAre(LocoChs4));
  Hold({PageUp, Numpad(7)});
  Release();
  EXPECT_THAT(TroubleList(), ElementsAre(TKindId{tkBreak, 35}, TKindId{tkShort, 7}));
}

// ---- Contact voltage ----

TEST_F(InstructorEventsTest, ContactVoltageSteps) {
  struct TCase {
    int32_t Event;
    double Before, After;
  };
  const TCase cases[] = {
      {5, 29.0, 26.0}, {5, 11.0, 8.0},  {5, 10.0, 9.5}, {5, 3.0, 2.5}, {5, 0.0, 0.0},
      {6, 29.0, 32.0}, {6, 10.0, 10.5}, {6, 3.0, 3.5},  {6, 0.0, 0.5},
  };
  for (const TCase& c : cases) {
    World.ContactVoltage = c.Before;
    InstructorEventState(c.Event) = 1;
    Release();
    EXPECT_DOUBLE_EQ(World.ContactVoltage, c.After) << c.Event << " from " << c.Before;
    EXPECT_EQ(InstructorEventState(c.Event), 0);
  }
  // By the keys: 1+5 lowers once per press.
  World.ContactVoltage = 29.0;
  Press({Key('1'), Key('5')});
  Press({Key('1'), Key('5')});
  EXPECT_DOUBLE_EQ(World.ContactVoltage, 23.0);
}

// ---- Fault entry by number ----

struct TFaultCase {
  const char* Name;
  std::vector<TFaultStep> Steps;
  std::vector<TKindId> Troubles;
};

TEST_F(InstructorEventsTest, FaultEntryByNumber) {
  const TFaultCase cases[] = {
      {"leak on volume 123",
       {{{PageDown, Numpad(1)}, 1},
        {{PageDown}, 1},
        {{PageDown, Numpad(2)}, 1},
        {{PageDown, Numpad(3)}, 2},
        {{}, 1}},
       {{tkLeak, 123}}},
      {"break", {{{Home, Numpad(4)}, 1}, {{Home, Numpad(2)}, 1}, {{}, 1}}, {{tkBreak, 42}}},
      {"short", {{{PageUp, Numpad(9)}, 3}, {{}, 1}}, {{tkShort, 9}}},
      {"End wins over Home", {{{Home, End, Numpad(5)}, 1}, {{}, 1}}, {{tkEarth, 5}}},
      {"Page Down wins over Page Up", {{{PageUp, PageDown, Numpad(5)}, 1}, {{}, 1}}, {{tkLeak, 5}}},
      {"the kind held last decides", {{{End, Numpad(6)}, 1}, {{Home}, 1}, {{}, 1}}, {{tkBreak, 6}}},
      {"released without digits", {{{PageDown}, 20}, {{}, 1}}, {}},
      {"digits without a kind key", {{{Numpad(1), Numpad(2)}, 30}, {{}, 1}}, {}},
      // A held digit repeats after its delay; a different digit is not held up by it.
      {"held digit repeats every ten ticks",
       {{{Home, Numpad(1)}, 11}, {{Home, Numpad(2)}, 1}, {{}, 1}},
       {{tkBreak, 112}}},
      // A digit typed twice quickly is typed twice, even when the kind key is let go at once.
      {"digit released and pressed again within its countdown",
       {{{Home, Numpad(1)}, 1}, {{Home}, 1}, {{Home, Numpad(1)}, 1}, {{}, 1}},
       {{tkBreak, 11}}},
      {"and again while held: the press, then the repeat",
       {{{Home, Numpad(1)}, 1}, {{Home}, 1}, {{Home, Numpad(1)}, 11}, {{}, 1}},
       {{tkBreak, 111}}},
      {"element id out of range", {{{Home, Numpad(9)}, 70}, {{}, 1}}, {}},
      {"volume id out of range",
       {{{PageDown, Numpad(2)}, 1},
        {{PageDown, Numpad(0)}, 41},
        {{PageDown, Numpad(1)}, 1},
        {{}, 1}},
       {}},
      {"largest volume id",
       {{{PageDown, Numpad(2)}, 1}, {{PageDown, Numpad(0)}, 41}, {{}, 1}},
       {{tkLeak, 200000}}},
      {"number zero", {{{End, Numpad(0)}, 1}, {{}, 1}}, {}},
      {"leading zeros", {{{End, Numpad(0)}, 1}, {{End, Numpad(7)}, 1}, {{}, 1}}, {{tkEarth, 7}}},
  };
  for (const TFaultCase& c : cases) {
    ResetFaultTables();
    ResetInstructorKeys();
    for (const TFaultStep& s : c.Steps) Hold(s.Keys, s.Ticks);
    EXPECT_THAT(TroubleList(), ElementsAreArray(c.Troubles)) << c.Name;
    EXPECT_THAT(InstructorKeys.FaultNumberText, IsEmpty()) << c.Name;
    EXPECT_EQ(InstructorKeys.FaultKindSelect, 0) << c.Name;
  }
}

TEST_F(InstructorEventsTest, FaultIsAddedWhenTheKindKeyIsLetGo) {
  Hold({PageUp, Numpad(3)});
  Hold({PageUp}, 20);
  EXPECT_EQ(Faults.Troubles.Count(), 0);
  EXPECT_EQ(InstructorKeys.FaultNumberText, "3");
  Release();
  EXPECT_THAT(TroubleList(), ElementsAre(TKindId{tkShort, 3}));
  Release(5);
  EXPECT_EQ(Faults.Troubles.Count(), 1);
}

// ---- Ready-to-run preset and fault reset ----

TEST_F(InstructorEventsTest, CtrlDeleteRunsTheModelsPresetEveryTickHeld) {
  for (int16_t type : {LocoChs4, LocoChs4kvr, LocoChs8, LocoVl82, LocoVl80t, LocoM62}) {
    PreparedTypes.clear();
    Cfg.LocomotiveType = type;
    InstructorEventState(29) = 1;
    AddTrouble(12, tkShort, 0);
    Hold({Ctrl, Delete}, 3);
    EXPECT_EQ(InstructorEventState(29), 0);
    EXPECT_THAT(PreparedTypes, ElementsAre(type, type, type));
    EXPECT_EQ(Faults.Troubles.Count(), 1) << "Ctrl+Delete does not clear the faults";
    ResetFaultTables();
  }
  PreparedTypes.clear();
  Cfg.LocomotiveType = 777;
  InstructorEventState(29) = 1;
  Hold({Ctrl, Delete});
  EXPECT_EQ(InstructorEventState(29), 0);
  EXPECT_THAT(PreparedTypes, IsEmpty());
}

TEST_F(InstructorEventsTest, DeleteClearsTheFaultsUnlessTheScenarioForbids) {
  AddTrouble(35, tkBreak, 0);
  World.NoTroubleReset = 1;
  Hold({Delete});
  EXPECT_EQ(Faults.Troubles.Count(), 1);
  World.NoTroubleReset = 0;
  // The key only asks: the faults go at the start of the next stage B.
  HeldKeys = {Delete};
  ProcessInstructorKeys();
  EXPECT_EQ(Faults.Troubles.Count(), 1);
  EXPECT_EQ(PendingStageRequests(TStageQueue::B), 1);
  ApplyStageRequests(TStageQueue::B);
  EXPECT_EQ(Faults.Troubles.Count(), 0);
  EXPECT_THAT(PreparedTypes, IsEmpty());
}

// ---- Fog ----

TEST_F(InstructorEventsTest, FogTargetStaysWithinItsLimits) {
  Press({Key('4'), Key('6')});  // "fog-" at 2000
  EXPECT_DOUBLE_EQ(World.FogTarget, 2000.0);
  EXPECT_EQ(InstructorEventState(33), 0);
  World.FogTarget = 50.0;
  World.FogDistance = 50.0;
  Press({Key('4'), Key('5')});  // "fog+" at 50
  EXPECT_DOUBLE_EQ(World.FogTarget, 50.0);
  EXPECT_EQ(InstructorEventState(34), 0);
  Press({Key('4'), Key('5')});
  EXPECT_DOUBLE_EQ(World.FogTarget, 50.0);
  World.FogTarget = 100.0;
  Press({Key('4'), Key('5')});
  EXPECT_DOUBLE_EQ(World.FogTarget, 50.0);
}

TEST_F(InstructorEventsTest, FogDistanceFollowsTheTargetTwoMetresATick) {
  InstructorEventState(34) = 1;  // "fog+": the target goes to 1950 at the next stage A
  Release();
  EXPECT_DOUBLE_EQ(World.FogTarget, 1950.0);
  EXPECT_TRUE(FogCalls.empty());
  int ticks = 0;
  do {
    Release();
    ++ticks;
  } while (World.FogDistance != World.FogTarget && ticks < 100);
  EXPECT_DOUBLE_EQ(World.FogTarget, 1950.0);
  EXPECT_EQ(ticks, 25);
  ASSERT_EQ(FogCalls.size(), 25u);
  EXPECT_EQ(FogCalls.front().Colour, 0xAAAAAAu);
  EXPECT_DOUBLE_EQ(FogCalls.front().Distance, 1998.0);
  EXPECT_DOUBLE_EQ(FogCalls.back().Distance, 1950.0);
  EXPECT_EQ(FogOffCalls, 0);
  Release(5);
  EXPECT_EQ(FogCalls.size(), 25u) << "nothing while the distance is at the target";

  // Back to clear at night: the dark fog, switched off when the distance reaches 2000.
  World.Night = 1;
  FogCalls.clear();
  InstructorEventState(33) = 1;  // "fog-": the target moves back at the first tick's stage A
  Release(26);
  EXPECT_DOUBLE_EQ(World.FogDistance, 2000.0);
  ASSERT_EQ(FogCalls.size(), 25u);
  EXPECT_EQ(FogCalls.back().Colour, 0x333333u);
  EXPECT_EQ(FogOffCalls, 1);
}

// ---- Rain ----

TEST_F(InstructorEventsTest, RainTargetSteps) {
  struct TCase {
    int16_t Before;
    int32_t Event;
    int Presses;
    int16_t After;
  };
  const TCase cases[] = {
      {0, 61, 1, 0},   {240, 62, 1, 240}, {0, 62, 6, 240},   {0, 62, 7, 240},
      {240, 61, 6, 0}, {180, 62, 1, 220}, {220, 62, 1, 260},
  };
  for (const TCase& c : cases) {
    World.RainTarget = c.Before;
    for (int p = 0; p < c.Presses; ++p) {
      Press({Key('8'), c.Event == 61 ? Key('0') : Minus});
      EXPECT_EQ(InstructorEventState(c.Event), 0);
    }
    EXPECT_EQ(World.RainTarget, c.After) << c.Event << " x" << c.Presses << " from " << c.Before;
  }
}

// ---- Brake pipe ----

TEST_F(InstructorEventsTest, BrakePipeLeaksStayOnAndStopAtZero) {
  TAirDistributor& train = Air.TrainAirDistributor;
  train.BrakePipe.Pressure = 5.0f;
  train.BrakeCylinder.Pressure = 3.8f;
  Press({Key('3'), Key('5')});  // slow leak on: 11 ticks so far
  EXPECT_NEAR(train.BrakePipe.Pressure, 5.0 - 11 * 0.005, 1e-4);
  Release(29);
  EXPECT_NEAR(train.BrakePipe.Pressure, 5.0 - 40 * 0.005, 1e-4);
  Press({Key('3'), Key('6')});  // the quick leak adds to it
  EXPECT_NEAR(train.BrakePipe.Pressure, 5.0 - 51 * 0.005 - 11 * 0.05, 1e-3);
  EXPECT_FLOAT_EQ(train.BrakeCylinder.Pressure, 3.8f);
  Release(200);
  EXPECT_EQ(train.BrakePipe.Pressure, 0.0f);
  EXPECT_EQ(InstructorEventState(26), 1);
  EXPECT_EQ(InstructorEventState(27), 1);

  // Off again: the pipe holds what it has.
  Press({Key('3'), Key('5')});
  Press({Key('3'), Key('6')});
  train.BrakePipe.Pressure = 0.012f;
  Release(5);
  EXPECT_FLOAT_EQ(train.BrakePipe.Pressure, 0.012f);

  // A slow leak on a nearly empty pipe ends at 0, never below.
  InstructorEventState(26) = 1;
  Release(3);
  EXPECT_EQ(train.BrakePipe.Pressure, 0.0f);

  // "brake_release" empties the cars' cylinders every tick while on.
  Press({Key('3'), Key('7')});
  EXPECT_EQ(train.BrakeCylinder.Pressure, 0.0f);
  train.BrakeCylinder.Pressure = 2.0f;
  Release();
  EXPECT_EQ(train.BrakeCylinder.Pressure, 0.0f);
}

// ---- Once-only effects and the crossover ----

TEST_F(InstructorEventsTest, EndCockClosesOnceAndTrainSparksEndWhenStopped) {
  AddCock(41, 0, 0, 1, 0, 2, 1.0, 1);
  AddCock(42, 0, 0, 1, 0, 2, 1.0, 1);
  Press({Key('3'), Key('0')});
  EXPECT_EQ(Air.Cocks[1].Position, 0);
  EXPECT_EQ(Air.Cocks[2].Position, 1);
  EXPECT_EQ(InstructorEventState(31), 0);

  Train.SpeedKmh = 30.0;
  Press({Key('8'), Key('9')});
  EXPECT_EQ(InstructorEventState(60), 1);
  Train.SpeedKmh = 0.9;
  Release();
  EXPECT_EQ(InstructorEventState(60), 0);
}

TEST_F(InstructorEventsTest, CrossoverFollowsTheSwitchOnCrossoverSegmentsOnly) {
  struct TCase {
    int32_t Route;
    const char* Mark;
    int Strelka;
    uint8_t Before, After;
  };
  const TCase cases[] = {
      {1, "1-2", 1, 0, 1}, {1, "1+2", 1, 0, 1}, {1, "1+2", 0, 1, 0},
      {1, "2-1", 1, 0, 0}, {1, "", 0, 1, 1},    {2, "2-1", 1, 0, 1},
      {2, "2+1", 0, 1, 0}, {2, "1-2", 1, 0, 0}, {0, "1-2", 1, 0, 0},
  };
  World.Track1.Append();
  World.Track1.Append();
  Train.TrackPos = 2;
  for (const TCase& c : cases) {
    Cfg.Route = c.Route;
    World.Track1[2].Radius = c.Mark;
    InstructorEventState(1) = static_cast<int8_t>(c.Strelka);
    World.TrackCrossover = c.Before;
    Release();
    EXPECT_EQ(World.TrackCrossover, c.After) << c.Route << " " << c.Mark;
  }
  // A position off the track reads no mark.
  Cfg.Route = 1;
  Train.TrackPos = 99;
  World.TrackCrossover = 0;
  Release();
  EXPECT_EQ(World.TrackCrossover, 0);
}

// ---- Pantograph wear ----

TEST_F(InstructorEventsTest, WornPantographBurnsThroughAfterTwoKilometresRaised) {
  TSection& s1 = AddSection(2, 0, 0, 0, 100, 0, 0);
  s1.Pantograph1Target = 1.0;
  s1.Pantograph2Target = 1.0;
  Train.SpeedMs = 40.0;  // 1 m per tick
  InstructorEventState(63) = 1;
  InstructorEventState(64) = 1;
  Release(2000);
  EXPECT_FLOAT_EQ(s1.Pantograph1Distance, 2000.0f);
  EXPECT_EQ(s1.Pantograph1Target, 1.0);
  Release();
  EXPECT_EQ(s1.Pantograph1Target, -1.0);
  // One section: event 64 wears its second pantograph.
  EXPECT_EQ(s1.Pantograph2Target, -1.0);
  // A burnt or lowered pantograph wears no further.
  Release(10);
  EXPECT_FLOAT_EQ(s1.Pantograph1Distance, 2001.0f);
}

TEST_F(InstructorEventsTest, SecondPantographWearOfATwoSectionLocomotiveIsTheLastSections) {
  TSection& s1 = AddSection(2, 0, 0, 0, 100, 0, 0);
  TSection& s2 = AddSection(2, 0, 0, 0, 100, 0, 0);
  for (TSection* s : {&s1, &s2}) s->Pantograph1Target = s->Pantograph2Target = 1.0;
  Train.SpeedMs = 20.0;
  InstructorEventState(64) = 1;
  Release(100);
  EXPECT_FLOAT_EQ(s2.Pantograph1Distance, 50.0f);
  EXPECT_FLOAT_EQ(s1.Pantograph2Distance, 0.0f);
  EXPECT_FLOAT_EQ(s1.Pantograph1Distance, 0.0f);
}

}  // namespace
