// A test program's own global operator new, counting the allocations made while a test has
// counting on: the stage hooks' allocation tests include this once, in their one source, so the
// program is theirs alone. Allocations straight through malloc are not seen; the steps are C++ and
// use none.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "devices/sound_backend.h"

namespace allocation_counter {

inline std::atomic<bool> Counting{false};
inline std::atomic<int64_t> Allocations{0};

inline void* Allocate(std::size_t Size) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(Size == 0 ? 1 : Size);
}

inline void* AllocateAligned(std::size_t Size, std::align_val_t Align) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = nullptr;
  const std::size_t align = std::max(sizeof(void*), static_cast<std::size_t>(Align));
  return posix_memalign(&p, align, Size == 0 ? 1 : Size) == 0 ? p : nullptr;
}

// An open audio device that does nothing, so the steps' sound calls go all the way to it (the
// recorder of the model fixtures writes strings down, which allocates).
inline const TSoundBackend NoAudioDevice{
    [] { return true; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return true; },
    [](int32_t) {},      [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

// How many allocations Calls runs of Step make.
template <class TStep>
int64_t AllocationsOf(int Calls, TStep&& Step) {
  Allocations = 0;
  Counting = true;
  for (int i = 0; i < Calls; ++i) Step();
  Counting = false;
  return Allocations.load();
}

inline std::string* volatile Kept = nullptr;

// The counter itself sees an allocation, so a zero counted by a test means none happened.
TEST(AllocationCounter, CountsAnAllocationWhileOn) {
  Allocations = 0;
  Counting = true;
  Kept = new std::string(100, 'x');  // kept where the compiler cannot drop the allocation
  Counting = false;
  EXPECT_GE(Allocations.load(), 1);
  delete Kept;
}

}  // namespace allocation_counter

void* operator new(std::size_t Size) {
  if (void* p = allocation_counter::Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (void* p = allocation_counter::Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return allocation_counter::Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return allocation_counter::Allocate(Size); }
void* operator new(std::size_t Size, std::align_val_t Align) {
  if (void* p = allocation_counter::AllocateAligned(Size, Align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Align) {
  if (void* p = allocation_counter::AllocateAligned(Size, Align)) return p;
  throw std::bad_alloc();
}
// Every form above allocates with malloc, so every form frees with free (GCC cannot see that pairing
// across the replacement and warns).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
