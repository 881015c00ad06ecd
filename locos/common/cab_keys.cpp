/*
 * Turns held keys and panel inputs into control positions. Most functions write the control at
 * once and use a countdown to space out repeated steps; they start that countdown but do not run
 * it down themselves. The reverser also depends on a circuit element's state, so its press can
 * wait for a finished solve. The tap changer's step is queued for stage B instead of being applied
 * here.
 */
#include "locos/common/cab_keys.h"

#include "base/tessaroth_header.h"
#include "base/virtual_keys.h"
#include "core/circuit_tables.h"
#include "core/air_tables.h"
#include "core/stage_requests.h"
#include "core/stage_states.h"
#include "core/cab_controls.h"
#include "core/key_presses.h"
#include "devices/lpt_cab.h"

namespace {

constexpr int32_t FirstFieldWeakening = 5, LastFieldWeakening = 9;
constexpr uint8_t ControllerRepeatTicks = 10;
constexpr uint8_t ReverserRepeatTicks = 8;
constexpr int32_t PhaseStep = 5, FirstPhase = 10, LastPhase = 45;
constexpr float PositionStep = 0.25f;
constexpr float LowestTapPosition = 0.0f, HighestTapPosition = 32.0f;

}  // namespace

// IsKeyPressed is a pointer that may be unset; every key then reads as released.
bool KeyHeld(int32_t Key) { return IsKeyPressed && IsKeyPressed(Key) != 0; }
bool PanelInUse() { return CabControls.LptCabActive == 1; }
// Callers must filter out an unused input of -1 first, since the cast would turn it into a huge
// index.
bool PanelInputSet(int32_t Input) { return LptCab.LptInputs[static_cast<size_t>(Input)] == 1; }

void ControllerKeys(TSwitch& C, bool ReverserSet) {
  // From position 5 up these keys are ignored, so releasing them all keeps the field step; Shift+D
  // is the way down.
  if (C.RepeatDelay == 0 && ReverserSet && C.Position < FirstFieldWeakening) {
    if (KeyHeld('A')) C.Position = 1;
    else if (KeyHeld('Q')) C.Position = 2;
    else if (KeyHeld('D')) C.Position = -1;
    else if (C.Position != -2) C.Position = 0;
    // E leaves -2 set: a short press that meets the field steps' countdown waits for it.
    if (KeyDown('E')) {
      C.Position = -2;
      TakePress('E');
    }
  }
  if (ReverserSet && KeyDown('A') && ShiftWith('A') && C.RepeatDelay == 0) {
    C.RepeatDelay = ControllerRepeatTicks;
    // A held has usually just set 1 above, so the first step jumps from 1 to 5; later ones go 6,
    // 7, 8, 9 and stay there.
    if (C.Position < 3) C.Position = FirstFieldWeakening;
    else if (C.Position < LastFieldWeakening) C.Position = static_cast<int8_t>(C.Position + 1);
    TakePress('A');
  }
  if (ReverserSet && KeyDown('D') && ShiftWith('D') && C.RepeatDelay == 0) {
    C.RepeatDelay = ControllerRepeatTicks;
    // Steps down run 7, 6, 5, then straight to 0, skipping 1..4.
    C.Position = C.Position > FirstFieldWeakening ? static_cast<int8_t>(C.Position - 1) : int8_t{0};
    TakePress('D');
  }
}

void CtrlAAndCtrlDButtons(TSwitch& Up, TSwitch& Down) {
  const bool ctrl = KeyHeld(VkCtrl);
  Up.Position = ctrl && KeyHeld('A') ? 1 : 0;
  Down.Position = ctrl && KeyHeld('D') ? 1 : 0;
}

void BrakeValveCockKeys(int32_t CockId) {
  if (!KeyHeld('L')) return;
  CockById(CockId).Position = KeyHeld(VkShift) ? 1 : 0;
}

int32_t NotchControllerKeys(int32_t P, bool Up, bool Down, bool DHeld, int32_t Top, int32_t Ticks) {
  int32_t& delay = CabControls.ControlRepeatDelay;
  if (Up && P < Top && delay == 0) {
    ++P;
    delay = Ticks;
  }
  if (Down && P > 0 && delay == 0) {
    --P;
    delay = Ticks;
  }
  // A step from 1 to 0 has just restarted the countdown, so D kept down rests at 0 until it runs
  // out and only then reaches -1.
  if (DHeld && P == 0 && delay == 0) P = -1;
  if (!DHeld && P == -1) P = 0;
  return P;
}

void ReverserKeys(TSwitch& R, const TSwitch& Controller, int32_t Latch, int8_t& Press) {
  int8_t step = KeyDown('W') ? int8_t{-1} : KeyDown('S') ? int8_t{1} : int8_t{0};
  if (Stages.CircuitsReady.load(std::memory_order_acquire) == 0) {
    if (step != 0) Press = step;
    return;
  }
  // A key down now wins over the kept press. Press is cleared before the checks below, so a
  // refused press is not tried again later.
  if (step == 0) step = Press;
  Press = 0;
  const bool free = R.RepeatDelay == 0 && ElementById(Latch).ReturnState == rsLoad &&
                    Controller.Position == 0;
  if (step < 0 && free && R.Position > 0) {
    R.Position = static_cast<int8_t>(R.Position - 1);
    R.RepeatDelay = ReverserRepeatTicks;
    TakePress('W');
  } else if (step > 0 && free && R.Position < 2) {
    R.Position = static_cast<int8_t>(R.Position + 1);
    R.RepeatDelay = ReverserRepeatTicks;
    TakePress('S');
  }
}

void SetFromPanel(const TPanelControl& Row) {
  int8_t position = Row.Base;
  for (const auto& s : Row.Sets)
    if (s.Input >= 0 && PanelInputSet(s.Input)) position = s.Value;
  // The value is built locally and stored once, so the control does not pass through Base on its
  // way to a set input's value.
  SwitchById(Row.Control).Position = position;
}

// With NotchInputs and NotchCodes, inputs 0 and 2 set and 4 clear read as 1, 1, 0 and give
// position 1. A pattern such as 1, 0, 0 matches no row and leaves Position as it was.
bool MatchPanelCode(const int32_t (&Inputs)[3], std::span<const TControllerCode> Codes, int8_t& Position) {
  for (const TControllerCode& c : Codes) {
    bool same = true;
    for (size_t i = 0; i < 3; ++i) same = same && (PanelInputSet(Inputs[i]) ? 1 : 0) == c.Bits[i];
    if (same) {
      Position = c.Position;
      return true;
    }
  }
  return false;
}

void PostTapChangerStep(TShared<float>& Position, TShared<int32_t>& Phase, int32_t Direction) {
  // The request holds references, so Position and Phase must outlive it. The limits are tested on
  // the position found when the request runs, not when the key was pressed.
  PostStageRequest(TStageQueue::B, [&Position, &Phase, Direction] {
    const float position = Position + static_cast<float>(Direction) * PositionStep;
    if (position < LowestTapPosition || position > HighestTapPosition) return;
    Position = position;
    // Phase 45 stepped up gives 50 and wraps to 10; 10 stepped down gives 5 and wraps to 45. Eight
    // phases of 0.25 make one full turn equal 2 positions.
    int32_t phase = Phase + Direction * PhaseStep;
    if (phase < FirstPhase) phase = LastPhase;
    if (phase > LastPhase) phase = FirstPhase;
    Phase = phase;
  });
}
