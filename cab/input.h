// The cab's keyboard and mouse, polled every process tick on the engine thread: the function keys,
// the instructor's random-fault keys, scrolling of pages and sheets, the camera, the two brake-valve
// handles (from the keys, the parallel-port panel or the VL82 console), the vigilance keys and the
// quit dialog. `ProcessInput` is the first thing of every process tick; it notes the key presses
// that began since the last tick (core/key_presses.h), so that a short press acts once, and calls
// the cab mouse, the cab buttons and the locomotive's controls hook.
//
// What it moves lives where its readers find it: the eye, the angles and the display modes (F1,
// F9) in `View` (core/view_state.h); the page, the dialog, the key countdown, the handles and the
// vigilance keys in `CabControls` (core/cab_controls.h). The state only the cab input itself keeps,
// all on the engine thread, is here.
#pragma once

#include <array>
#include <cstdint>

#include "core/cab_tables.h"
#include "base/shared_value.h"
#include "base/virtual_keys.h"

struct TCabInputState {
  int32_t FunctionKeyDelay = 0;    // countdown of F1, F2 and F9
  // The jumper tool: 0 idle, 1 armed, 2 dragging a new jumper, -1 remove.
  int32_t JumperMode = 0;
  int32_t TerminalUnderCursor = 0;  // terminal found under the cursor this tick, 0 none
  // F6 and F7 act once per press: whether each was held at the last tick.
  uint8_t F6Held = 0, F7Held = 0;
};

extern TCabInputState CabInput;

// Start-of-run state.
void ResetCabInput();

// The hardware behind F6 and F7, one replaceable seam so tests can put a ready panel or a
// console in its place. The defaults reach the parallel-port panel (devices/lpt_cab.h) and the
// VL82 console (locos/vl82/vl82_console.h).
struct TCabDeviceSeam {
  bool (*StartPanel)();   // start the panel or reuse a held connection; true when ready
  void (*ConsoleOn)();    // the VL82 console: open its port (a new one when none is held)
  void (*ConsoleOff)();   // close and free its port
};

extern TCabDeviceSeam CabDevices;

// Back to the real devices.
void ResetCabDevices();

void ProcessInput();

// The cab mouse (cab/cab_mouse.cpp) and the cab buttons (cab/cab_buttons.cpp), called by
// ProcessInput in that order.
void ProcessCabMouse();
void ProcessCabButtons();
