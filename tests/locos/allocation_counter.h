// Counts the allocations a test program makes while a test has counting on: the program's global
// operator new is replaced by one that counts. Include it in exactly one source file of a test
// program of its own (a model's allocation tests). Allocations straight through malloc are not
// seen. Also a sound device that does nothing and is open, so the steps' sound calls go all the way.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "devices/sound_backend.h"

namespace alloc_count {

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

}  // namespace alloc_count

void* operator new(std::size_t Size) {
  if (void* p = alloc_count::Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (void* p = alloc_count::Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return alloc_count::Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return alloc_count::Allocate(Size); }
void* operator new(std::size_t Size, std::align_val_t Align) {
  if (void* p = alloc_count::AllocateAligned(Size, Align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Align) {
  if (void* p = alloc_count::AllocateAligned(Size, Align)) return p;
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

namespace alloc_count {

inline const TSoundBackend NoAudioDevice{
    [] { return true; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return true; },
    [](int32_t) {},      [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

}  // namespace alloc_count
