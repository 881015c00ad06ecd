// The cab at the driver's hands, apart from the view it is seen in (core/view_state.h):
//
// - `CabControls`: the page and sheet shown, the cursor, the quit dialog, the key countdowns, the
//   parallel-port panel's flag, the pages' hot spots, and the handles, valves and keys the driver
//   moves. Written on the engine thread (the cab input, the cab mouse and buttons, the models'
//   controls hooks, the load hook); the frame reads them, and the models' steps read the fields
//   marked below on the simulation thread.
// - `CabIndications`: what the models' steps show in the cab (cab light, headlight, the
//   electro-pneumatic brake's command, the cab-signal lamp, the control voltmeter). Written by the
//   steps on the simulation thread; the frame and the process tick read them on the engine thread.
//
// A field one thread writes while the other may read it is `TShared`.
#pragma once

#include <cstdint>

#include "base/shared_value.h"

// A hot spot of a page, in that page's pixels.
struct TPageArea {
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline constexpr int32_t NoPressPage = -100;

struct TCabControls {
  // Written by the cab input, the cab mouse and the cab buttons on the engine thread; read by the
  // frame. The shown page is also read by the models' steps on the simulation thread.
  TShared<int32_t> CurrentPage = 0;  // 0 the 3D cab, -1 the outside view, above 0 a walk-around page
  // The page shown when the left button went down (NoPressPage while it is up): a breaker, switched
  // by the simulation thread, takes only a press that began on its own page, never the click on the
  // plan that opened the page over it.
  TShared<int32_t> PressPage = NoPressPage;
  int32_t CurrentSheet = 0;  // schematic sheet shown, 0 none
  int32_t CursorMode = 1;    // 1: the mouse moves a cursor in the cab (the start), 0: mouse look
  uint8_t QuitDialogState = 0;  // 0 closed, 1 shown, 2 confirmed
  uint8_t BriefingShown = 0;    // set once the start briefing has been shown

  // Countdowns on the engine thread: the cab input's keys, and the models' controls hooks.
  int32_t KeyRepeatDelay = 0;      // ticks until a key acts again
  int32_t ControlRepeatDelay = 0;  // ticks until a model's control acts again

  // Written by the parallel-port panel (F6) on the engine thread; read by the models' steps.
  TShared<uint8_t> LptCabActive = 0;

  // Set by the locomotive's load hook: the hot spots of page 1 that lead back into the cab and
  // out of the locomotive.
  TPageArea ReturnToCabArea, StepOutArea;

  // The handles and keys: written by the cab input (from the keys, the parallel-port panel or
  // the VL82 console) and the controls hooks on the engine thread; read by the models' steps on
  // the simulation thread.
  TShared<int32_t> Valve254Position = 4;  // locomotive brake valve No. 254: -1..4
  TShared<int32_t> Valve395Handle = 1;    // train brake valve No. 395's handle: 0..6
  TShared<int32_t> Valve395Position = 2;  // its position, from the handle: 1..6 or 50 (5A)
  TShared<int32_t> VigilanceKeyZ = 0;     // 1 while a vigilance acknowledgement key is held
  TShared<int32_t> VigilanceKeyM = 0;
};

struct TCabIndications {
  // Written by the models' steps on the simulation thread (the M62's controls hook also sets the
  // headlight, on the engine thread); read by the frame, the process tick and the strip.
  TShared<uint8_t> CabLightOn = 0;
  TShared<double> HeadlightTarget = 0.0;  // the process tick smooths the headlight towards it
  // Electro-pneumatic brake: 0 release, 1 lap, 2 brake; set by the pneumatic step.
  TShared<int8_t> EptCommand = 0;
  TShared<int16_t> AlsnLamp = 0;  // cab-signal lamp: 0 dark, 1 white, 2 red, 3 red-yellow, 4 yellow, 5 green
  TShared<double> VoltmeterOn = 0.0;  // the control voltmeter's feed, from the per-second step
};

extern TCabControls CabControls;
extern TCabIndications CabIndications;

// Start-of-run state.
void ResetCabControls();
void ResetCabIndications();
