// Counting allocations in a test program of its own: allocation_counter.cpp replaces the global
// operator new with one that counts while Counting is on, so a program linking it sees every
// allocation made through new. Allocations straight through malloc are not seen; the models' steps
// are C++ and use none. The allocation tests of the models' stage hooks share it.
#pragma once

#include <atomic>
#include <cstdint>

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

}  // namespace alloc_count
