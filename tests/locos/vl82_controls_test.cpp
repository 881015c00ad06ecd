// The VL82's controls hook and ready-to-run preset: key scripts tick by tick (the controller with A
// and D and their Shift rows, the field-weakening handle with Q and E, the reverser handle with W
// and S, the cab cock with L, the slash key), the console's frame overwriting the keys, and the
// preset's after-state.
//
// A tick is run as the cab input runs it: the control countdown drops first, then the cab buttons
// (which count every control's own repeat delay down), then the hook; the stage-B requests are
// applied after it, as the next stage B would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "base/virtual_keys.h"
#include "cab/input.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/stage_requests.h"
#include "core/cab_controls.h"
#include "locos/vl82/vl82_console.h"
#include "tests/locos/vl82_fixture.h"

namespace vl82_test {
namespace {

constexpr int32_t Shift = VkShift;
constexpr int32_t FieldHandle = 341, ReverserHandle = 340;

class Vl82Controls : public loco_test::TModelStepTest<TVl82> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TVl82>::SetUp();
    ResetVl82Console();
    Load();
    SetPosition(FieldHandle, 0);
    SetPosition(ReverserHandle, 1);
  }
  void TearDown() override {
    ResetVl82Console();
    loco_test::TModelStepTest<TVl82>::TearDown();
  }

  static void Tick(int N = 1) {
    for (int i = 0; i < N; ++i) {
      if (CabControls.ControlRepeatDelay > 0) --CabControls.ControlRepeatDelay;
      ProcessCabButtons();
      Vl82ProcessControls();
      ApplyRequests();
    }
  }
  static void Hold(std::set<int32_t> Keys) { loco_test::HeldKeys = std::move(Keys); }
  static int Position(int32_t Id) { return SwitchById(Id).Position; }
  static void SetPosition(int32_t Id, int P) { SwitchById(Id).Position = static_cast<int8_t>(P); }
  static void SetController(int P) { Vl82.ControllerPos = static_cast<uint8_t>(static_cast<int8_t>(P)); }

  // Held keys for a run of ticks, and the controller after each of them.
  struct TRow {
    int Ticks;
    std::set<int32_t> Keys;
    int Controller;
  };
  static void Run(const std::vector<TRow>& Rows) {
    int tick = 0;
    for (const TRow& r : Rows) {
      Hold(r.Keys);
      for (int i = 0; i < r.Ticks; ++i) {
        Tick();
        ++tick;
        ASSERT_EQ(Vl82ControllerPosition(), r.Controller) << "tick " << tick;
      }
    }
  }
};

// --- Controller ----------------------------------------------------------------------------------

TEST_F(Vl82Controls, AHeldRaisesTheControllerEveryEightTicksUpTo38) {
  Hold({'A'});
  for (int tick = 1; tick <= 320; ++tick) {
    Tick();
    ASSERT_EQ(Vl82ControllerPosition(), std::min(38, (tick - 1) / 8 + 1)) << "tick " << tick;
  }
}

TEST_F(Vl82Controls, DStepsDownToZeroThenHoldsMinusOneWhileHeld) {
  SetController(2);
  Run({
      {1, {'D'}, 1},
      {7, {'D'}, 1},   // the repeat delay
      {1, {'D'}, 0},
      {7, {'D'}, 0},   // at 0 -1 waits for the delay too
      {1, {'D'}, -1},  // without setting it again
      {5, {'D'}, -1},
      {1, {}, 0},      // released at -1: 0 at once
      {3, {}, 0},
  });
  EXPECT_EQ(CabControls.ControlRepeatDelay, 0);
}

TEST_F(Vl82Controls, ShiftRowsJumpBetween1And25And38) {
  struct TCase {
    int From;
    std::set<int32_t> Keys;
    int To;
  };
  const TCase cases[] = {
      {38, {Shift, 'D'}, 25}, {30, {Shift, 'D'}, 25}, {25, {Shift, 'D'}, 1},  {10, {Shift, 'D'}, 1},
      {0, {Shift, 'D'}, 1},  // plain D takes it to -1 first, then Shift+D to 1
      {0, {Shift, 'A'}, 25}, {24, {Shift, 'A'}, 25}, {25, {Shift, 'A'}, 25}, {26, {Shift, 'A'}, 38},
      {38, {Shift, 'A'}, 38},
  };
  for (const TCase& c : cases) {
    SetController(c.From);
    CabControls.ControlRepeatDelay = 0;
    Hold(c.Keys);
    Tick();
    EXPECT_EQ(Vl82ControllerPosition(), c.To) << c.From;
    EXPECT_EQ(CabControls.ControlRepeatDelay, 8) << c.From;
    // Held on, nothing moves until the delay has run out.
    Tick(7);
    EXPECT_EQ(Vl82ControllerPosition(), c.To) << c.From;
  }
  // Shift+A from 25 stays; one A step to 26, then Shift+A reaches 38.
  SetController(25);
  CabControls.ControlRepeatDelay = 0;
  Run({{1, {Shift, 'A'}, 25}, {7, {'A'}, 25}, {1, {'A'}, 26}, {7, {Shift, 'A'}, 26}, {1, {Shift, 'A'}, 38}});
}

// --- Field-weakening handle and reverser handle --------------------------------------------------

TEST_F(Vl82Controls, QAndEMoveTheFieldHandleOnlyAtControllerZero25And38) {
  struct TCase {
    int Controller, From;
    std::set<int32_t> Keys;
    int To;
  };
  const TCase cases[] = {
      {0, 0, {'Q'}, 1},  {25, 0, {'Q'}, 1},  {38, 3, {'Q'}, 4},  {38, 4, {'Q'}, 4},   // top 4
      {1, 0, {'Q'}, 0},  {24, 2, {'Q'}, 2},  {26, 2, {'Q'}, 2},  {37, 2, {'Q'}, 2},   // locked
      {0, 3, {'E'}, 2},  {25, 1, {'E'}, 0},  {38, 1, {'E'}, 0},
      {25, 0, {'E'}, 0}, {38, 0, {'E'}, 0},                                          // -1 only at 0
      {0, 0, {'E'}, -1}, {0, -1, {'E'}, -1},
      {0, 1, {'E'}, -1},   // E, then E at 0 on what E left
      {0, 2, {'Q', 'E'}, 2},  // Q first, then E
      {10, 2, {'E'}, 2},
  };
  for (const TCase& c : cases) {
    SetController(c.Controller);
    SetPosition(FieldHandle, c.From);
    SwitchById(FieldHandle).RepeatDelay = 0;
    Hold(c.Keys);
    Vl82ProcessControls();
    EXPECT_EQ(Position(FieldHandle), c.To) << "controller " << c.Controller << " from " << c.From;
    EXPECT_EQ(Vl82ControllerPosition(), c.Controller);
  }
  // The handle's own delay: eight ticks between steps (the cab buttons count it down).
  SetController(0);
  SetPosition(FieldHandle, 0);
  SwitchById(FieldHandle).RepeatDelay = 0;
  Hold({'Q'});
  const int expected[] = {1, 1, 1, 1, 1, 1, 1, 1, 2};
  for (int e : expected) {
    Tick();
    EXPECT_EQ(Position(FieldHandle), e);
  }
}

TEST_F(Vl82Controls, WAndSMoveTheReverserHandleOnlyWithTheControllerAtZero) {
  struct TCase {
    int Controller, From;
    std::set<int32_t> Keys;
    int To, Delay;
  };
  const TCase cases[] = {
      {0, 1, {'W'}, 2, 10}, {0, 2, {'W'}, 2, 0},  {0, 1, {'S'}, 0, 10}, {0, 0, {'S'}, 0, 0},
      {0, 1, {'W', 'S'}, 1, 10},                                            // W, then S
      {1, 1, {'W'}, 1, 0},  {1, 1, {'S'}, 1, 0},  {25, 1, {'W'}, 1, 0},
  };
  for (const TCase& c : cases) {
    SetController(c.Controller);
    SetPosition(ReverserHandle, c.From);
    CabControls.ControlRepeatDelay = 0;
    Hold(c.Keys);
    Vl82ProcessControls();
    EXPECT_EQ(Position(ReverserHandle), c.To) << c.Controller << " " << c.From;
    EXPECT_EQ(CabControls.ControlRepeatDelay, c.Delay) << c.Controller << " " << c.From;
  }
  // Ten ticks between steps.
  SetController(0);
  SetPosition(ReverserHandle, 0);
  CabControls.ControlRepeatDelay = 0;
  Hold({'W'});
  Tick();
  EXPECT_EQ(Position(ReverserHandle), 1);
  Tick(9);
  EXPECT_EQ(Position(ReverserHandle), 1);
  Tick();
  EXPECT_EQ(Position(ReverserHandle), 2);
}

// --- Cab cock and slash key ----------------------------------------------------------------------

TEST_F(Vl82Controls, LSetsTheCabCockAndSlashIsHeldWhileItsKeyIs) {
  TCock& cab = CockById(31);
  ASSERT_EQ(cab.Page, 2) << "id 31 names the cab cock of page 2";
  TCock* page10 = nullptr;
  for (TCock& c : Air.Cocks)
    if (c.Id == 31 && &c != &cab) page10 = &c;
  ASSERT_NE(page10, nullptr);
  page10->Position = 0;
  cab.Position = 0;
  Hold({Shift, 'L'});
  Tick();
  EXPECT_EQ(cab.Position, 1);
  Hold({});
  Tick();
  EXPECT_EQ(cab.Position, 1) << "no key leaves it";
  Hold({'L'});
  Tick();
  EXPECT_EQ(cab.Position, 0);
  EXPECT_EQ(page10->Position, 0) << "the other cock 31 is not the cab's";

  Hold({0xBF});
  Tick();
  EXPECT_EQ(Vl82.SlashKeyHeld, 1);
  Hold({});
  Tick();
  EXPECT_EQ(Vl82.SlashKeyHeld, 0);
}

// --- The console's frame -------------------------------------------------------------------------

TEST_F(Vl82Controls, TheConsolesFrameOverwritesTheKeysEveryTick) {
  Vl82Console.ConsoleActive = 1;
  // Until a frame has come the keys drive.
  Hold({'A'});
  Tick();
  EXPECT_EQ(Vl82ControllerPosition(), 1);
  Hold({0xBF});
  Tick();
  EXPECT_EQ(Vl82.SlashKeyHeld, 1);

  TConsoleBytes frame{};
  frame[0] = 5;     // controller 5
  frame[1] = 3;     // field handle 1
  frame[2] = 1;     // reverser 0
  frame[3] = 0x20;  // 2238
  frame[5] = 2;
  frame[6] = 1;
  frame[8] = 0x08;  // slash key
  frame[10] = ConsoleMarker;
  AcceptConsoleFrame(frame);
  const struct {
    std::set<int32_t> Keys;
  } scripts[] = {{{}}, {{'A'}}, {{'D'}}, {{Shift, 'D'}}, {{'Q'}}, {{'E'}}, {{'W'}}, {{'S'}}, {{'J'}}, {{Shift, 'U'}}};
  for (const auto& s : scripts) {
    Hold(s.Keys);
    for (int i = 0; i < 10; ++i) {
      Tick();
      ASSERT_EQ(Vl82ControllerPosition(), 5);
      ASSERT_EQ(Position(FieldHandle), 1);
      ASSERT_EQ(Position(ReverserHandle), 0);
      ASSERT_EQ(Position(2238), 1);
      ASSERT_EQ(Position(22314), 0) << "its key Shift+U is undone";
      ASSERT_EQ(Position(2248), 1) << "inverted";
      ASSERT_EQ(Vl82.SlashKeyHeld, 1);
    }
  }
  // The keys the console does not hold still act: Shift+L on the cab cock.
  CockById(31).Position = 0;
  Hold({Shift, 'L'});
  Tick();
  EXPECT_EQ(CockById(31).Position, 1);

  // Off, the keys drive again from where the console left the controls.
  Vl82Console.ConsoleActive = 0;
  CabControls.ControlRepeatDelay = 0;
  Hold({'A'});
  Tick();
  EXPECT_EQ(Vl82ControllerPosition(), 6);
  Hold({});
  Tick();
  EXPECT_EQ(Vl82.SlashKeyHeld, 0);
}

// --- The ready-to-run preset ---------------------------------------------------------------------

struct TPresetState {
  float MainReservoir;
  std::vector<int> Breakers, Latches, HandBrakes, Cocks, Controls;
  int Controller;
  bool operator==(const TPresetState&) const = default;
};

TPresetState Snapshot() {
  TPresetState s{VolumeById(8).Pressure, {}, {}, {}, {}, {}, Vl82ControllerPosition()};
  for (const TBreaker& b : Cab.Breakers) {
    s.Breakers.push_back(b.On);
    s.Latches.push_back(b.Latched);
  }
  for (const THandBrake& h : Gear.HandBrakes) s.HandBrakes.push_back(h.Applied);
  for (const TCock& c : Air.Cocks) s.Cocks.push_back(c.Position);
  for (const TSwitch& c : Cab.Switches) s.Controls.push_back(c.Position);
  return s;
}

TEST_F(Vl82Controls, ThePresetMakesTheLocomotiveReadyInOneStageRequest) {
  // A start far from ready.
  VolumeById(8).Pressure = 0.0f;
  for (TBreaker& b : Cab.Breakers) b.On = b.Latched = 0;
  for (THandBrake& h : Gear.HandBrakes) h.Applied = 1;
  for (TCock& c : Air.Cocks) c.Position = 0;
  CockById(22).Position = 1;
  for (TSwitch& s : Cab.Switches) s.Position = 0;
  SetController(7);
  SetPosition(FieldHandle, 2);
  SetPosition(ReverserHandle, 2);
  const TPresetState before = Snapshot();

  Vl82PrepareToRun();
  EXPECT_EQ(PendingStageRequests(TStageQueue::B), 1);
  EXPECT_EQ(Snapshot(), before) << "nothing changes before the stage applies it";
  ApplyRequests();

  EXPECT_EQ(VolumeById(8).Pressure, 9.0f);
  ASSERT_GT(Cab.BreakerIndex[21321], 0);
  ASSERT_GT(Cab.BreakerIndex[21322], 0);
  for (const TBreaker& b : Cab.Breakers) {
    const bool leftOff = b.ElementId == 21321 || b.ElementId == 21322;
    EXPECT_EQ(b.On, leftOff ? 0 : 1) << b.ElementId;
    EXPECT_EQ(b.Latched, 1) << b.ElementId;
  }
  ASSERT_GT(Gear.HandBrakes.Count(), 0);
  for (const THandBrake& h : Gear.HandBrakes) EXPECT_EQ(h.Applied, 0);
  const int32_t cabCock = Air.CockIndex[31], endCock = Air.CockIndex[22];
  for (int32_t i = 1; i <= Air.Cocks.Count(); ++i) {
    const TCock& c = Air.Cocks[i];
    int expected = 1;
    if (i == cabCock) expected = 0;  // kept
    if (i == endCock) expected = 1;  // kept
    if (c.Id == 21 || c.Id == 9993 || c.Id == 9994) expected = 0;
    EXPECT_EQ(c.Position, expected) << "cock " << c.Id << " record " << i;
  }
  int page10Cock31 = 0;
  for (const TCock& c : Air.Cocks)
    if (c.Id == 31 && c.Page == 10) page10Cock31 += c.Position == 1 ? 1 : 0;
  EXPECT_EQ(page10Cock31, 1) << "the page-10 record that also bears id 31 opens";
  for (int32_t id : {22712, 22722, 22714, 22724, 22716, 22726, 227110, 227210, 17181, 17182, 1101, 1102, 1512, 21,
                     22, 15011, 15012})
    EXPECT_EQ(Position(id), 1) << id;
  EXPECT_EQ(Position(461), 0);
  EXPECT_EQ(Position(462), 0);
  // Not touched: the controller, the handles, the desk toggles.
  EXPECT_EQ(Vl82ControllerPosition(), 7);
  EXPECT_EQ(Position(FieldHandle), 2);
  EXPECT_EQ(Position(ReverserHandle), 2);
  for (int32_t id : {2234, 2238, 22718, 22728, 8192}) EXPECT_EQ(Position(id), 0) << id;

  // Twice is once.
  const TPresetState once = Snapshot();
  Vl82PrepareToRun();
  ApplyRequests();
  EXPECT_EQ(Snapshot(), once);
}

TEST_F(Vl82Controls, ThePresetKeepsTheCabCockAndTheEndCockWhereTheyAre) {
  for (int cab : {0, 1}) {
    for (int end : {0, 1}) {
      CockById(31).Position = static_cast<int8_t>(cab);
      CockById(22).Position = static_cast<int8_t>(end);
      Vl82PrepareToRun();
      ApplyRequests();
      EXPECT_EQ(CockById(31).Position, cab);
      EXPECT_EQ(CockById(22).Position, end);
    }
  }
}

}  // namespace
}  // namespace vl82_test
