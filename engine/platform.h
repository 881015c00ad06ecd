// What the loop needs from the layer under it: the real library puts a window and an OpenGL
// context there (window_sdl.cpp), the headless one a virtual clock and a key script (headless.cpp).
// Everything else of the engine is the same code in both.
#pragma once

#include <cstdint>

struct TScreenMode {
  int32_t Width = 0, Height = 0, Bits = 16, Frequency = 0;
  bool FullScreen = false;
};

// Opens the window (or its stand-in) in the mode asked; false, with a message on standard error,
// when it cannot.
bool PlatformOpen(const TScreenMode& mode);
void PlatformClose();
// Takes the pending input once: the cursor is published at once, key and button changes wait with
// their times for the ticks they fall in.
void PlatformPumpEvents();
// How many process ticks are due by the time of the last pump, with the interval between them in
// milliseconds.
int PlatformTicksDue(int32_t intervalMs);
// Before the Index-th of the ticks due (from 0): publishes the keys and buttons as they stood at
// that tick's time.
void PlatformTickInput(int Index);
// Whether a frame is drawn in this turn of the loop; PlatformIdle waits when none is.
bool PlatformFrameDue();
void PlatformIdle(int32_t intervalMs);
void PlatformBeginFrame();
void PlatformEndFrame();
int32_t PlatformFps();
// The size of the 2D screen in pixels (the mode asked for, whatever the window really got).
int32_t ScreenWidth();
int32_t ScreenHeight();
