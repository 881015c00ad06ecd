// A global operator new that counts while a test has counting on, for the test programs that check
// that a model's stage hooks allocate nothing once they have run. A program that links
// allocation_counter.cpp replaces the global operator new, so each such check is a program of its
// own. Allocations straight through malloc are not seen; the steps are C++ and use none.
#pragma once

#include <atomic>
#include <cstdint>

#include "devices/sound.h"

namespace alloc_count {

extern std::atomic<bool> Counting;
extern std::atomic<int64_t> Allocations;

// A sound device that is open and does nothing (unlike the run fixture's, which is closed), so the
// steps' sound calls go all the way to it.
inline const TSoundBackend NoAudioDevice{
    [] { return true; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return true; },
    [](int32_t) {},      [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

}  // namespace alloc_count
