// Counting allocations in a test program of its own: allocation_counter.cpp replaces the global
// operator new with one that counts while Counting is on, so a program linking it sees every
// allocation made through new. Allocations straight through malloc are not seen; the models' steps
// are C++ and use none. The allocation tests of the models' stage hooks share it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <span>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "devices/sound.h"

namespace alloc_count {

extern std::atomic<bool> Counting;
extern std::atomic<int64_t> Allocations;

// An open audio device that does nothing: the recorder of the model fixtures writes strings down,
// so the steps' sound calls must go all the way to a device that does not.
extern const TSoundBackend NoAudioDevice;

// The number of allocations Work made.
template <class TWork>
int64_t CountAllocations(TWork&& Work) {
  Allocations = 0;
  Counting = true;
  Work();
  Counting = false;
  return Allocations.load();
}

// How a case sets the locomotive up before its hooks are called: loaded, readied by its preset, or
// with everything live (EverythingLive, and the model's own busiest state).
enum class TStart { Cold, Ready, AllLive };

// Every element fed, carrying current and closed, every air volume at Pressure.
inline void EverythingLive(float Pressure) {
  for (TCircuitElement& e : Circuit.Elements) {
    e.Potential = 1;
    e.ReturnState = rsLoad;
    e.Closed = 1;
  }
  for (TAirVolume& v : Air.AirVolumes) v.Pressure = Pressure;
}

// Calls every hook once (a first call may set up what it keeps), then each its Calls times more
// while counting: none may allocate. Call(Hook) runs one hook.
template <class THook, class TCall>
void ExpectHooksAllocateNothing(std::span<const THook> Hooks, TCall&& Call) {
  for (const THook& h : Hooks) Call(h);
  for (const THook& h : Hooks) {
    const int64_t n = CountAllocations([&] {
      for (int i = 0; i < h.Calls; ++i) Call(h);
    });
    EXPECT_EQ(n, 0) << h.Name;
  }
}

}  // namespace alloc_count
