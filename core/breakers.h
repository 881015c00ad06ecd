// Apparatus that overheats: circuit breakers, stepped at the end of every circuit solve, and the
// machines (traction motors, chargers and the like) that heat while powered and can catch fire,
// stepped once per simulated second.
#pragma once

#include <cstdint>

#include "base/shared_value.h"

struct TFireState {
  // Burning machines counted by StepFires plus overheated brake shoes counted by the traction
  // step; zeroed at the start of stage A.
  uint16_t AlarmCount = 0;
  TShared<int32_t> AlarmLevel = 0;  // 100 while AlarmCount > 0 (set in stage C)
  TShared<int32_t> SmokeLevel = 0;  // smoke of a fire, moved 10 per second toward AlarmLevel
};

extern TFireState FireState;

void ResetBreakerState();

// The last step of every solve: mouse clicks on the breakers of the shown page (debounced over
// three solves), heat while the breaker's element carries load current, trip above 120, and the
// breaker's element follows its handle (and latch, for kind 2).
void StepBreakers();

// Stage A, before the locomotive's per-second step.
void StepFires();
