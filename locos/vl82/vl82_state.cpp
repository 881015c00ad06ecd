/*
 * Defines the state the VL82 steps share and resets it field by field.
 */
#include "locos/vl82/vl82_state.h"

TVl82State Vl82;

void ResetVl82State() {
  Vl82.ControllerPos = 0;
  Vl82.Latches = {};
  Vl82.SelectorStates = {};
  // StepOnceLatches only ever sets these, so a new run must clear them.
  Vl82.OnceLatches = {};
  Vl82.ReverserGroups = {};
  Vl82.AcVoltmeter = 0.0f;
  Vl82.DcVoltmeter = 0.0f;
  Vl82.SlashKeyHeld = 0;
}
