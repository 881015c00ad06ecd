// Program-wide run values that are not settings: the tick rate every per-second quantity is divided
// by, whether a strip is written, and the simulated clock.
#pragma once

#include <cstdint>

#include "base/shared_value.h"

struct TRunState {
  double TicksPerSecond = 40.0;  // process ticks per simulated second
  uint8_t StripEnabled = 0;      // 1 when the settings ask for a strip file
  // Simulated clock, seconds since midnight: the process tick advances it, stage A reads it.
  TShared<double> TimeOfDay = 0.0;
};

extern TRunState Run;

void ResetRunState();
