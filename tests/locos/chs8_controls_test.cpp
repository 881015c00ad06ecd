// The ChS8's controls hook and ready-to-run preset: key scripts tick by tick (controller, reverser,
// push buttons, switch 3241, the brake-valve cock), the hand drive of both tap changers on pages 15
// and 16, every panel pattern of the controller and the panel's control table, and the preset.
//
// A tick is run as the cab input runs it: the controls' countdown drops first, then the cab buttons
// (which count every control's own repeat delay down), then the hook; the stage-B requests the hook
// posted are applied after it, as the next stage B would.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "base/settings.h"
#include "base/virtual_keys.h"
#include "cab/input.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/stage_states.h"
#include "core/cab_controls.h"
#include "devices/lpt_cab.h"
#include "locos/loco_models.h"
#include "tests/locos/chs8_fixture.h"
#include "tests/locos/preset_checks.h"

namespace chs8_test {
namespace {

using loco_test::HeldKeys;
using loco_test::LeftButton;
using loco_test::MouseX;
using loco_test::MouseY;

constexpr int32_t Shift = VkShift, Ctrl = VkCtrl, Comma = 188, Period = 190;
constexpr int32_t Controller = 340211, Reverser = 34031, Switch3241 = 3241;
constexpr int32_t UpButton = 3441, DownButton = 3461;

// Held keys for a run of ticks, and the positions after each of those ticks.
struct TKeyRow {
  int Ticks;
  std::set<int32_t> Keys;
  int Controller, Reverser;
};

class Chs8Controls : public loco_test::TModelStepTest<TChs8> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TChs8>::SetUp();
    Load();
    Stages.CircuitsReady = 1;
  }
  static void TickOnly() {
    if (CabControls.ControlRepeatDelay > 0) --CabControls.ControlRepeatDelay;
    ProcessCabButtons();
    Chs8ProcessControls();
  }
  static void Tick(int N = 1) {
    for (int i = 0; i < N; ++i) {
      TickOnly();
      ApplyRequests();
    }
  }
  static void Run(const std::vector<TKeyRow>& Rows) {
    int tick = 0;
    for (const TKeyRow& row : Rows) {
      HeldKeys = row.Keys;
      for (int i = 0; i < row.Ticks; ++i) {
        Tick();
        ++tick;
        ASSERT_EQ(Position(Controller), row.Controller) << "tick " << tick;
        ASSERT_EQ(Position(Reverser), row.Reverser) << "tick " << tick;
      }
    }
  }
  static void Hold(std::initializer_list<int32_t> Keys) { HeldKeys = Keys; }
  static int Position(int32_t Control) { return SwitchById(Control).Position; }
  static void SetPosition(int32_t Control, int P) { SwitchById(Control).Position = static_cast<int8_t>(P); }
  static void FeedReverserLatch(uint8_t ReturnState) { ElementById(34031).ReturnState = ReturnState; }
};

// --- Keys, tick by tick ------------------------------------------------------------------------

TEST_F(Chs8Controls, ControllerFollowsAQDHeldAndEStaysAtMinusTwo) {
  for (int reverser : {0, 2}) {
    SCOPED_TRACE(reverser);
    SetPosition(Reverser, reverser);
    SetPosition(Controller, 0);
    Run({
        {3, {'A'}, 1, reverser},        // held: 1 every tick
        {1, {}, 0, reverser},           // released: back to 0 at once
        {2, {'Q'}, 2, reverser},
        {1, {}, 0, reverser},
        {2, {'D'}, -1, reverser},
        {1, {}, 0, reverser},
        {1, {'E'}, -2, reverser},
        {5, {}, -2, reverser},          // -2 stays with no key held
        {1, {'A'}, 1, reverser},        // until A, Q or D is used
        {1, {'A', 'E'}, -2, reverser},  // E is tested after A, Q, D and wins
        {1, {'Q'}, 2, reverser},
        {1, {'D'}, -1, reverser},
        {1, {Shift, 'Q'}, 2, reverser},  // the modifiers leave Q alone
        {1, {}, 0, reverser},
    });
  }
}

TEST_F(Chs8Controls, ReverserInNeutralBlocksEveryControllerKey) {
  SetPosition(Reverser, 1);
  for (int start : {0, 1, 2, -2, 5}) {
    for (const std::set<int32_t>& keys : std::vector<std::set<int32_t>>{
             {'A'}, {'Q'}, {'D'}, {'E'}, {Shift, 'A'}, {Shift, 'D'}, {}}) {
      SetPosition(Controller, start);
      SwitchById(Controller).RepeatDelay = 0;
      HeldKeys = keys;
      Tick(12);
      EXPECT_EQ(Position(Controller), start) << "from " << start;
    }
  }
}

TEST_F(Chs8Controls, ShiftAAndShiftDStepTheFieldWeakeningEveryTenTicks) {
  SetPosition(Reverser, 2);
  // Shift+A acts when the controller's delay is 0 and sets it to 10; the cab buttons count it down
  // before the hook, so it acts at ticks 1, 11, 21, 31, 41.
  Run({
      {10, {Shift, 'A'}, 5, 2},  // A gives 1 first, then Shift+A: below 3 -> 5
      {10, {Shift, 'A'}, 6, 2},
      {10, {Shift, 'A'}, 7, 2},
      {10, {Shift, 'A'}, 8, 2},
      {10, {Shift, 'A'}, 9, 2},
      {10, {Shift, 'A'}, 9, 2},  // 9 is the top
      {3, {}, 9, 2},             // released: above 4 it stays; the delay ends at tick 61
      {10, {Shift, 'D'}, 8, 2},  // tick 64
      {10, {Shift, 'D'}, 7, 2},
      {10, {Shift, 'D'}, 6, 2},
      {10, {Shift, 'D'}, 5, 2},
      {10, {Shift, 'D'}, 0, 2},  // from 5: 0 (D gave nothing: the controller was not free)
  });
  // From 1 or 2 Shift+D ends at 0 in the same tick: D gives -1, then Shift+D 0.
  for (int start : {1, 2}) {
    SetPosition(Controller, start);
    SwitchById(Controller).RepeatDelay = 0;
    Hold({Shift, 'D'});
    Tick();
    EXPECT_EQ(Position(Controller), 0);
  }
}

TEST_F(Chs8Controls, ControllerKeysWaitForTheControllersDelay) {
  SetPosition(Reverser, 2);
  SwitchById(Controller).RepeatDelay = 3;  // the cab buttons count it to 2, 1, 0
  Run({{2, {'A'}, 0, 2}, {1, {'A'}, 1, 2}});
}

TEST_F(Chs8Controls, WAndSMoveTheReverserOnlyWithTheControllerAtZeroAndTheLatchFed) {
  FeedReverserLatch(rsLoad);
  Run({
      {1, {'W'}, 0, 0},   // 1 -> 0, delay 8
      {7, {'W'}, 0, 0},
      {5, {'W'}, 0, 0},   // at the end: nothing
      {1, {'S'}, 0, 1},
      {7, {'S'}, 0, 1},
      {1, {'S'}, 0, 2},
      {10, {'S'}, 0, 2},  // at the end
      {1, {'A'}, 1, 2},
      {10, {'A', 'W'}, 1, 2},  // the controller off zero holds it
      {1, {'D'}, -1, 2},
      {1, {'W'}, 0, 2},   // the reverser is judged before the controller springs back to 0
      {1, {'W'}, 0, 1},   // and moves on the next tick
  });
  for (uint8_t state : {uint8_t{rsNone}, uint8_t{rsReturn}}) {
    FeedReverserLatch(state);
    Run({{10, {'W'}, 0, 1}, {10, {'S'}, 0, 1}});
  }
}

TEST_F(Chs8Controls, ReverserPressDuringASolveActsAtTheFirstReadyTick) {
  FeedReverserLatch(rsLoad);
  Stages.CircuitsReady = 0;
  Hold({'S'});
  Tick();
  Hold({});
  Tick(2);
  EXPECT_EQ(Position(Reverser), 1);
  Stages.CircuitsReady = 1;
  Tick();
  EXPECT_EQ(Position(Reverser), 2);
  Tick(10);
  EXPECT_EQ(Position(Reverser), 2) << "the press is used once";
}

TEST_F(Chs8Controls, CtrlAAndCtrlDHoldThePushButtonsAndMoveTheControllerToo) {
  SetPosition(Reverser, 2);
  const struct {
    std::set<int32_t> Keys;
    int Up, Down, Controller;
  } rows[] = {
      {{Ctrl, 'A'}, 1, 0, 1}, {{Ctrl, 'D'}, 0, 1, -1}, {{'A'}, 0, 0, 1},
      {{Ctrl}, 0, 0, 0},      {{Ctrl, 'A', 'D'}, 1, 1, 1}, {{}, 0, 0, 0},
  };
  for (const auto& r : rows) {
    HeldKeys = r.Keys;
    Tick();
    EXPECT_EQ(Position(UpButton), r.Up);
    EXPECT_EQ(Position(DownButton), r.Down);
    EXPECT_EQ(Position(Controller), r.Controller);
  }
  // With the reverser in neutral the buttons still follow the keys; the controller does not.
  SetPosition(Reverser, 1);
  Hold({Ctrl, 'A'});
  Tick();
  EXPECT_EQ(Position(UpButton), 1);
  EXPECT_EQ(Position(Controller), 0);
}

TEST_F(Chs8Controls, CommaAndPeriodStepSwitch3241AndTwoSpringsBack) {
  struct {
    int Ticks;
    std::set<int32_t> Keys;
    int Position;
  } rows[] = {
      {1, {Period}, 1},  // 0 -> 1, delay 8
      {7, {Period}, 1},
      {1, {Period}, 2},  // tick 9
      {5, {Period}, 2},  // held at the top
      {1, {}, 1},        // released: back to 1 on the same tick (tick 15)
      {2, {}, 1},
      {1, {Comma}, 0},   // tick 18: the delay set at tick 9 has run out
      {7, {Comma}, 0},
      {1, {Comma, Period}, 1},  // the comma cannot go below 0: the period steps
      {7, {Comma}, 1},
      {1, {Comma}, 0},
  };
  int tick = 0;
  for (const auto& r : rows)
    for (int i = 0; i < r.Ticks; ++i) {
      HeldKeys = r.Keys;
      Tick();
      ++tick;
      ASSERT_EQ(Position(Switch3241), r.Position) << "tick " << tick;
    }
  // Set to 2 by other means it returns to 1 at the next tick without the period.
  SetPosition(Switch3241, 2);
  SwitchById(Switch3241).RepeatDelay = 5;
  Hold({});
  Tick();
  EXPECT_EQ(Position(Switch3241), 1);
}

TEST_F(Chs8Controls, LAndShiftLSetTheBrakeValveCockAtOnce) {
  const struct {
    std::set<int32_t> Keys;
    int8_t Start, After;
  } rows[] = {{{Shift, 'L'}, 0, 1}, {{'L'}, 1, 0}, {{}, 1, 1}, {{}, 0, 0}, {{Shift}, 0, 0}};
  for (bool panel : {false, true}) {
    CabControls.LptCabActive = panel ? 1 : 0;
    for (const auto& r : rows) {
      CockById(9841).Position = r.Start;
      HeldKeys = r.Keys;
      Tick();
      EXPECT_EQ(CockById(9841).Position, r.After) << "panel " << panel;
    }
  }
}

TEST_F(Chs8Controls, TheCabInputStepRunsTheHookWithItsCountdowns) {
  const auto saved = LocoModels;
  InstallLocoHooks();
  Cfg.LocomotiveType = 812;
  SetPosition(Reverser, 2);
  CabControls.CurrentPage = 16;
  Gear.Sections[2].TapPosition = 4.0f;
  Chs8DrivePhase[2] = 15;
  LeftButton = true;
  MouseX = 160;
  MouseY = 600;
  Hold({Shift, 'A'});
  const struct {
    int Controller;
    float Tap;
  } ticks[] = {{5, 4.25f}, {5, 4.25f}, {5, 4.25f}, {5, 4.25f}, {5, 4.25f}, {5, 4.25f},
               {5, 4.25f}, {5, 4.25f}, {5, 4.25f}, {5, 4.25f}, {6, 4.5f}};  // ticks 1 and 11
  for (const auto& t : ticks) {
    ProcessInput();
    ApplyRequests();
    EXPECT_EQ(Position(Controller), t.Controller);
    EXPECT_EQ(Gear.Sections[2].TapPosition, t.Tap);
  }
  EXPECT_EQ(Chs8DrivePhase[2], 25);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 0.25f) << "section 1's drive is not turned from page 16";
  LocoModels = saved;
}

// --- The hand drive ----------------------------------------------------------------------------

class Chs8HandDrive : public Chs8Controls {
 protected:
  void SetUp() override {
    Chs8Controls::SetUp();
    CabControls.CurrentPage = 15;
    LeftButton = true;
  }
  static float Tap(int S = 1) { return Gear.Sections[S].TapPosition; }
  static int Phase(int S = 1) { return Chs8DrivePhase[static_cast<size_t>(S)]; }
  static void Start(float Tap, int Phase) {
    for (int s = 1; s <= 2; ++s) {
      Gear.Sections[s].TapPosition = Tap;
      Chs8DrivePhase[static_cast<size_t>(s)] = Phase;
    }
    CabControls.ControlRepeatDelay = 0;
  }
};

TEST_F(Chs8HandDrive, BothZonesTheGapAndTheBordersOnEitherPage) {
  ASSERT_EQ(Tap(), 0.25f);  // the loader's start
  const struct {
    int X, Y;
    int Direction;  // -1 down, +1 up, 0 nothing
  } rows[] = {
      {102, 600, -1}, {143, 600, -1}, {120, 545, -1}, {120, 623, -1},  // down: 102..143
      {145, 600, +1}, {186, 600, +1}, {160, 545, +1}, {160, 623, +1},  // up: 145..186
      {144, 600, 0},  {101, 600, 0},  {187, 600, 0},                    // the gap and the sides
      {120, 544, 0},  {120, 624, 0},  {160, 624, 0},  {10, 10, 0},
  };
  for (int page : {15, 16}) {
    const int section = page - 14, other = 3 - section;
    CabControls.CurrentPage = page;
    for (const auto& r : rows) {
      Start(8.0f, 25);
      MouseX = r.X;
      MouseY = r.Y;
      Tick();
      EXPECT_EQ(Tap(section), 8.0f + 0.25f * r.Direction) << page << ": " << r.X << ", " << r.Y;
      EXPECT_EQ(Phase(section), 25 + 5 * r.Direction) << page << ": " << r.X << ", " << r.Y;
      EXPECT_EQ(Tap(other), 8.0f);
      EXPECT_EQ(Phase(other), 25);
      EXPECT_EQ(CabControls.ControlRepeatDelay, r.Direction != 0 ? 10 : 0);
    }
  }
}

TEST_F(Chs8HandDrive, NothingOffTheTwoPagesOrWithTheButtonUpWhateverTheAir) {
  MouseX = 160;
  MouseY = 600;
  const struct {
    int Page;
    bool Button;
    float After;
  } rows[] = {{14, true, 8.0f}, {17, true, 8.0f}, {0, true, 8.0f}, {15, false, 8.0f}, {15, true, 8.25f}};
  for (const auto& r : rows) {
    Start(8.0f, 25);
    for (TCock& c : Air.Cocks) c.Position = 0;  // no valve or cock condition applies
    CabControls.CurrentPage = r.Page;
    LeftButton = r.Button;
    Tick();
    EXPECT_EQ(Tap(), r.After) << "page " << r.Page;
  }
}

TEST_F(Chs8HandDrive, OneTurnPerTenTicksWhileHeld) {
  Start(1.0f, 15);
  MouseX = 160;
  MouseY = 600;
  const struct {
    int Ticks;
    float Tap;
    int Phase;
  } rows[] = {{1, 1.25f, 20}, {9, 1.25f, 20}, {1, 1.5f, 25}, {9, 1.5f, 25}, {1, 1.75f, 30}, {5, 1.75f, 30}};
  int tick = 0;
  for (const auto& r : rows)
    for (int i = 0; i < r.Ticks; ++i) {
      Tick();
      ++tick;
      ASSERT_EQ(Tap(), r.Tap) << "tick " << tick;
      ASSERT_EQ(Phase(), r.Phase) << "tick " << tick;
    }
}

TEST_F(Chs8HandDrive, PhaseWrapsBetween10And45) {
  MouseY = 600;
  const struct {
    int X, Phase, After;
  } rows[] = {{160, 45, 10}, {160, 40, 45}, {160, 10, 15}, {120, 10, 45}, {120, 15, 10}, {120, 45, 40}};
  for (const auto& r : rows) {
    Start(4.0f, r.Phase);
    MouseX = r.X;
    Tick();
    EXPECT_EQ(Phase(), r.After);
  }
}

TEST_F(Chs8HandDrive, AStepPastEitherEndIsRefusedWholeInsideTheStage) {
  MouseY = 600;
  const struct {
    int X;
    float Tap;
    int Phase;
    float After;
    int PhaseAfter;
  } rows[] = {
      {120, 0.25f, 15, 0.0f, 10},  // down to 0: taken
      {120, 0.0f, 10, 0.0f, 10},   // below 0: refused, the phase stays (no wrap to 45)
      {160, 31.75f, 40, 32.0f, 45},
      {160, 32.0f, 45, 32.0f, 45},  // above 32: refused, the phase stays (no wrap to 10)
  };
  for (int page : {15, 16}) {
    CabControls.CurrentPage = page;
    for (const auto& r : rows) {
      Start(r.Tap, r.Phase);
      MouseX = r.X;
      Tick();
      EXPECT_EQ(Tap(page - 14), r.After);
      EXPECT_EQ(Phase(page - 14), r.PhaseAfter);
    }
  }
  // The bound is judged when the stage applies the step: the pneumatic drive may have reached the
  // end since the click.
  CabControls.CurrentPage = 15;
  Start(0.25f, 15);
  MouseX = 120;
  TickOnly();
  EXPECT_EQ(Tap(), 0.25f) << "the tick writes neither position nor phase";
  Gear.Sections[1].TapPosition = 0.0f;
  Chs8DrivePhase[1] = 10;
  ApplyRequests();
  EXPECT_EQ(Tap(), 0.0f);
  EXPECT_EQ(Phase(), 10);
}

// --- The panel ---------------------------------------------------------------------------------

TEST_F(Chs8Controls, PanelControllerTakesItsCodesAndKeepsThePositionOtherwise) {
  constexpr int Untouched = 7;
  const struct {
    uint8_t Bits[3];  // inputs 0, 2, 4
    int Position;
  } rows[] = {
      {{0, 1, 1}, 0},          {{1, 1, 0}, 1},          {{1, 1, 1}, 2},          {{0, 0, 0}, -1},
      {{0, 0, 1}, -2},         {{1, 0, 0}, Untouched},  {{0, 1, 0}, Untouched},  {{1, 0, 1}, Untouched},
  };
  for (const auto& r : rows) {
    std::vector<int> set;
    for (int i = 0; i < 3; ++i)
      if (r.Bits[i]) set.push_back(2 * i);
    SetPanelInputs({});
    for (int k : set) LptCab.LptInputs[static_cast<size_t>(k)] = 1;
    SetPosition(Controller, Untouched);
    Tick();
    EXPECT_EQ(Position(Controller), r.Position) << int{r.Bits[0]} << int{r.Bits[1]} << int{r.Bits[2]};
  }
}

TEST_F(Chs8Controls, PanelSetsItsControlsEveryTick) {
  // Each control with no input set.
  const std::map<int32_t, int> defaults = {
      {3691, 0}, {3681, 0}, {4571, 0}, {5361, 0}, {8192, 0}, {3961, 0}, {1505, 0},
      {4561, 0}, {6081, 0}, {3971, 0}, {5401, 0}, {4181, 0}, {4191, 0}, {3471, 1}, {Reverser, 1},
  };
  const struct {
    std::vector<int> Inputs;
    std::map<int32_t, int> Differs;
  } rows[] = {
      {{}, {}},
      {{1}, {{3691, 1}}},          {{5}, {{3681, 1}}},          {{8}, {{4571, 1}}},
      {{10}, {{5361, 1}}},         {{14}, {{8192, 1}}},         {{18}, {{3961, 1}}},
      {{20}, {{1505, 1}}},         {{24}, {{4561, 3}}},         {{25}, {{6081, 2}}},
      {{28}, {{3971, 1}}},         {{35}, {{5401, 1}}},         {{16}, {{4181, 1}}},
      {{12}, {{4181, 2}}},         {{12, 16}, {{4181, 2}}},     {{27}, {{4191, 1}}},
      {{29}, {{4191, 2}}},         {{27, 29}, {{4191, 2}}},     {{30}, {{3471, 0}}},
      {{38}, {{3471, 2}}},         {{30, 38}, {{3471, 2}}},     {{3}, {{Reverser, 0}}},
      {{6}, {{Reverser, 2}}},      {{3, 6}, {{Reverser, 0}}},
      // Inputs read elsewhere (the controller's, the brake valves', the vigilance keys') move none.
      {{0, 2, 4, 7, 9, 11, 13, 15, 17, 19, 21}, {}},
  };
  for (const auto& r : rows) {
    SetPanelInputs({});
    for (int k : r.Inputs) LptCab.LptInputs[static_cast<size_t>(k)] = 1;
    for (const auto& [id, _] : defaults) SetPosition(id, 7);  // overwritten every tick
    Tick();
    for (const auto& [id, value] : defaults) {
      const auto d = r.Differs.find(id);
      EXPECT_EQ(Position(id), d == r.Differs.end() ? value : d->second) << "control " << id;
    }
  }
}

TEST_F(Chs8Controls, PanelSkipsTheKeyboardButNotTheCockAndSwitch3241) {
  SetPanelInputs({6, 2, 4});  // reverser 2, controller 0
  FeedReverserLatch(rsLoad);
  Hold({'W', 'A', Ctrl});
  Tick(20);
  EXPECT_EQ(Position(Reverser), 2);
  EXPECT_EQ(Position(Controller), 0);
  EXPECT_EQ(Position(UpButton), 0);
  Hold({Shift, 'A'});
  Tick(20);
  EXPECT_EQ(Position(Controller), 0);
  Hold({Shift, 'L', Period});
  Tick();
  EXPECT_EQ(CockById(9841).Position, 1);
  EXPECT_EQ(Position(Switch3241), 1);
}

// --- The ready-to-run preset -------------------------------------------------------------------

const preset_test::TPresetTable Chs8PresetTable = {
    {9841, 9854, 10103, 10104},
    {10038, 9993, 10036, 100317, 100321, 10021, 10022, 100310, 100313, 10033, 100314, 10032, 100320, 10039,
     100319, 9851, 9994},
    {{1503, 1}, {8071, 2}, {8072, 2}, {3471, 1}, {22011, 1}, {22012, 1}, {2211, 2},
     {2212, 2}, {2011, 1}, {2012, 1}, {3301, 0}, {3302, 0}, {5601, 0}, {5602, 0}},
    {71011, 171011, 71012, 171012, 71071, 171071, 71072, 171072},  // the motor-group handles
};

// What the preset must not touch beyond the tables: both tap changers and the brake pipe.
struct TUntouched {
  float Tap1, Tap2, Pipe1;
  int32_t Phase1, Phase2;
  static TUntouched Take() {
    return {Gear.Sections[1].TapPosition, Gear.Sections[2].TapPosition,
            Gear.Sections[1].AirDistributor.BrakePipe.Pressure, Chs8DrivePhase[1], Chs8DrivePhase[2]};
  }
  bool operator==(const TUntouched&) const = default;
};

class Chs8Preset : public Chs8Controls {
 protected:
  static void Scramble(std::mt19937& Rng) {
    preset_test::Scramble(Rng);
    for (int s = 1; s <= 2; ++s) {
      Gear.Sections[s].TapPosition = static_cast<float>(preset_test::Pick(Rng, 0, 128)) / 4.0f;
      Chs8DrivePhase[static_cast<size_t>(s)] = 10 + 5 * preset_test::Pick(Rng, 0, 7);
    }
    Gear.Sections[1].AirDistributor.BrakePipe.Pressure = static_cast<float>(preset_test::Pick(Rng, 0, 60)) / 10.0f;
  }
  static void Preset() {
    Chs8PrepareToRun();
    ApplyRequests();
  }
};

TEST_F(Chs8Preset, FromRandomStartsSetsItsFieldsAndLeavesTheRest) {
  preset_test::ExpectTableOnTheModel(Chs8PresetTable);
  ASSERT_EQ(preset_test::InterlockIndexes().size(), 14u);

  std::mt19937 rng(4242);
  for (int start = 0; start < 8; ++start) {
    Scramble(rng);
    const preset_test::TSnapshot before = preset_test::TSnapshot::Take();
    const TUntouched untouched = TUntouched::Take();
    Preset();
    const preset_test::TSnapshot after = preset_test::TSnapshot::Take();
    preset_test::ExpectPresetApplied(Chs8PresetTable, before, after);
    EXPECT_TRUE(TUntouched::Take() == untouched) << "start " << start;
    // Twice in a row gives the same state.
    Preset();
    EXPECT_TRUE(preset_test::TSnapshot::Take() == after) << "start " << start;
    EXPECT_TRUE(TUntouched::Take() == untouched) << "start " << start;
  }
}

TEST_F(Chs8Preset, StageSideRecordsWaitForStageBAndComeWhole) {
  std::mt19937 rng(7);
  Scramble(rng);
  VolumeById(902).Pressure = 3.0f;
  for (TBreaker& b : Cab.Breakers) b.On = 0;
  for (TDoor& d : Cab.Doors) d.Closed = 0;
  const int pending = PendingStageRequests(TStageQueue::B);
  Chs8PrepareToRun();
  EXPECT_EQ(PendingStageRequests(TStageQueue::B), pending + 1) << "one request for the whole preset";
  EXPECT_EQ(VolumeById(902).Pressure, 3.0f);
  for (const TBreaker& b : Cab.Breakers) EXPECT_EQ(b.On, 0);
  // The doors are the cab's own records, closed on the engine thread at once.
  for (const TDoor& d : Cab.Doors) EXPECT_EQ(d.Closed, 1);
  ApplyRequests();
  EXPECT_EQ(VolumeById(902).Pressure, 9.0f);
  for (const TBreaker& b : Cab.Breakers) EXPECT_EQ(b.On, 1);
}

}  // namespace
}  // namespace chs8_test
