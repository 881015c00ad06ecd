// The cab's keyboard and mouse, polled every process tick on the engine thread: the function keys,
// the instructor's random-fault keys, scrolling of pages and sheets, the camera, the two brake-valve
// handles (from the keys, the parallel-port panel or the VL82 console), the vigilance keys and the
// quit dialog. `ProcessInput` is the first thing of every process tick; it calls the cab mouse, the
// cab buttons and the locomotive's controls hook.
//
// The view, page, dialog and handle fields it shares with the frame live in `View`
// (core/view_state.h); the rest of the cab-input state is here. Fields a stage reads on the
// simulation thread are `TShared`.
#pragma once

#include <array>
#include <cstdint>

#include "core/cab_tables.h"
#include "base/shared_value.h"

// Windows virtual-key codes the cab reads.
inline constexpr int32_t VkBackspace = 0x08, VkTab = 0x09, VkEnter = 0x0D, VkShift = 0x10, VkCtrl = 0x11,
                         VkEscape = 0x1B, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28,
                         VkInsert = 0x2D, VkApps = 0x5D, VkF1 = 0x70, VkSemicolon = 0xBA, VkEquals = 0xBB,
                         VkMinus = 0xBD, VkOpenBracket = 0xDB, VkBackslash = 0xDC, VkCloseBracket = 0xDD,
                         VkQuote = 0xDE;
// F1..F12 are VkF1 + 0..11.
constexpr int32_t VkF(int32_t N) { return VkF1 + N - 1; }

struct TCabInputState {
  int32_t ControlRepeatDelay = 0;  // countdown of the ChS4, ChS4KVR, VL82 and VL80t controls hooks
  int32_t FunctionKeyDelay = 0;    // countdown of F1, F2 and F9
  uint8_t InfoMode = 0;            // F9: the information lines
  // The jumper tool: 0 idle, 1 armed, 2 dragging a new jumper, -1 remove.
  int32_t JumperMode = 0;
  int32_t TerminalUnderCursor = 0;  // terminal found under the cursor this tick, 0 none
  // F6 and F7 act once per press: whether each was held at the last tick.
  uint8_t F6Held = 0, F7Held = 0;
};

extern TCabInputState CabInput;

// Start-of-run state (called by the view's reset).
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

// The cab mouse (core/cab_mouse.cpp) and the cab buttons (core/cab_buttons.cpp), called by
// ProcessInput in that order.
void ProcessCabMouse();
void ProcessCabButtons();
