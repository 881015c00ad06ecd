// The M62 diesel's own state: the diesel, its fuel pressure, the compressor demand and the blink
// timers of the parallel-port panel's lamps. The stages (simulation thread) and the controls
// (engine thread) both touch it, so every field is a `TShared` value.
//
// The M62 also keeps state in the shared records (controller: `TapPosition` of section 1;
// reverser: `Direction` of bogie 1; traction enable: `MotorElement` of the wheelsets; cock 1).
// The M62 reads and writes them across threads through `SharedGet`/`SharedSet`, the same relaxed
// access `TShared` gives.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "base/shared_value.h"

struct TM62State {
  TShared<float> M62DieselState;   // 0 stopped, 0.2..0.8 running up, 1 running
  TShared<float> M62FuelPressure;  // 0 .. just above 10
  TShared<uint8_t> M62CompressorOn;
  // Lamp A and lamp B of the panel, in tenths: each call adds one whole tenth.
  std::array<double, 2> M62LampTimers{};
};

extern TM62State M62;

// Back to the start of a run: everything 0.
void ResetM62State();

// Relaxed reads and writes of a plain field of the core's tables shared between the threads.
template <class T>
T SharedGet(T& Field) {
  return std::atomic_ref<T>(Field).load(std::memory_order_relaxed);
}
template <class T, class V>
void SharedSet(T& Field, V Value) {
  std::atomic_ref<T>(Field).store(static_cast<T>(Value), std::memory_order_relaxed);
}
// A field that is already a `TShared` value reads and writes as it is.
template <class T>
T SharedGet(TShared<T>& Field) {
  return Field;
}
template <class T, class V>
void SharedSet(TShared<T>& Field, V Value) {
  Field = static_cast<T>(Value);
}
