// The pneumatic motor of a tap changer (ChS4 family, ChS8), as the models' apparatus steps turn it
// once per stage B on the simulation thread: a phase 10, 15, .. 45 that two valves move one place
// forward or back, the tap position moving 0.25 with it, and the hiss the motor makes on arriving
// at 20 or 40.
#pragma once

#include <cstdint>

#include "base/shared_value.h"

// The tap changer's end stops and the position one place of the motor moves.
inline constexpr float TapDriveLowest = 0.0f;
inline constexpr float TapDriveHighest = 32.0f;
inline constexpr float TapDriveStep = 0.25f;

// One place of the motor by the pressures of its valves A and B (above 2.0 high, below it low,
// exactly 2.0 neither, which no pattern matches). A step that would take Tap past either end stop
// is refused whole, as the end contacts would: phase and position stay. True when a step was taken.
bool StepTapDrive(float PressureA, float PressureB, TShared<int32_t>& Phase, TShared<float>& Tap);

// The hiss: plays Slot once when Phase has come to 20 or 40 since LastPhase, which follows Phase.
void TapDriveHiss(int32_t Phase, int32_t& LastPhase, int32_t Slot);
