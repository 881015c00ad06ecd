// The VL82's own run-time state: the driver's controller, the relay latches and reverser groups of
// its apparatus step, the selector states and the two line voltmeters. The console's frames and
// lamp bytes live with the console (vl82_console.h).
//
// The controller position is written by the controls (engine thread) and read by the stages
// (simulation thread) and the cab; the voltmeters are written by the per-second stage and read by
// the gauges on the engine thread: those are `TShared` values. The latches, selector states and
// reverser groups are the simulation thread's alone.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"

struct TVl82State {
  // 0..38; -1 (kept as 255) while the minus key holds it below 0.
  TShared<uint8_t> ControllerPos = 0;
  std::array<uint8_t, 4> Latches{};         // four latched relay states
  std::array<uint8_t, 2> SelectorStates{};  // three-position selector, per section
  std::array<uint8_t, 4> OnceLatches{};     // set once, never cleared
  std::array<uint8_t, 4> ReverserGroups{};  // four reverser contact groups
  TShared<float> AcVoltmeter = 0.0f;        // kV, gauge 10
  TShared<float> DcVoltmeter = 0.0f;        // kV, gauge 9

  // The air system's input from the cab: the slash key (or its console bit) held releases the
  // locomotive's brake by hand. Set by the controls (engine thread), read by the pneumatics step.
  TShared<uint8_t> SlashKeyHeld = 0;
};

extern TVl82State Vl82;

// The controller position as the driver reads it: 255 is -1.
inline int32_t Vl82ControllerPosition() { return static_cast<int8_t>(static_cast<uint8_t>(Vl82.ControllerPos)); }

// Back to the start of a run: everything 0.
void ResetVl82State();
