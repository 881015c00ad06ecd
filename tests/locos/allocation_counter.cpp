/*
 * Replaces the program's global operator new and delete with forms built on malloc and free. The
 * new forms go through two helpers, which add to a shared total while the counting flag is on;
 * CountAllocations clears the total, raises the flag around the measured work and reads the total
 * back. A silent sound backend and a test of the counter itself complete it.
 */
#include "tests/locos/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

namespace alloc_count {

// Both are constant-initialized, so an operator new that runs during another file's static
// initialization already finds valid values.
std::atomic<bool> Counting{false};
std::atomic<int64_t> Allocations{0};

// Entries are matched by position, so their order must follow TSoundBackend; the two that return a
// result report success.
const TSoundBackend NoAudioDevice{
    [] { return true; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return true; },
    [](int32_t) {},      [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

}  // namespace alloc_count

namespace {

using alloc_count::Allocations;
using alloc_count::Counting;

void* Allocate(std::size_t Size) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the throwing forms would take for exhausted memory, so one
  // byte is requested instead.
  return std::malloc(Size == 0 ? 1 : Size);
}

void* AllocateAligned(std::size_t Size, std::align_val_t Align) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = nullptr;
  // posix_memalign rejects alignments below a pointer's size: with 8-byte pointers, a request for
  // 4 becomes 8.
  const std::size_t align = std::max(sizeof(void*), static_cast<std::size_t>(Align));
  return posix_memalign(&p, align, Size == 0 ? 1 : Size) == 0 ? p : nullptr;
}

}  // namespace

void* operator new(std::size_t Size) {
  if (void* p = Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (void* p = Allocate(Size)) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand a null from malloc straight to the caller.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new(std::size_t Size, std::align_val_t Align) {
  if (void* p = AllocateAligned(Size, Align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Align) {
  if (void* p = AllocateAligned(Size, Align)) return p;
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

namespace {

// The pointer itself is volatile, so storing to it counts as a visible effect.
std::string* volatile Kept = nullptr;

// The counter itself sees an allocation, so a zero in the models' tests means none happened.
TEST(AllocationCounter, CountsAnAllocationWhileOn) {
  const int64_t n = alloc_count::CountAllocations([] {
    Kept = new std::string(100, 'x');  // kept where the compiler cannot drop the allocation
  });
  // A lower bound, because the string object and its 100 characters may be separate allocations.
  EXPECT_GE(n, 1);
  delete Kept;
}

}  // namespace
