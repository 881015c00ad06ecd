#include "locos/common/tap_drive.h"

#include "base/sound_slots.h"

namespace {

enum TValveLevel : int8_t { vlNeither = -1, vlLow = 0, vlHigh = 1 };
TValveLevel ValveLevel(float Pressure) {
  if (Pressure > 2.0f) return vlHigh;
  if (Pressure < 2.0f) return vlLow;
  return vlNeither;
}

// A phase of the motor, the valve pattern that turns it one place forward and the one that turns
// it back. Held in one pattern the motor runs two places and rests: low-low at 10, high-low at 20,
// high-high at 30, low-high at 40; the four patterns in turn make a turn of eight places.
struct TDriveRow {
  int32_t Phase;
  TValveLevel ForwardA, ForwardB;
  int32_t ForwardTo;
  TValveLevel BackwardA, BackwardB;
  int32_t BackwardTo;
};
constexpr TDriveRow DriveTable[] = {
    {10, vlHigh, vlLow, 15, vlLow, vlHigh, 45},   {15, vlHigh, vlLow, 20, vlLow, vlLow, 10},
    {20, vlHigh, vlHigh, 25, vlLow, vlLow, 15},   {25, vlHigh, vlHigh, 30, vlHigh, vlLow, 20},
    {30, vlLow, vlHigh, 35, vlHigh, vlLow, 25},   {35, vlLow, vlHigh, 40, vlHigh, vlHigh, 30},
    {40, vlLow, vlLow, 45, vlHigh, vlHigh, 35},   {45, vlLow, vlLow, 10, vlLow, vlHigh, 40},
};

}  // namespace

bool StepTapDrive(float PressureA, float PressureB, TShared<int32_t>& Phase, TShared<float>& Tap) {
  const TValveLevel a = ValveLevel(PressureA);
  const TValveLevel b = ValveLevel(PressureB);
  const int32_t phase = Phase;
  for (const TDriveRow& row : DriveTable) {
    if (row.Phase != phase) continue;
    float position = Tap;
    int32_t to = phase;
    if (a == row.ForwardA && b == row.ForwardB) {
      position += TapDriveStep;
      to = row.ForwardTo;
    } else if (a == row.BackwardA && b == row.BackwardB) {
      position -= TapDriveStep;
      to = row.BackwardTo;
    } else {
      return false;
    }
    if (position < TapDriveLowest || position > TapDriveHighest) return false;
    Phase = to;
    Tap = position;
    return true;
  }
  return false;
}

void TapDriveHiss(int32_t Phase, int32_t& LastPhase, int32_t Slot) {
  if (Phase == LastPhase) return;
  LastPhase = Phase;
  if (Phase == 20 || Phase == 40) PlaySound(Slot);
}
