// What the frame is drawn from besides the simulation and the cab's controls: the driver's eye and
// view angles, the cab's sway, the rain on screen, and what is drawn (the cab's interior, the
// world behind a page, the debug displays and the information lines).
//
// Every field is written and read on the engine thread: the eye, the angles and the display modes
// by the cab input and the cab mouse, the defaults and the cab's eye offset by the locomotive's
// load hook, the sway by the frame and the rain by the process tick. The page shown, the handles
// and what the models' steps show in the cab are in core/cab_controls.h.
#pragma once

#include <cstdint>

struct TViewState {
  // The eye, relative to the cab's default eye point (m), and the view angles (degrees).
  double EyeX = 0.0, EyeY = 0.0, EyeZ = 0.0;
  int32_t ViewAngleX = 0, ViewAngleY = 0;
  // Set by the locomotive's load hook: the eye and yaw the view starts with; the eye's height
  // (EyeZ: below 0 raises it), so that a seat high over its desk sees the whole desk.
  double DefaultEyeX = 0.0, DefaultEyeXWide = 0.0, DefaultEyeZ = 0.0;
  int32_t DefaultViewYaw = 0;
  float CabEyeOffsetX = -0.6f, CabEyeOffsetY = 0.6f, CabEyeOffsetZ = -3.75f;
  uint8_t ShowCabInterior = 1;
  uint8_t DrawWorldBehindPages = 0;

  double SwayPitchTarget = 0.0, SwayPitch = 0.0;  // degrees

  int16_t RainLevel = 0;  // follows the world's RainTarget

  // The display modes the function keys switch.
  int32_t DebugMode = 0;  // F1: the debug displays
  uint8_t InfoMode = 0;   // F9: the information lines
};

extern TViewState View;

void ResetViewState();

// The eye across the cab the view starts with on a screen of that size: the wide one above 3:2.
double DefaultEyeX(int32_t ScreenWidth, int32_t ScreenHeight);
// The view the run starts with (and the cab's view comes back to) on a screen of that size.
void SetStartView(int32_t ScreenWidth, int32_t ScreenHeight);
