// The M62's controls: key scripts over process ticks, and the parallel-port panel's inputs and
// lamps.
#include <cmath>

#include "core/cab_controls.h"
#include "m62_fixture.h"

namespace m62_test {
namespace {

class M62Controls : public M62Test {
 protected:
  void SetUp() override {
    M62Test::SetUp();
    Load();
  }
  // One process tick as the core's input step runs it: the shared countdown first, then the hook.
  static void Tick(int N = 1) {
    // The order decides the repeat rate. A handled key sets the countdown to 10, the next nine
    // ticks leave 9 to 1, and the tenth brings it to 0 before the hook looks, so a held key acts
    // on ticks 1, 11, 21. With the hook first, the wait would be one tick longer.
    for (int i = 0; i < N; ++i) {
      if (CabControls.KeyRepeatDelay > 0) --CabControls.KeyRepeatDelay;
      M62ProcessControls();
    }
  }
  // The list replaces the whole set of held keys, so a key left out counts as released.
  static void Hold(std::initializer_list<int32_t> Keys) { HeldKeys = Keys; }
  static float Controller() { return Gear.Sections[1].TapPosition; }
  static int Reverser() { return Gear.Bogies[1].Direction; }
};

TEST_F(M62Controls, AHeldForOneSecondMovesFourPositions) {
  Hold({'A'});
  Tick(40);  // ticks 1, 11, 21, 31
  EXPECT_EQ(Controller(), 4.0f);
}

TEST_F(M62Controls, QStepsEveryTickUpTo15AndEDownTo0) {
  Hold({'Q'});
  Tick(14);
  EXPECT_EQ(Controller(), 14.0f);
  Tick(1);
  EXPECT_EQ(Controller(), 15.0f);
  Tick(5);
  EXPECT_EQ(Controller(), 15.0f);
  EXPECT_EQ(CabControls.KeyRepeatDelay, 5);  // not handled at 15: the countdown runs down from 10
  // The countdown still stands at 5, yet fifteen ticks are enough to go from 15 to 0, so E, like
  // Q, does not wait for it.
  Hold({'E'});
  Tick(15);
  EXPECT_EQ(Controller(), 0.0f);
}

TEST_F(M62Controls, DStepsDownOncePerTenTicks) {
  Gear.Sections[1].TapPosition = 3;
  Hold({'D'});
  Tick(20);  // ticks 1 and 11
  EXPECT_EQ(Controller(), 1.0f);
  // The third step falls on tick 21 and reaches 0; the twenty ticks after it show that D stops
  // there and does not go negative.
  Tick(10);
  EXPECT_EQ(Controller(), 0.0f);
  Tick(20);
  EXPECT_EQ(Controller(), 0.0f);
}

// The load leaves bogie 2 at direction 1 and bogie 1 at 0, so the first tick has a visible
// difference to remove. After that bogie 2 must match within the same tick that moves the
// reverser.
TEST_F(M62Controls, ReverserKeysAndBogie2Following) {
  Tick();
  EXPECT_EQ(Gear.Bogies[2].Direction, 0);  // copied from bogie 1 on the first tick
  Gear.Bogies[1].Direction = -1;
  Hold({'S'});
  Tick();
  EXPECT_EQ(Reverser(), -1);
  EXPECT_EQ(CabControls.KeyRepeatDelay, 0);  // nothing to do: not handled
  Hold({'W'});
  Tick();
  EXPECT_EQ(Reverser(), 0);
  EXPECT_EQ(Gear.Bogies[2].Direction, 0);
  // W passes through neutral and needs a second step to reach 1: nine ticks bring the countdown
  // from 10 to 1, and the tenth lets it act.
  Tick(9);
  EXPECT_EQ(Reverser(), 0);
  Tick();
  EXPECT_EQ(Reverser(), 1);
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);
  Tick(30);
  EXPECT_EQ(Reverser(), 1);
}

// 0x10 is the key code of Shift. The valve closes on the very next tick, so no ten-tick wait lies
// between the two actions.
TEST_F(M62Controls, ShiftLOpensCock1AndLAloneClosesIt) {
  Hold({0x10, 'L'});
  Tick();
  EXPECT_EQ(Air.Cocks[1].Position, 1);
  Hold({'L'});  // Shift released, L still held
  Tick();
  EXPECT_EQ(Air.Cocks[1].Position, 0);
}

TEST_F(M62Controls, ShiftHAndHSetTheHeadlight) {
  Hold({0x10, 'H'});
  Tick();
  EXPECT_EQ(CabIndications.HeadlightTarget, 0.25);
  Hold({'H'});
  Tick();
  EXPECT_EQ(CabIndications.HeadlightTarget, 0.0);
}

TEST_F(M62Controls, AHandledKeyBlocksTheOthersButNotQ) {
  Hold({'W', 'A'});
  Tick();
  EXPECT_EQ(Reverser(), 1);
  EXPECT_EQ(Controller(), 0.0f);  // A waits for the countdown W set
  Hold({'A', 'Q'});
  Tick();
  EXPECT_EQ(Controller(), 1.0f);  // only Q: it tests no countdown
  // Nine ticks tell the two cases apart. Had Q left W's countdown alone, it would stand at 9 here
  // and D would act on the ninth tick; since Q set it back to 10, D acts on the tenth.
  Hold({'D'});
  Tick(9);
  EXPECT_EQ(Controller(), 1.0f);  // Q set the countdown again
  Tick();
  EXPECT_EQ(Controller(), 0.0f);
}

// ------------------------------------------------------------------------------------------------
// Panel

class M62Panel : public M62Controls {
 protected:
  void SetUp() override {
    M62Controls::SetUp();
    // The value 1 makes the hook read the panel inputs; the key tests above run without it.
    CabControls.LptCabActive = 1;
  }
  static void Set(std::initializer_list<int> On) {
    for (auto& in : LptCab.LptInputs) in = 0;
    for (int k : On) LptCab.LptInputs[k] = 1;
  }
  // Counts how often the line was switched on over the given number of hook calls. The blink
  // timers carry on from one count to the next, so callers use whole cycles, where the starting
  // point does not change the total.
  static int LitCount(int32_t Line, int Calls) {
    LampWrites.clear();
    for (int i = 0; i < Calls; ++i) M62ProcessControls();
    int n = 0;
    for (const auto& w : LampWrites) n += w.first == Line && w.second == 1;
    return n;
  }
};

// Inputs 17, 16 and 22 weigh 1, 2 and 4 and give k; the position is 2k + 1, less one with input
// 20. Inputs 17 and 22 give k = 5 and position 11, or 10 with input 20. At k = 0 the position is 1
// either way, so input 20 alone does not bring it to 0.
TEST_F(M62Panel, AllSixteenControllerCodes) {
  for (int code = 0; code < 16; ++code) {
    const int in17 = code & 1, in20 = (code >> 1) & 1, in16 = (code >> 2) & 1, in22 = (code >> 3) & 1;
    // Input 18 keeps the diesel on; without it the controller would read 0 for every code.
    std::vector<int> on{18};
    if (in17) on.push_back(17);
    if (in20) on.push_back(20);
    if (in16) on.push_back(16);
    if (in22) on.push_back(22);
    for (auto& in : LptCab.LptInputs) in = 0;
    for (int k : on) LptCab.LptInputs[k] = 1;
    M62ProcessControls();
    const int k = in17 + 2 * in16 + 4 * in22;
    const float expected = k == 0 ? 1.0f : static_cast<float>(2 * k + 1 - in20);
    EXPECT_EQ(Controller(), expected) << in17 << in20 << in16 << in22;
  }
  // The two highest codes are repeated with plain numbers, independent of the formula used in the
  // loop.
  Set({18, 17, 16, 22});
  M62ProcessControls();
  EXPECT_EQ(Controller(), 15.0f);
  Set({18, 17, 20, 16, 22});
  M62ProcessControls();
  EXPECT_EQ(Controller(), 14.0f);
}

// The cut-outs reach the wheelsets at the start of the next stage B.
TEST_F(M62Panel, CutOutsByWheelset) {
  // The input at index w cuts out wheelset w + 1. Each pass also expects the wheelset of the pass
  // before to be back at 1, so a cut-out lasts as long as its input does.
  const int inputs[] = {0, 1, 3, 4, 5, 19};
  for (int w = 0; w < 6; ++w) {
    Set({18, inputs[w]});
    M62ProcessControls();
    ApplyRequests();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(Gear.Wheelsets[i].MotorElement, i == w + 1 ? 0 : 1) << inputs[w];
    EXPECT_EQ(Controller(), 1.0f);
  }
  // The controller inputs here stand for position 14, and the diesel is on, so the 0 comes from
  // the cut-outs alone.
  Set({18, 0, 1, 3, 4, 5, 19, 17, 20, 16, 22});
  M62ProcessControls();
  EXPECT_EQ(Controller(), 0.0f);  // all six cut out
  EXPECT_EQ(M62.DieselState, 1.0f);
}

TEST_F(M62Panel, DieselSwitchOffKeepsTractionAndZeroesTheController) {
  Set({18, 0, 17});
  const int32_t before = Gear.Wheelsets[1].MotorElement;
  M62ProcessControls();
  EXPECT_EQ(Gear.Wheelsets[1].MotorElement, before);  // the stage B writes it
  ApplyRequests();
  EXPECT_EQ(Gear.Wheelsets[1].MotorElement, 0);
  EXPECT_EQ(Gear.Wheelsets[2].MotorElement, 1);
  // Input 18 is now off and the cut-out inputs are changed on purpose: read afresh, they would
  // free wheelset 1 and cut out wheelset 2.
  Set({1, 17});
  M62ProcessControls();
  ApplyRequests();
  EXPECT_EQ(M62.DieselState, 0.0f);
  EXPECT_EQ(Controller(), 0.0f);
  EXPECT_EQ(Gear.Wheelsets[1].MotorElement, 0);  // kept, not read from input 0 or 1
  EXPECT_EQ(Gear.Wheelsets[2].MotorElement, 1);
}

TEST_F(M62Panel, BothReversers) {
  Set({2});
  M62ProcessControls();
  EXPECT_EQ(Reverser(), 1);
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);
  Set({});
  M62ProcessControls();
  EXPECT_EQ(Reverser(), 1);  // neither: kept
  Set({6});
  M62ProcessControls();
  EXPECT_EQ(Reverser(), -1);
  Set({2, 6});
  // The direction is put to 0 first because the step before left -1. The -1 expected below then
  // proves that input 6 wins over input 2, and is not a kept value.
  Gear.Bogies[1].Direction = 0;
  M62ProcessControls();
  EXPECT_EQ(Reverser(), -1);
  EXPECT_EQ(Gear.Bogies[2].Direction, -1);
}

// Input 14 outranks input 10, and input 8 raises the pressure to 3.5 when both are on. With 14
// alone beside it the result stays 2.4, and by itself it gives 0.
TEST_F(M62Panel, AuxiliaryBrakeRowsThroughTheStage) {
  struct {
    std::vector<int> On;
    float Pressure;
  } rows[] = {{{}, 0}, {{10}, 1.2f}, {{14}, 2.4f}, {{10, 14}, 2.4f}, {{8, 10, 14}, 3.5f}, {{8}, 0}, {{8, 14}, 2.4f}};
  for (const auto& r : rows) {
    for (auto& in : LptCab.LptInputs) in = 0;
    for (int k : r.On) LptCab.LptInputs[k] = 1;
    // No row yields 9, so both a write made too early and one that never comes show up, even in
    // the rows that expect 0.
    Air.TrainAirDistributor.BrakeCylinder.Pressure = 9.0f;
    M62ProcessControls();
    EXPECT_EQ(Air.TrainAirDistributor.BrakeCylinder.Pressure, 9.0f);  // the stage writes it
    ApplyRequests();
    EXPECT_EQ(Air.TrainAirDistributor.BrakeCylinder.Pressure, r.Pressure) << r.On.size();
  }
}

// The lamp's cycle is 20 calls long, and the code sets how many of them are lit. Counting 40 calls
// as well must give exactly double, which a different cycle length would break.
TEST_F(M62Panel, LampABlinksByCabSignalCode) {
  const int lit[] = {0, 3, 5, 8, 0};  // codes 0..4, of each 20 calls
  for (int code = 0; code <= 4; ++code) {
    World.AlsnCode = code;
    EXPECT_EQ(LitCount(4, 20), lit[code]) << code;
    EXPECT_EQ(LitCount(4, 40), 2 * lit[code]) << code;
  }
  // The lit calls start with the call that starts the cycle.
  World.AlsnCode = 3;
  // The timer is set so that the next call starts a new cycle: the eight lit calls of code 3 come
  // first, then the dark ones.
  M62.M62LampTimers[0] = 1.9;
  LampWrites.clear();
  for (int i = 0; i < 10; ++i) M62ProcessControls();
  std::vector<int> states;
  for (const auto& w : LampWrites)
    if (w.first == 4) states.push_back(w.second);
  EXPECT_EQ(states, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
}

// The sign of the speed does not matter: 10 and -10 both light 5 calls. A controller off zero adds
// one call at 60 and at 140, but lights nothing at speed 3.
TEST_F(M62Panel, LampBByWheelSpeedAndController) {
  struct {
    float Speed;
    bool Driving;
    int Lit;  // of 40 calls
  } cases[] = {{0, false, 0},    {3, true, 0},     {10, false, 5},  {-10, false, 5}, {60, false, 18},
               {60, true, 19},   {100, false, 29}, {140, false, 39}, {140, true, 40}};
  for (const auto& c : cases) {
    Gear.Wheelsets[1].WheelSpeedKmh = c.Speed;
    // Input 18 alone puts the controller at 1; with no inputs the diesel is off and the controller
    // is at 0.
    if (c.Driving)
      Set({18});
    else
      Set({});
    EXPECT_EQ(LitCount(5, 40), c.Lit) << c.Speed << " " << c.Driving;
  }
}

// Both sources are given something to do, so a hook that fell back to the keys or read the panel
// would move the controller off 0.
TEST_F(M62Panel, OtherPanelValuesDoNeither) {
  CabControls.LptCabActive = 2;
  Set({18, 2});
  Hold({'Q'});
  M62ProcessControls();
  EXPECT_EQ(M62.DieselState, 0.0f);
  EXPECT_EQ(Controller(), 0.0f);
  EXPECT_TRUE(LampWrites.empty());
}

}  // namespace
}  // namespace m62_test
