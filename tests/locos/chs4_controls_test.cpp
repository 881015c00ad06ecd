// The ChS4 family's controls hook and ready-to-run preset: key scripts tick by tick (controller,
// reverser, main-switch control, cock, shunting buttons, the field-weakening contact), every panel
// pattern of the controller and of the other panel-driven controls, the hand drive of the tap
// changer on page 9 with button 860, and the preset from random starts.
//
// A tick is run as the cab input runs it: the control countdown drops first, then the cab buttons
// (which count every control's own repeat delay down), then the hook; the stage-B requests the
// hook posted are applied after it, as the next stage B would.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "cab/input.h"
#include "core/air_tables.h"
#include "core/loco_hooks.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/cab_controls.h"
#include "chs4_fixture.h"
#include "tests/locos/preset_checks.h"
#include "locos/loco_models.h"

namespace chs4_test {
namespace {

constexpr int32_t Shift = VkShift, Ctrl = VkCtrl;

constexpr int32_t Controller = 34021, Reverser = 3401, MainSwitchControl = 368;

// Held keys for a run of ticks, and the positions after each of those ticks.
struct TKeyRow {
  int Ticks;
  std::set<int32_t> Keys;
  int Controller, Reverser, MainSwitch;
};

class Chs4Controls : public Chs4Test {
 protected:
  void SetUp() override {
    Chs4Test::SetUp();
    Load(Model());
  }
  // The model under test; a variant's suite runs the same tables on its own.
  virtual TChs4Model Model() const { return Chs4Model(); }

  // One process tick without the stage: countdown, cab buttons, the hook.
  void TickOnly() const {
    if (CabControls.ControlRepeatDelay > 0) --CabControls.ControlRepeatDelay;
    ProcessCabButtons();
    Chs4FamilyProcessControls(Model());
  }
  // Ticks, each followed by the stage applying what the hook posted.
  void Tick(int N = 1) const {
    for (int i = 0; i < N; ++i) {
      TickOnly();
      ApplyRequests();
    }
  }
  void Run(const std::vector<TKeyRow>& Rows) const {
    int tick = 0;
    for (const TKeyRow& row : Rows) {
      HeldKeys = row.Keys;
      for (int i = 0; i < row.Ticks; ++i) {
        Tick();
        ++tick;
        ASSERT_EQ(SwitchById(Controller).Position, row.Controller) << "tick " << tick;
        ASSERT_EQ(SwitchById(Reverser).Position, row.Reverser) << "tick " << tick;
        ASSERT_EQ(SwitchById(MainSwitchControl).Position, row.MainSwitch) << "tick " << tick;
      }
    }
  }
  static void Hold(std::initializer_list<int32_t> Keys) { HeldKeys = Keys; }
  // The panel in use with these inputs set, every other clear.
  static void Panel(const std::vector<int>& Set) {
    CabControls.LptCabActive = 1;
    for (TShared<uint8_t>& in : LptCab.LptInputs) in = 0;
    for (int k : Set) LptCab.LptInputs[static_cast<size_t>(k)] = 1;
  }
  static int Position(int32_t Control) { return SwitchById(Control).Position; }
  static void SetPosition(int32_t Control, int P) { SwitchById(Control).Position = static_cast<int8_t>(P); }
  static void FeedReverserLatch(uint8_t ReturnState) { ElementById(3403).ReturnState = ReturnState; }
};

// --- Keys, tick by tick ------------------------------------------------------------------------

TEST_F(Chs4Controls, ControllerFollowsAQDHeldAndEStaysAtMinusTwo) {
  SetPosition(Reverser, 2);
  Run(
            {
                {3, {'A'}, 1, 2, 0},       // held: 1
                {1, {}, 0, 2, 0},          // released: 0 on the first tick after
                {2, {'Q'}, 2, 2, 0},
                {1, {}, 0, 2, 0},
                {2, {'D'}, -1, 2, 0},
                {1, {}, 0, 2, 0},
                {1, {'E'}, -2, 2, 0},
                {5, {}, -2, 2, 0},         // -2 stays with no key held
                {1, {'A'}, 1, 2, 0},       // until A, Q or D is used
                {1, {}, 0, 2, 0},
                {1, {'A', 'E'}, -2, 2, 0}, // E is tested after A, Q, D and wins
                {1, {'Q'}, 2, 2, 0},
                {1, {'E'}, -2, 2, 0},
                {1, {'D'}, -1, 2, 0},
                {1, {}, 0, 2, 0},
                {1, {Shift, 'Q'}, 2, 2, 0},  // the keys ignore the modifiers
                {1, {Ctrl, 'D'}, -1, 2, 0},
            }
            );
}

TEST_F(Chs4Controls, ShiftAAndShiftDStepTheFieldWeakeningEveryTenTicks) {
  SetPosition(Reverser, 0);
  // Shift+A acts when the controller's delay is 0 and sets it to 10; the cab buttons count it down
  // before the hook, so it acts at ticks 1, 11, 21, 31, 41 (and 51, at the top, without a step).
  Run(
            {
                {10, {Shift, 'A'}, 5, 0, 0},  // A gives 1 first, then Shift+A: below 3 -> 5
                {10, {Shift, 'A'}, 6, 0, 0},
                {10, {Shift, 'A'}, 7, 0, 0},
                {10, {Shift, 'A'}, 8, 0, 0},
                {10, {Shift, 'A'}, 9, 0, 0},
                {5, {Shift, 'A'}, 9, 0, 0},   // 9 is the top (delay set again at tick 51)
                {10, {}, 9, 0, 0},            // 5 and above do not return to 0 when released
                // Delay 0 again at tick 61: Shift+D steps down every ten ticks.
                {10, {Shift, 'D'}, 8, 0, 0},
                {10, {Shift, 'D'}, 7, 0, 0},
                {10, {Shift, 'D'}, 6, 0, 0},
                {10, {Shift, 'D'}, 5, 0, 0},
                {10, {Shift, 'D'}, 0, 0, 0},  // from 5 to 0, not 4
                // At 0: D gives -1, then Shift+D (not above 5) gives 0 again in the same tick.
                {10, {Shift, 'D'}, 0, 0, 0},
            }
            );
}

TEST_F(Chs4Controls, ControllerKeysWaitForTheControllersDelay) {
  SetPosition(Reverser, 2);
  Run(
            {
                {1, {Shift, 'A'}, 5, 2, 0},
                {1, {}, 5, 2, 0},
                // Shift+D at delay 9: nothing. A and E wait for the delay as well (and 5 is above
                // their range anyway).
                {1, {Shift, 'D'}, 5, 2, 0},
                {1, {'E'}, 5, 2, 0},
                {6, {}, 5, 2, 0},
                {1, {Shift, 'D'}, 0, 2, 0},  // tick 11: delay 0, 5 -> 0, delay 10
                {1, {'A'}, 0, 2, 0},         // A waits for the controller's delay
                {8, {'A'}, 0, 2, 0},
                {1, {'A'}, 1, 2, 0},         // tick 21
            }
            );
}

TEST_F(Chs4Controls, ReverserInNeutralBlocksEveryControllerKey) {
  SetPosition(Reverser, 1);
  Run(
            {
                {5, {'A'}, 0, 1, 0},
                {5, {'Q'}, 0, 1, 0},
                {5, {'D'}, 0, 1, 0},
                {5, {'E'}, 0, 1, 0},
                {12, {Shift, 'A'}, 0, 1, 0},
                {12, {Shift, 'D'}, 0, 1, 0},
            }
            );
  // Nor is a held position released, or a field-weakening step taken down.
  for (int start : {2, 7}) {
    SetPosition(Controller, start);
    Run( {{3, {}, start, 1, 0}, {12, {Shift, 'D'}, start, 1, 0}});
  }
}

TEST_F(Chs4Controls, WAndSMoveTheReverserOnlyWithTheControllerAtZeroAndTheLatchFed) {
  FeedReverserLatch(1);
  // One step per eight ticks, 0 and 2 are the ends.
  Run(
            {
                {1, {'W'}, 0, 0, 0},   // 1 -> 0, delay 8
                {7, {'W'}, 0, 0, 0},
                {5, {'W'}, 0, 0, 0},   // at the end: nothing
                {1, {'S'}, 0, 1, 0},   // delay 0 since tick 9
                {7, {'S'}, 0, 1, 0},
                {1, {'S'}, 0, 2, 0},   // tick 22
                {10, {'S'}, 0, 2, 0},  // at the end
                // A sets the controller to 1 before the reverser's step in the same tick.
                {10, {'A', 'W'}, 1, 2, 0},
                {1, {'E'}, -2, 2, 0},
                {10, {'W'}, -2, 2, 0},  // -2 stays, and blocks W
                {1, {'D'}, -1, 2, 0},
                {1, {'W'}, 0, 1, 0},    // released to 0 first, then W moves it
            }
            );
  // The latch without load current (open, or feeding only potential) holds the reverser.
  for (uint8_t state : {0, 2}) {
    FeedReverserLatch(state);
    Run( {{10, {'W'}, 0, 1, 0}, {10, {'S'}, 0, 1, 0}});
  }
}

// A press while a solve runs (the latch cannot be read) is kept until the circuits are ready, then
// acts once if the reverser can move, and is dropped if it cannot.
TEST_F(Chs4Controls, ReverserPressDuringASolveActsAtTheFirstReadyTick) {
  const struct {
    const char* What;
    int32_t Key;
    uint8_t Latch;       // at the ready tick
    int ControllerAt;    // at the ready tick
    int Reverser;        // after it
  } cases[] = {
      {"W moves it forward", 'W', 1, 0, 0},
      {"S moves it backward", 'S', 1, 0, 2},
      {"latch unfed: refused", 'W', 0, 0, 1},
      {"controller off zero: refused", 'W', 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    SetPosition(Reverser, 1);
    SetPosition(Controller, 0);
    SwitchById(Reverser).RepeatDelay = 0;
    FeedReverserLatch(1);
    Stages.CircuitsReady = 0;  // a solve under way
    Hold({c.Key});
    Tick(2);
    Hold({});
    Tick(3);
    EXPECT_EQ(Position(Reverser), 1);  // nothing moves while the solve runs
    FeedReverserLatch(c.Latch);
    SetPosition(Controller, c.ControllerAt);  // in neutral the keys leave the controller as it is
    Stages.CircuitsReady = 1;
    Tick();
    EXPECT_EQ(Position(Reverser), c.Reverser);
    // Once: the press is used up, whatever it did.
    Hold({});
    SetPosition(Controller, 0);
    FeedReverserLatch(1);
    for (int i = 0; i < 10; ++i) SwitchById(Reverser).RepeatDelay = 0, Tick();
    EXPECT_EQ(Position(Reverser), c.Reverser);
  }
}

TEST_F(Chs4Controls, ShiftPAndPStepTheMainSwitchControlAndTwoSpringsBack) {
  SetPosition(Reverser, 1);
  // Delay 8: Shift+P acts at ticks 1, 9, 17, 25.
  Run(
            {
                {8, {Shift, 'P'}, 0, 1, 1},
                {1, {Shift, 'P'}, 0, 1, 2},   // tick 9
                {20, {Shift, 'P'}, 0, 1, 2},  // stays at 2 while P is held (last delay set at 25)
                // Released at tick 30 with the delay at 3: back to 1 when it runs out, tick 33.
                {3, {}, 0, 1, 2},
                {1, {}, 0, 1, 1},
                {1, {'P'}, 0, 1, 0},          // tick 34
                {7, {'P'}, 0, 1, 0},
                {8, {'P'}, 0, 1, 0},          // 0 is the bottom (the delay set again at tick 42)
                {1, {Shift, 'P'}, 0, 1, 1},   // tick 50
                {7, {Shift, 'P'}, 0, 1, 1},
                {1, {Shift, 'P'}, 0, 1, 2},   // tick 58
                {7, {Shift, 'P'}, 0, 1, 2},
                {1, {'P'}, 0, 1, 1},          // tick 66: P steps 2 down to 1
            }
            );
}

TEST_F(Chs4Controls, LAndShiftLSetTheBrakeValveCockAtOnce) {
  TCock& cock = CockById(9721);
  ASSERT_GT(Air.CockIndex[9721], 0);
  struct {
    std::set<int32_t> Keys;
    int Before, After;
  } rows[] = {{{Shift, 'L'}, 0, 1}, {{}, 1, 1}, {{'L'}, 1, 0}, {{}, 0, 0},
              {{Ctrl, 'L'}, 1, 0}, {{Shift}, 0, 0}, {{Shift, Ctrl, 'L'}, 0, 1}};
  for (const auto& r : rows) {
    cock.Position = static_cast<int8_t>(r.Before);
    HeldKeys = r.Keys;
    Tick();
    EXPECT_EQ(cock.Position, r.After);
  }
}

TEST_F(Chs4Controls, CtrlAAndCtrlDHoldTheShuntingButtonsAndMoveTheControllerToo) {
  SetPosition(Reverser, 2);
  struct {
    std::set<int32_t> Keys;
    int Button344, Button346, Controller;
  } rows[] = {
      {{Ctrl, 'A'}, 1, 0, 1},  // A is held whatever the modifiers: the controller answers too
      {{}, 0, 0, 0},
      {{Ctrl, 'D'}, 0, 1, -1},
      {{Ctrl}, 0, 0, 0},
      {{'A'}, 0, 0, 1},
      {{Ctrl, 'A', 'D'}, 1, 1, 1},
  };
  for (const auto& r : rows) {
    HeldKeys = r.Keys;
    Tick();
    EXPECT_EQ(Position(344), r.Button344);
    EXPECT_EQ(Position(346), r.Button346);
    EXPECT_EQ(Position(Controller), r.Controller);
  }
}

TEST_F(Chs4Controls, FieldWeakeningContactFollowsTheControllerThroughStageB) {
  ASSERT_TRUE(ElementExists(340134));
  SetPosition(Reverser, 1);  // keeps the keys' step out of the way
  const struct {
    int Controller;
    uint8_t Closed;
  } rows[] = {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}};
  for (const auto& r : rows) {
    SetPosition(Controller, r.Controller);
    ElementById(340134).Closed = static_cast<uint8_t>(1 - r.Closed);
    TickOnly();
    EXPECT_EQ(ElementById(340134).Closed, 1 - r.Closed) << "written by the stage, not the tick";
    ApplyRequests();
    EXPECT_EQ(ElementById(340134).Closed, r.Closed) << "controller " << r.Controller;
  }
}

// The cab's own input step calls the hook of locomotive type 523 after the cab buttons, with the
// control countdown dropping first: the same ticks as the tables above.
TEST_F(Chs4Controls, TheCabInputStepRunsTheHookWithItsCountdowns) {
  const auto saved = LocoModels;
  InstallLocoHooks();
  Cfg.LocomotiveType = 523;
  SetPosition(Reverser, 2);
  CabControls.CurrentPage = 9;
  CockById(996).Position = 0;
  Gear.Sections[1].TapPosition = 4.0f;
  Chs4DrivePhase = 15;
  LeftButton = true;
  MouseX = 120;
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
    EXPECT_EQ(Gear.Sections[1].TapPosition, t.Tap);
  }
  EXPECT_EQ(Chs4DrivePhase, 25);
  LocoModels = saved;
}

// --- The panel ---------------------------------------------------------------------------------

// Inputs 35, 30, 15 first; any of their patterns not listed falls through to inputs 0, 2, 4.
struct TCodeRow {
  uint8_t Bits[3];
  int Position;  // 99: not in this table
};
constexpr TCodeRow FieldPatterns[] = {
    {{0, 0, 0}, 99}, {{1, 0, 0}, 5}, {{0, 1, 0}, 6}, {{0, 0, 1}, 7},
    {{1, 0, 1}, 8},  {{0, 1, 1}, 9}, {{1, 1, 0}, 99}, {{1, 1, 1}, 99},
};
constexpr TCodeRow NotchPatterns[] = {
    {{0, 1, 1}, 0},  {{1, 1, 0}, 1},  {{1, 1, 1}, 2},  {{0, 0, 0}, -1},
    {{0, 0, 1}, -2}, {{1, 0, 0}, 99}, {{0, 1, 0}, 99}, {{1, 0, 1}, 99},
};

TEST_F(Chs4Controls, PanelControllerTakesEveryPatternOfItsSixInputs) {
  constexpr int Untouched = 3;  // a position no pattern gives
  for (const TCodeRow& f : FieldPatterns) {
    for (const TCodeRow& n : NotchPatterns) {
      std::vector<int> set;
      const int field[3] = {35, 30, 15}, notch[3] = {0, 2, 4};
      for (int i = 0; i < 3; ++i) {
        if (f.Bits[i]) set.push_back(field[i]);
        if (n.Bits[i]) set.push_back(notch[i]);
      }
      Panel(set);
      SetPosition(Controller, Untouched);
      Tick();
      const int expected = f.Position != 99 ? f.Position : n.Position != 99 ? n.Position : Untouched;
      EXPECT_EQ(Position(Controller), expected)
          << "35,30,15 = " << int{f.Bits[0]} << int{f.Bits[1]} << int{f.Bits[2]} << "; 0,2,4 = " << int{n.Bits[0]}
          << int{n.Bits[1]} << int{n.Bits[2]};
      EXPECT_EQ(ElementById(340134).Closed, expected >= 5 ? 1 : 0);
    }
  }
}

TEST_F(Chs4Controls, PanelKeepsTheControllerFromTheKeys) {
  SetPosition(Reverser, 2);
  SetPanelInputs({0});  // 0,2,4 = 1,0,0: unchanged
  SetPosition(Controller, 0);
  Hold({'A'});
  Tick(3);
  EXPECT_EQ(Position(Controller), 0);
  Hold({Shift, 'A'});
  Tick(3);
  EXPECT_EQ(Position(Controller), 0);
  SetPosition(Controller, -2);  // held by the panel as well
  Hold({});
  Tick(3);
  EXPECT_EQ(Position(Controller), -2);
}

// The controls the panel sets every tick, with what each reads when no input is set.
const std::map<int32_t, int> PanelDefaults = {
    {458, 0}, {536, 0}, {608, 0}, {456, 1}, {368, 0}, {3401, 1}, {396, 0},
    {402, 0}, {420, 0}, {418, 0}, {414, 0}, {1505, 0}, {8192, 0}, {331, 0},
};

TEST_F(Chs4Controls, PanelSetsEveryOtherControlFromItsInputs) {
  const struct {
    std::vector<int> Inputs;
    std::map<int32_t, int> Differs;  // from PanelDefaults
  } rows[] = {
      {{}, {}},
      {{8}, {{458, 1}}},
      {{10}, {{536, 1}}},
      {{26}, {{608, 1}}},
      {{25}, {{608, 2}}},
      {{25, 26}, {{608, 2}}},
      {{24}, {{456, 0}}},
      {{5}, {{368, 1}}},
      {{1}, {{368, 2}}},
      {{1, 5}, {{368, 2}}},
      {{3}, {{3401, 0}}},
      {{6}, {{3401, 2}}},
      {{3, 6}, {{3401, 0}}},
      {{18}, {{396, 1}}},
      {{28}, {{402, 1}}},
      {{16}, {{420, 1}}},
      {{12}, {{420, 2}}},
      {{12, 16}, {{420, 2}}},
      {{27}, {{418, 1}}},
      {{29}, {{418, 2}}},
      {{27, 29}, {{418, 2}}},
      {{11}, {{414, 1}}},
      {{9}, {{414, 2}}},
      {{13}, {{414, 6}}},
      {{9, 11}, {{414, 2}}},
      {{11, 13}, {{414, 6}}},
      {{9, 13}, {{414, 6}}},
      {{9, 11, 13}, {{414, 6}}},
      {{20}, {{1505, 1}}},
      {{14}, {{8192, 1}}},
      {{34}, {{331, 1}}},
      {{34, 36}, {{331, 2}}},
      {{36}, {{331, 3}}},
      // Inputs read elsewhere move none of them.
      {{17, 19, 21, 22, 32, 33, 37}, {}},
  };
  for (const auto& r : rows) {
    Panel(r.Inputs);
    for (const auto& [id, _] : PanelDefaults) SetPosition(id, 7);  // overwritten every tick
    Tick();
    for (const auto& [id, value] : PanelDefaults) {
      const auto d = r.Differs.find(id);
      EXPECT_EQ(Position(id), d == r.Differs.end() ? value : d->second) << "control " << id;
    }
  }
}

TEST_F(Chs4Controls, PanelOverridesTheHotKeysAndTheKeyboardSteps) {
  SetPanelInputs({26, 5});
  FeedReverserLatch(1);
  Hold({Shift, 'H', 'P', 'S'});
  Tick(30);
  EXPECT_EQ(Position(608), 1);
  EXPECT_EQ(Position(MainSwitchControl), 1);
  EXPECT_EQ(Position(Reverser), 1);
  // The cock and the shunting buttons are keys with the panel too.
  Hold({Shift, 'L', Ctrl, 'A'});
  Tick();
  EXPECT_EQ(CockById(9721).Position, 1);
  EXPECT_EQ(Position(344), 1);
}

TEST_F(Chs4Controls, TyphonButtonFollowsTheVariantsPanelInput) {
  // The ChS4 has none: control 538 keeps its position.
  SetPanelInputs({35});
  SetPosition(538, 0);
  Tick();
  EXPECT_EQ(Position(538), 0);
  // A variant whose typhon sits on input 35: the same input also selects the controller's 5.
  TChs4Variant variant = Model().Variant;
  variant.Steps.TyphonPanelInput = 35;
  const TChs4Model m{variant, Model().State};
  Chs4FamilyProcessControls(m);
  EXPECT_EQ(Position(538), 1);
  EXPECT_EQ(Position(Controller), 5);
  SetPanelInputs({});
  Chs4FamilyProcessControls(m);
  EXPECT_EQ(Position(538), 0);
  EXPECT_EQ(Position(Controller), -1);
}

// --- The hand drive on page 9 and button 860 ----------------------------------------------------

class Chs4HandDrive : public Chs4Controls {
 protected:
  void SetUp() override {
    Chs4Controls::SetUp();
    CabControls.CurrentPage = 9;
    CockById(996).Position = 0;
    LeftButton = true;
  }
  static float Tap() { return Gear.Sections[1].TapPosition; }
  static int Phase() { return Chs4DrivePhase; }
  static void Start(float Tap, int Phase) {
    Gear.Sections[1].TapPosition = Tap;
    Chs4DrivePhase = Phase;
    CabControls.ControlRepeatDelay = 0;
  }
};

TEST_F(Chs4HandDrive, BothZonesAndTheirBorders) {
  ASSERT_EQ(Tap(), 0.25f);  // the loader's start, one step above 0 at phase 10
  ASSERT_EQ(Phase(), 15);
  const struct {
    int X, Y;
    int Direction;  // -1 back, +1 forward, 0 nothing
  } rows[] = {
      {51, 600, -1}, {92, 600, -1}, {70, 578, -1}, {70, 656, -1},  // turn back: 50 < x < 93
      {94, 600, +1}, {135, 600, +1}, {100, 578, +1},               // forward: 93 < x < 136
      {93, 600, 0},  {50, 600, 0},  {136, 600, 0},                 // x = 93 is in neither zone
      {70, 577, 0},  {70, 657, 0},  {100, 657, 0},  {10, 600, 0},
  };
  for (const auto& r : rows) {
    Start(8.0f, 25);
    MouseX = r.X;
    MouseY = r.Y;
    Tick();
    // One step: 0.25 of position and 5 of phase.
    EXPECT_EQ(Tap(), 8.0f + 0.25f * r.Direction) << r.X << ", " << r.Y;
    EXPECT_EQ(Phase(), 25 + 5 * r.Direction) << r.X << ", " << r.Y;
    EXPECT_EQ(CabControls.ControlRepeatDelay, r.Direction != 0 ? 10 : 0);
  }
}

TEST_F(Chs4HandDrive, NothingOffPage9WithTheButtonUpOrWithTheDrivesAirOn) {
  MouseX = 100;
  MouseY = 600;
  const struct {
    int Page;
    bool Button;
    int Cock996;
  } rows[] = {{8, true, 0}, {0, true, 0}, {9, false, 0}, {9, true, 1}};
  for (const auto& r : rows) {
    Start(8.0f, 25);
    CabControls.CurrentPage = r.Page;
    LeftButton = r.Button;
    CockById(996).Position = static_cast<int8_t>(r.Cock996);
    Tick(3);
    EXPECT_EQ(Tap(), 8.0f);
    EXPECT_EQ(Phase(), 25);
    EXPECT_EQ(CabControls.ControlRepeatDelay, 0);
  }
}

TEST_F(Chs4HandDrive, OneTurnPerTenTicksWhileHeld) {
  Start(1.0f, 15);
  MouseX = 120;
  MouseY = 600;
  // The cab input counts the delay down before the hook: turns at ticks 1, 11, 21.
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
  // Let go and press again before the delay has run out: nothing until it has.
  LeftButton = false;
  Tick(2);  // ticks 27 and 28: the delay at 3
  LeftButton = true;
  MouseX = 60;
  Tick(2);  // ticks 29 and 30
  EXPECT_EQ(Tap(), 1.75f);
  Tick();  // tick 31: delay 0
  EXPECT_EQ(Tap(), 1.5f);
  EXPECT_EQ(Phase(), 25);
}

TEST_F(Chs4HandDrive, PhaseWrapsBetween10And45) {
  MouseY = 600;
  const struct {
    int X, Phase, After;
  } rows[] = {{120, 45, 10}, {120, 40, 45}, {120, 10, 15}, {60, 10, 45}, {60, 15, 10}, {60, 45, 40}};
  for (const auto& r : rows) {
    Start(4.0f, r.Phase);
    MouseX = r.X;
    Tick();
    EXPECT_EQ(Phase(), r.After);
  }
}

TEST_F(Chs4HandDrive, EndStopsRefuseTheStepWholeInsideTheStage) {
  MouseY = 600;
  const struct {
    int X;
    float Tap;
    int Phase;
    float After;
    int PhaseAfter;
  } rows[] = {
      {60, 0.25f, 15, 0.0f, 10},   // down to 0: taken
      {60, 0.0f, 10, 0.0f, 10},    // below 0: refused, phase stays
      {120, 31.75f, 40, 32.0f, 45},
      {120, 32.0f, 45, 32.0f, 45},  // above 32: refused, phase stays (no wrap to 10)
  };
  for (const auto& r : rows) {
    Start(r.Tap, r.Phase);
    MouseX = r.X;
    Tick();
    EXPECT_EQ(Tap(), r.After);
    EXPECT_EQ(Phase(), r.PhaseAfter);
    EXPECT_EQ(CabControls.ControlRepeatDelay, 10) << "the turn is taken, the end stop holds it";
  }
  // The bound is judged when the stage applies the step: the pneumatic drive may have reached 32
  // since the click.
  Start(31.75f, 40);
  MouseX = 120;
  TickOnly();
  EXPECT_EQ(Tap(), 31.75f) << "the tick writes neither position nor phase";
  EXPECT_EQ(Phase(), 40);
  Gear.Sections[1].TapPosition = 32.0f;
  Chs4DrivePhase = 45;
  ApplyRequests();
  EXPECT_EQ(Tap(), 32.0f);
  EXPECT_EQ(Phase(), 45);
}

TEST_F(Chs4HandDrive, Button860OpensBothRelaysWhileTheLeftButtonIsHeld) {
  ASSERT_TRUE(ElementExists(860212));
  ASSERT_TRUE(ElementExists(861212));
  const struct {
    int Page;
    bool Button;
    int Position860;
    uint8_t Closed;
  } rows[] = {{3, true, 1, 0}, {0, true, 1, 0}, {3, false, 1, 1}, {3, true, 0, 1}};
  MouseX = MouseY = 0;
  for (const auto& r : rows) {
    CabControls.CurrentPage = r.Page;
    LeftButton = r.Button;
    SetPosition(860, r.Position860);
    ElementById(860212).Closed = 1;
    ElementById(861212).Closed = 1;
    TickOnly();
    EXPECT_EQ(ElementById(860212).Closed, 1) << "written by the stage";
    ApplyRequests();
    EXPECT_EQ(ElementById(860212).Closed, r.Closed);
    EXPECT_EQ(ElementById(861212).Closed, r.Closed);
  }
}

// --- The ready-to-run preset -------------------------------------------------------------------

const preset_test::TPresetTable Chs4PresetTable = {
    {9721, 9712},
    {9713, 9991, 9993, 99913, 99911, 1002, 1021, 9932, 9931, 99912},
    {{1503, 1}, {330, 0}, {31, 1}, {32, 1}, {35, 1}, {36, 1}, {201, 1}},
    {710212, 710112, 710312, 1710212, 1710112, 1710312},  // the traction-motor disconnectors
};

// What the preset must not touch beyond the tables.
struct TUntouched {
  float Tap;
  int32_t Phase, Valve395, Valve254;
  static TUntouched Take() {
    return {Gear.Sections[1].TapPosition, Chs4DrivePhase, CabControls.Valve395Handle, CabControls.Valve254Position};
  }
};

class Chs4Preset : public Chs4Controls {
 protected:
  // Every field the preset could touch, at random.
  static void Scramble(std::mt19937& Rng) {
    preset_test::Scramble(Rng);
    Gear.Sections[1].TapPosition = static_cast<float>(preset_test::Pick(Rng, 0, 128)) / 4.0f;
    Chs4DrivePhase = 10 + 5 * preset_test::Pick(Rng, 0, 7);
    CabControls.Valve395Handle = preset_test::Pick(Rng, 0, 6);
    CabControls.Valve254Position = preset_test::Pick(Rng, -1, 4);
  }
};

TEST_F(Chs4Preset, FromRandomStartsSetsItsFieldsAndLeavesTheRest) {
  // What the preset's steps need to mean something on this model.
  ASSERT_TRUE(VolumeById(902).Id == 902);
  preset_test::ExpectTableOnTheModel(Chs4PresetTable);
  int disconnectors = 0;
  for (const TIndicator& i : Cab.Indicators)
    disconnectors += Chs4PresetTable.UnforcedIndicators.count(i.ElementId) ? 1 : 0;
  ASSERT_EQ(disconnectors, 6);

  std::mt19937 rng(4242);
  for (int start = 0; start < 8; ++start) {
    Scramble(rng);
    const preset_test::TSnapshot before = preset_test::TSnapshot::Take();
    const TUntouched untouched = TUntouched::Take();
    Chs4FamilyPrepareToRun(Model());
    ApplyRequests();
    preset_test::ExpectPresetApplied(Chs4PresetTable, before, preset_test::TSnapshot::Take());
    const TUntouched after = TUntouched::Take();
    EXPECT_EQ(after.Tap, untouched.Tap);
    EXPECT_EQ(after.Phase, untouched.Phase);
    EXPECT_EQ(after.Valve395, untouched.Valve395);
    EXPECT_EQ(after.Valve254, untouched.Valve254);
  }
}

TEST_F(Chs4Preset, StageSideRecordsWaitForStageBAndComeWhole) {
  std::mt19937 rng(7);
  Scramble(rng);
  VolumeById(902).Pressure = 3.0f;
  for (TBreaker& b : Cab.Breakers) b.On = 0;
  for (TDoor& d : Cab.Doors) d.Closed = 0;
  const int pending = PendingStageRequests(TStageQueue::B);
  Chs4FamilyPrepareToRun(Model());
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
}  // namespace chs4_test
