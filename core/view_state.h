// What the frame is drawn from besides the simulation: the driver's eye and view angles, the
// cab's sway, the weather on screen, and the cab-input values the frame and the tick share (the
// page shown, the cursor mode, the quit dialog, the handles the keys move).
#pragma once

#include <cstdint>

#include "base/shared_value.h"

// A hot spot of a page, in that page's pixels.
struct TPageArea {
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TViewState {
  // The eye, relative to the cab's default eye point (m), and the view angles (degrees).
  double EyeX = 0.0, EyeY = 0.0, EyeZ = 0.0;
  int32_t ViewAngleX = 0, ViewAngleY = 0;
  // Set by the locomotive's load hook: the eye and yaw the view starts with.
  double DefaultEyeX = 0.0, DefaultEyeXWide = 0.0;
  int32_t DefaultViewYaw = 0;
  // Set by the locomotive's load hook: the hot spots of page 1 that lead back into the cab and
  // out of the locomotive.
  TPageArea ReturnToCabArea, StepOutArea;
  float CabEyeOffsetX = -0.6f, CabEyeOffsetY = 0.6f, CabEyeOffsetZ = -3.75f;
  uint8_t ShowCabInterior = 1;
  uint8_t DrawWorldBehindPages = 0;

  double SwayPitchTarget = 0.0, SwayPitch = 0.0;  // degrees

  int16_t RainLevel = 0;  // follows the world's RainTarget

  // Cab input.
  TShared<int32_t> CurrentPage = 0;  // 0 the 3D cab, -1 the outside view, above 0 a walk-around page
  int32_t CurrentSheet = 0;  // schematic sheet shown, 0 none
  int32_t CursorMode = 1;    // 1: the mouse moves a cursor in the cab (the start), 0: mouse look
  uint8_t QuitDialogState = 0;  // 0 closed, 1 shown, 2 confirmed
  int32_t KeyRepeatDelay = 0;   // ticks until a key acts again
  int32_t ControlRepeatDelay = 0;  // countdown of the ChS4, ChS4KVR, VL82 and VL80t controls hooks
  uint8_t BriefingShown = 0;
  TShared<uint8_t> CabLightOn = 0;  // set by the model's steps, read by the frame
  TShared<uint8_t> LptCabActive = 0;
  int32_t DebugMode = 0;  // F1: the debug displays

  // Handles and switches the process tick smooths.
  TShared<int32_t> Valve254Position = 4;  // -1..4; read by the models' pneumatic steps
  TShared<int32_t> Valve395Handle = 1;  // 0..6; written by the cab input, read by the VL82's stage A
  TShared<double> HeadlightTarget = 0.0;  // set by the model's controls or steps
  // Electro-pneumatic brake: 0 release, 1 lap, 2 brake; set by the pneumatic step, read by the
  // process tick and the cab drawing.
  TShared<int8_t> EptCommand = 0;
  TShared<int16_t> AlsnLamp = 0;  // cab-signal lamp: 0 dark, 1 white, 2 red, 3 red-yellow, 4 yellow, 5 green
  // Written by the cab input, read by the models' steps on the simulation thread.
  TShared<int32_t> Valve395Position = 2;  // brake valve No. 395: 1..6 or 50 (5A), from the handle
  TShared<int32_t> VigilanceKeyZ = 0;     // 1 while a vigilance acknowledgement key is held
  TShared<int32_t> VigilanceKeyM = 0;
  // The control voltmeter's feed: set by the model's per-second step, read by the process tick.
  TShared<double> VoltmeterOn = 0.0;
};

extern TViewState View;

void ResetViewState();
