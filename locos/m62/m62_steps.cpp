// The M62's stage hooks on the simulation thread: the diesel's start, run-up and stop with its
// traction enable (stage A), its sounds, fuel pump and compressor (stage B, first), the air system
// (stage B, second: m62_air.cpp) and the body's shudder and cab-lamp level (stage C).
#include <cstdint>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/element_state.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"

namespace {


// The running sound by controller band: (band's upper bound, slot).
struct TRunningSound {
  float UpTo;
  int32_t Slot;
};
constexpr TRunningSound RunningSounds[] = {{0, 17}, {5, 18}, {10, 19}, {15, 24}};

}  // namespace

void M62StepPerSecond() {
  if (CabControls.LptCabActive != 0) return;
  float d = M62.DieselState;
  if (M62.M62FuelPressure > 9 && ControlPosition(2) == 1) {
    if (d == 0) PlaySound(22);
    d = 0.2f;
    M62.M62FuelPressure = 0.0f;
  }
  if (0 < d && d < 1) d = static_cast<float>(static_cast<double>(d) + 0.2);
  if (ControlPosition(1) == 0) d = 0.0f;
  M62.DieselState = d;
  const int32_t traction = static_cast<int32_t>(Trunc(ControlPosition(1505) * static_cast<double>(d)));
  for (TWheelset& w : Gear.Wheelsets) w.MotorElement = traction;
}

void M62StepApparatus() {
  const float d = M62.DieselState;
  const int32_t running = static_cast<int32_t>(Trunc(d));
  if (CabControls.LptCabActive == 1) {
    for (int32_t slot : {18, 19, 24}) SetSound(running, slot, 1.0);
    return;
  }
  // Exactly one band plays, at a gain rising with the position; the others stop, gains kept.
  const double s = Gear.Sections[1].TapPosition;
  float lower = -1;
  for (const TRunningSound& band : RunningSounds) {
    const bool inBand = s > lower && s <= band.UpTo;
    const double gain = band.Slot == 17 ? 1.0 : 0.5 / (16 - s) + 0.5;
    SetSound(inBand ? running : 0, band.Slot, inBand ? gain : -1.0);
    lower = band.UpTo;
  }
  const uint8_t compressor = M62.M62CompressorOn;
  SetSound(running * compressor, 20, 0.5);
  if (compressor * static_cast<double>(d) == 1) {
    TAirVolume& reservoir = VolumeById(8);
    reservoir.Pressure = static_cast<float>(reservoir.Pressure + 0.01);
  }
  if (ControlPosition(1) == 1 && M62.M62FuelPressure <= 10 && d == 0) {
    SetSound(1, 21, 1.0);
    M62.M62FuelPressure = static_cast<float>(static_cast<double>(M62.M62FuelPressure) + 0.1);
  } else {
    SetSound(0, 21, -1.0);
  }
  if (ControlPosition(1) == 0) {
    if (d == 1) PlaySound(23);
    M62.DieselState = 0.0f;
  }
  Train.WhistleOn = static_cast<uint8_t>(ControlPosition(3));
  SetSound(Train.WhistleOn, 25, -1.0);
  Train.TyphonOn = static_cast<uint8_t>(ControlPosition(4));
  SetSound(Train.TyphonOn, 26, -1.0);
}

void M62StepPerTick() {
  const float d = M62.DieselState;
  // A shudder while the diesel runs up: 0.6 as a single lies just above the bound.
  if (0.6 < d && d < 1) {
    // The process tick sets it from the track every tick; the frame draws it.
    Gear.Sections[1].Pitch += (Random(3) - 1.5) / (100 * static_cast<double>(d));
  }
  if (Stages.CircuitsReady.load(std::memory_order_acquire) != 0)
    Cab.CabLampLevels[0] = d == 0 ? 48 : d == 1 ? 56 : 40;
}
