// The ChS8's own run-time values: the two pneumatic tap-changer drives' phases, the phase the
// drive hiss last saw, the load ammeter's needle value, the line voltmeter's value and the two
// braking-current thresholds drawn at load. The load sets them on the engine thread at init; the
// stages (simulation thread) and the controls and drawing (engine thread) both touch the drive
// phases and the values the cab shows, so those are `TShared` values.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"

struct TChs8State {
  // Phase of each section's drive (index 1 and 2; 0 unused): 10, 15, .. 45. The hand drive
  // (engine thread) and the pneumatic drive (simulation thread) both move it.
  std::array<TShared<int32_t>, 3> DrivePhase{0, 15, 15};
  // Section 1's phase at the last check of the drive hiss (simulation thread only).
  int32_t LastDrivePhase = 15;
  // The load ammeter's needle value, smoothed by the per-tick step and drawn by the cab.
  TShared<double> LoadSumShown{0.0};
  // The line voltmeter's value: gauge 17 follows it.
  TShared<float> LineVoltmeter{0.0f};
  // The braking-current relays' thresholds of section 1 and 2 (index 1 and 2), drawn at load.
  std::array<int16_t, 3> BrakeCurrentThreshold{};
  // The cab's brake-cylinder lamp as last seen while no solve ran (engine thread only): lit while
  // element 823 is fed and a bogie's cylinder holds more than 0.5.
  bool BrakeCylinderLampLit = false;

  // The controls hook (engine thread only).
  // A W (-1) or S (+1) pressed while a solve ran, acted on at the first tick the circuits are
  // ready; 0 none.
  int8_t ReverserPress = 0;
  // A notch begun by A: ticks left to hold the controller at 1 after A is let go, until a drive has
  // run past the point where its circuits carry the step on (0 none); whether an enable relay was
  // up (a step could start), and whether a drive has got there.
  int32_t NotchHoldTicks = 0;
  bool NotchStarted = false, NotchCarried = false;
};

extern TChs8State Chs8State;

// The ChS8's values by the names the rest of the program knows them by.
inline std::array<TShared<int32_t>, 3>& Chs8DrivePhase = Chs8State.DrivePhase;
inline int32_t& Chs8LastDrivePhase = Chs8State.LastDrivePhase;
inline TShared<double>& Chs8LoadSumShown = Chs8State.LoadSumShown;
inline TShared<float>& Chs8LineVoltmeter = Chs8State.LineVoltmeter;
inline std::array<int16_t, 3>& Chs8BrakeCurrentThreshold = Chs8State.BrakeCurrentThreshold;

// Back to the start of a run.
void ResetChs8State();
