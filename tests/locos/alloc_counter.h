// A global operator new that counts while a test has counting on, for the programs that check that
// a model's stage hooks allocate nothing once they have run. Include it in exactly one source file
// of such a program: it replaces the program's operator new and delete. Allocations straight
// through malloc are not seen; the steps are C++ and use none.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace alloc_counter {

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

}  // namespace alloc_counter

void* operator new(std::size_t Size) {
  if (void* p = alloc_counter::Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (void* p = alloc_counter::Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return alloc_counter::Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return alloc_counter::Allocate(Size); }
void* operator new(std::size_t Size, std::align_val_t Align) {
  if (void* p = alloc_counter::AllocateAligned(Size, Align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Align) {
  if (void* p = alloc_counter::AllocateAligned(Size, Align)) return p;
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
