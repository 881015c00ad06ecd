// The cab buttons: the generic behaviour of every control of the `Switches` table, once per process
// tick on the engine thread (called by ProcessInput after the cab mouse and before the
// locomotive's controls hook, which may still change the same positions). Push buttons follow the
// mouse or their hot key; stepping and rotary controls step on their hot key, up with Shift.
#include "core/cab_boxes.h"
#include "cab/input.h"
#include "base/tessaroth_header.h"
#include "core/cab_controls.h"
#include "core/key_presses.h"

namespace {

// A short press that meets the control's countdown steps once the countdown is out, with the Shift
// it was pressed with (core/key_presses.h).
void StepByKey(TSwitch& S) {
  const int32_t max = S.MaxPosition;
  const int32_t top = max > 0 ? max : -max;
  if (!KeyDown(S.HotKey) || S.RepeatDelay != 0) return;
  S.RepeatDelay = 10;
  int32_t p = S.Position;
  if (ShiftWith(S.HotKey)) {
    p = p + 1;
    if (p > top) p = max > 0 ? max : 0;  // a stepping control stops, a rotary one wraps
  } else {
    p = p - 1;
    if (p < 0) p = max > 0 ? 0 : top;
  }
  S.Position = static_cast<int8_t>(p);
  TakePress(S.HotKey);
}

}  // namespace

void ProcessCabButtons() {
  int32_t x = 0, y = 0;
  if (GetMousePos) GetMousePos(&x, &y);
  const bool left = IsLeftMouseButtonPressed && IsLeftMouseButtonPressed() != 0;
  const TOffsets o = PageOffsets(CabControls.CurrentPage);
  for (TSwitch& s : Cab.Switches) {
    if (s.Page == CabControls.CurrentPage && s.MaxPosition == 0 && Inside(SwitchBox(s, o), x, y))
      s.Position = left ? 1 : 0;
    if (s.HotKey > 0 && s.MaxPosition != 0) StepByKey(s);
    // With the panel active the panel drives the push buttons through the locomotive's hook. A
    // short press holds the button until the stages have seen it.
    if (s.HotKey > 0 && s.MaxPosition == 0 && CabControls.LptCabActive == 0) s.Position = KeyDown(s.HotKey) ? 1 : 0;
    if (s.RepeatDelay > 0) --s.RepeatDelay;
  }
}
