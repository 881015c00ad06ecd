// The engine loop and its settings: the four procedures, the process interval, the screen mode
// and the 3D view.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/platform.h"

struct TEngineSetup {
  TScreenMode Mode;
  int32_t ProcessIntervalMs = 25;
  double ViewAngle = 57.0;  // vertical field of view, degrees
  double NearPlane = 0.1, FarPlane = 1500.0;
};

extern TEngineSetup EngineSetup;
// Set by QuitEngine (from any thread); the loop ends after the procedure that asked.
extern std::atomic<bool> QuitRequested;

// At most this many process ticks are run to catch up after a stall; the rest of the backlog is
// dropped, so the simulation slows down instead of spiralling.
inline constexpr int MaxCatchUpTicks = 5;
