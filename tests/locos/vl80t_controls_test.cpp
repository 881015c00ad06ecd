// The VL80t's controls hook: key scripts tick by tick for the controller 1214 and the reverser 1212
// on their one countdown (with the bogies' direction bytes after every tick), cock 31 on L, and the
// hook run by the cab's input step.
//
// A tick is run as the cab input runs it: the control countdown drops first, then the cab buttons,
// then the hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "base/settings.h"
#include "base/virtual_keys.h"
#include "cab/input.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/cab_controls.h"
#include "locos/loco_models.h"
#include "tests/locos/key_script.h"
#include "tests/locos/vl80t_fixture.h"

namespace vl80t_test {
namespace {

using loco_test::HeldKeys;

constexpr int32_t Shift = VkShift;
constexpr int32_t Controller = 1214, Reverser = 1212, BrakeValveCock = 31;

// Held keys for a run of ticks, and the positions after each of those ticks.
struct TKeyRow {
  int Ticks;
  std::set<int32_t> Keys;
  int Controller, Reverser;
};

class Vl80tControls : public Vl80tStepTest {
 protected:
  void SetUp() override {
    Vl80tStepTest::SetUp();
    Load();
    // The brake-valve cock on page 2, where the load has not registered it yet.
    if (Air.CockIndex[BrakeValveCock] == 0) AddCock(BrakeValveCock, 1144, 402, 0, 0, 2, 1.1, 1);
  }
  static void Tick(int N = 1) {
    for (int i = 0; i < N; ++i) {
      if (CabControls.ControlRepeatDelay > 0) --CabControls.ControlRepeatDelay;
      ProcessCabButtons();
      Vl80tProcessControls();
    }
  }
  static int Position(int32_t Id) { return SwitchById(Id).Position; }
  static void Start(int C, int R) {
    SwitchById(Controller).Position = static_cast<int8_t>(C);
    SwitchById(Reverser).Position = static_cast<int8_t>(R);
    CabControls.ControlRepeatDelay = 0;
  }
  // Every bogie's direction byte is the reverser's position after every tick.
  static void Run(const std::vector<TKeyRow>& Rows) {
    loco_test::RunKeyScript(Rows, [] { Tick(); }, [](const TKeyRow& Row, int T) {
      ASSERT_EQ(Position(Controller), Row.Controller) << "tick " << T;
      ASSERT_EQ(Position(Reverser), Row.Reverser) << "tick " << T;
      for (int b = 1; b <= 4; ++b) ASSERT_EQ(Gear.Bogies[b].Direction, Row.Reverser) << "bogie " << b << " tick " << T;
    });
  }
};

// --- Keys, tick by tick ------------------------------------------------------------------------

TEST_F(Vl80tControls, ControllerStepsOnlyOffReverserZeroAndSpringsBackFromBothEnds) {
  ASSERT_EQ(Position(Controller), 0) << "the load's start";
  ASSERT_EQ(Position(Reverser), 0);
  Gear.Bogies[3].Direction = 1;  // copied over at the first tick
  Run({
      {5, {'A'}, 0, 0},   // reverser at 0: A does nothing
      {3, {'D'}, -1, 0},  // but D takes 0 to -1 without setting the countdown
      {1, {}, 0, 0},      // and released it is 0 again
      {1, {'W'}, 0, 1},   // countdown 10
      {9, {'D'}, 0, 1},   // D at 0 waits for it too
      {1, {'D'}, -1, 1},
      {1, {}, 0, 1},
      // A held from 0: 1 at once, then one position every 8 ticks; 6 is reached 40 ticks on.
      {1, {'A'}, 1, 1},
      {7, {'A'}, 1, 1},
      {1, {'A'}, 2, 1},
      {7, {'A'}, 2, 1},
      {1, {'A'}, 3, 1},
      {7, {'A'}, 3, 1},
      {1, {'A'}, 4, 1},
      {7, {'A'}, 4, 1},
      {1, {'A'}, 5, 1},
      {7, {'A'}, 5, 1},
      {1, {'A'}, 6, 1},
      {30, {'A'}, 6, 1},  // held at 6
      {1, {}, 5, 1},      // released: 5 at once
      {5, {}, 5, 1},
      // D held from 5: down every 8 ticks; from 1 it is 0 at once and -1 eight ticks later.
      {1, {'D'}, 4, 1},
      {7, {'D'}, 4, 1},
      {1, {'D'}, 3, 1},
      {7, {'D'}, 3, 1},
      {1, {'D'}, 2, 1},
      {7, {'D'}, 2, 1},
      {1, {'D'}, 1, 1},
      {7, {'D'}, 1, 1},
      {1, {'D'}, 0, 1},
      {7, {'D'}, 0, 1},
      {1, {'D'}, -1, 1},
      {12, {'D'}, -1, 1},  // held at -1
      {1, {'A'}, 0, 1},    // D released for A: A steps -1 to 0 and restarts the countdown
      {7, {'A'}, 0, 1},
      {1, {'A'}, 1, 1},
  });
}

TEST_F(Vl80tControls, ReverserMovesWhateverTheControllerWithinItsEnds) {
  Start(3, 1);
  Run({
      {1, {'S'}, 3, 0},    // the controller stays at 3
      {9, {'S'}, 3, 0},    // one step per 10 ticks
      {1, {'S'}, 3, -1},
      {20, {'S'}, 3, -1},  // at the end S does nothing
      {1, {'A'}, 4, -1},   // -1 is off 0: A steps the controller
      {7, {'W'}, 4, -1},   // and its countdown holds W back
      {1, {'W'}, 4, 0},
      {9, {'W'}, 4, 0},
      {1, {'W'}, 4, 1},
      {9, {'W'}, 4, 1},
      {1, {'W'}, 4, 2},
      {9, {'W'}, 4, 2},
      {1, {'W'}, 4, 3},
      {9, {'W'}, 4, 3},
      {1, {'W'}, 4, 4},
      {20, {'W'}, 4, 4},  // at the end W does nothing
      // W and S together: W first, and S waits for the countdown W restarted.
      {1, {'W', 'S'}, 4, 3},
      {9, {'W', 'S'}, 4, 3},
      {1, {'W', 'S'}, 4, 4},
      {9, {'W', 'S'}, 4, 4},
      {1, {'W', 'S'}, 4, 3},
  });
}

TEST_F(Vl80tControls, OneCountdownPacesBothHandles) {
  Start(0, 1);
  // A and W held together: A comes first, so W waits until the controller stops at 6.
  Run({
      {1, {'A', 'W'}, 1, 1},
      {7, {'A', 'W'}, 1, 1},
      {1, {'A', 'W'}, 2, 1},
      {7, {'A', 'W'}, 2, 1},
      {1, {'A', 'W'}, 3, 1},
      {7, {'A', 'W'}, 3, 1},
      {1, {'A', 'W'}, 4, 1},
      {7, {'A', 'W'}, 4, 1},
      {1, {'A', 'W'}, 5, 1},
      {7, {'A', 'W'}, 5, 1},
      {1, {'A', 'W'}, 6, 1},
      {7, {'A', 'W'}, 6, 1},
      {1, {'A', 'W'}, 6, 2},
      // The reverser's move holds the controller back for 10 ticks.
      {1, {'D'}, 5, 2},   // 6 springs back to 5 without the countdown
      {8, {'D'}, 5, 2},
      {1, {'D'}, 4, 2},
      {1, {'S'}, 4, 2},   // the controller's countdown holds S back
      {6, {'S'}, 4, 2},
      {1, {'S'}, 4, 1},
  });
  EXPECT_EQ(CabControls.ControlRepeatDelay, 10);
  // D at 0 waits for the reverser's countdown as well, and leaves it at 0.
  Start(0, 1);
  Run({
      {1, {'W'}, 0, 2},
      {9, {'D'}, 0, 2},
      {1, {'D'}, -1, 2},
      {3, {'D'}, -1, 2},
  });
  EXPECT_EQ(CabControls.ControlRepeatDelay, 0) << "-1 does not restart the countdown";
}

// --- Cock 31 -----------------------------------------------------------------------------------

TEST_F(Vl80tControls, ShiftLOpensCock31AndLAloneClosesIt) {
  const struct {
    int Start;
    std::set<int32_t> Keys;
    int After;
  } rows[] = {
      {0, {Shift, 'L'}, 1}, {1, {Shift, 'L'}, 1},  // Shift+L never closes it
      {1, {'L'}, 0},        {0, {'L'}, 0},
      {1, {}, 1},           {0, {}, 0},           {0, {Shift}, 0}, {1, {Shift}, 1},
  };
  for (const auto& r : rows) {
    CockById(BrakeValveCock).Position = static_cast<int8_t>(r.Start);
    HeldKeys = r.Keys;
    Tick();
    EXPECT_EQ(CockById(BrakeValveCock).Position, r.After) << "from " << r.Start;
  }
  EXPECT_EQ(Air.Cocks[0].Position, 0) << "no other record is written";
}

// --- The cab's input step ----------------------------------------------------------------------

TEST_F(Vl80tControls, TheCabInputStepRunsTheHookWithItsCountdown) {
  const auto saved = LocoModels;
  InstallLocoHooks();
  Cfg.LocomotiveType = 880;
  HeldKeys = {'W'};
  ProcessInput();
  EXPECT_EQ(Position(Reverser), 1);
  EXPECT_EQ(Gear.Bogies[4].Direction, 1);
  HeldKeys = {'A', Shift, 'L'};
  const int controller[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2};  // after W's 10 ticks, then 8
  for (int expected : controller) {
    ProcessInput();
    EXPECT_EQ(Position(Controller), expected);
  }
  EXPECT_EQ(CockById(BrakeValveCock).Position, 1);
  LocoModels = saved;
}

}  // namespace
}  // namespace vl80t_test
