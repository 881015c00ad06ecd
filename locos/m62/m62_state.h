// The M62 diesel's own state: the diesel, its fuel pressure, the compressor demand and the blink
// timers of the parallel-port panel's lamps. The stages (simulation thread) and the controls
// (engine thread) both touch it, so every field is a `TShared` value.
//
// The M62 also keeps state in the shared records (controller: `TapPosition` of section 1;
// reverser: `Direction` of bogie 1; traction enable: `MotorElement` of the wheelsets; cock 1),
// each a `TShared` field of the core's tables.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"

struct TM62State {
  TShared<float> DieselState;   // 0 stopped, 0.2..0.8 running up, 1 running
  TShared<float> M62FuelPressure;  // 0 .. just above 10
  TShared<uint8_t> M62CompressorOn;
  // Lamp A and lamp B of the panel, in tenths: each call adds one whole tenth.
  std::array<double, 2> M62LampTimers{};
};

extern TM62State M62;

// Back to the start of a run: everything 0.
void ResetM62State();
