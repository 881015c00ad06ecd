// Values that the engine thread and the simulation thread share without locks.
//
// The rule for every field that one thread writes while the other may read it: declare it
// `TShared<T>` instead of `T`. It reads and assigns like the plain value, so the code that uses it
// keeps its shape, and each read or write is one relaxed atomic access: never torn, never undefined
// behaviour, and on x86-64 the same single move as the plain field. A relaxed access orders nothing
// else; where several writes must be seen together, the stage and ready bytes (core/stage_states.h)
// hand them over with release and acquire, and writes into what a running stage also writes go
// through a stage request (core/stage_requests.h).
//
// The compound assignments are a read followed by a write: they suit a field with one writing
// thread, which is the rule for every field here.
#pragma once

#include <atomic>
#include <type_traits>

template <class T>
class TShared {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(std::atomic<T>::is_always_lock_free, "a shared field must be lock-free");

 public:
  constexpr TShared() noexcept : Value(T{}) {}
  constexpr TShared(T Initial) noexcept : Value(Initial) {}  // NOLINT: reads like the plain value
  TShared(const TShared& Other) noexcept : Value(Other.Load()) {}
  TShared& operator=(const TShared& Other) noexcept {
    Store(Other.Load());
    return *this;
  }
  TShared& operator=(T V) noexcept {
    Store(V);
    return *this;
  }
  operator T() const noexcept { return Load(); }  // NOLINT: reads like the plain value

  T Load() const noexcept { return Value.load(std::memory_order_relaxed); }
  void Store(T V) noexcept { Value.store(V, std::memory_order_relaxed); }
  // For the few fields that also publish other writes (a record filled before its flag is set):
  // the writer stores with release after filling, the reader loads with acquire before reading.
  T LoadAcquire() const noexcept { return Value.load(std::memory_order_acquire); }
  void StoreRelease(T V) noexcept { Value.store(V, std::memory_order_release); }

  TShared& operator+=(T D) noexcept { return *this = static_cast<T>(Load() + D); }
  TShared& operator-=(T D) noexcept { return *this = static_cast<T>(Load() - D); }
  TShared& operator*=(T D) noexcept { return *this = static_cast<T>(Load() * D); }
  TShared& operator/=(T D) noexcept { return *this = static_cast<T>(Load() / D); }
  TShared& operator++() noexcept { return *this = static_cast<T>(Load() + 1); }
  TShared& operator--() noexcept { return *this = static_cast<T>(Load() - 1); }
  T operator++(int) noexcept {
    const T Old = Load();
    Store(static_cast<T>(Old + 1));
    return Old;
  }
  T operator--(int) noexcept {
    const T Old = Load();
    Store(static_cast<T>(Old - 1));
    return Old;
  }

 private:
  std::atomic<T> Value;
};
