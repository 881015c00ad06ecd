// The values Settings.ini starts a run with that the run then changes: the clock shown (the process
// tick follows the simulated time; a scenario or the network game may set it), whether the network
// game is on (the network clears it when the game cannot go on), and the train's length (a
// scenario may set it). The settings that stay as read are in `Cfg` (base/settings.h); the tick
// rate and the simulated time in seconds in `Run` (base/run_state.h).
//
// Written on the engine thread: at start by the settings and the scenario, later by the process
// tick and the network. The clock is also read by stage A on the simulation thread; the train's
// length is fixed before the stages start.
#pragma once

#include <cstdint>

#include "base/shared_value.h"

struct TRunValues {
  TShared<int32_t> ClockHour = 0;    // set by the process tick, read by stage A
  TShared<int32_t> ClockMinute = 0;  // likewise
  uint8_t MultiPlayer = 0;           // 1 while the network game is on
  int32_t WagonsAmount = 0;          // cars behind the locomotive, 0..MaxWagons
  int32_t WagonsWithCondition = 0;   // of them air-conditioned, 0..WagonsAmount
};

extern TRunValues RunValues;

inline constexpr int32_t MaxWagons = 50;

// Start-of-run state.
void ResetRunValues();

// Keeps the train within the car table: at most 50 cars, and no more air-conditioned cars than
// cars. Whoever sets the two values (the settings, a scenario) calls it.
void LimitTrainSize();
