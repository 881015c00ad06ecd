// Fixed-capacity tables and arrays with their own index range, shaped like TTable: an index that
// is not in the table reaches a record of zeros instead of memory the table does not own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Records 1..N with a zero record at index 0 and a count of the records in use. Any index 1..N
// is a record (a fixed table is read by number whether or not that slot was filled); any other
// index lands on the zero record.
//
// The count is the hand-over to a reader on the other thread (the solver on the simulation thread
// reading the jumpers the cab mouse places on the engine thread): Append fills the slot first and
// then publishes the new count (release), and RemoveLast retires the record (release) before
// clearing it, so a reader that takes the count (acquire) sees records 1..Count whole. Fields that change after a record is published are
// `TShared` (base/shared_value.h).
template <class T, int32_t N>
class TFixedTable {
 public:
  static constexpr int32_t Capacity = N;

  int32_t Count() const { return Used.load(std::memory_order_acquire); }
  bool Full() const { return Count() >= N; }
  bool Contains(int64_t i) const { return i >= 1 && i <= N; }

  T& operator[](int64_t i) { return Contains(i) ? Items[static_cast<size_t>(i)] : Items[0]; }
  const T& operator[](int64_t i) const {
    return Contains(i) ? Items[static_cast<size_t>(i)] : Items[0];
  }

  T& Zero() { return Items[0]; }

  // Copies Record into the next free slot, then counts it, and returns the slot; nullptr when the
  // table is full. A registry that sets more fields afterwards does so at load, before the
  // simulation thread runs.
  T* Append(const T& Record) {
    const int32_t n = Count();
    if (n >= N) return nullptr;
    T& slot = Items[static_cast<size_t>(n) + 1];
    slot = Record;
    Used.store(n + 1, std::memory_order_release);
    return &slot;
  }

  // Counts one more record for a slot that was filled in place by its number (a table whose
  // records a registry fills out of order, each counted once it is whole); false when full.
  bool CountOne() {
    const int32_t n = Count();
    if (n >= N) return false;
    Used.store(n + 1, std::memory_order_release);
    return true;
  }

  // Drops the most recent record: no longer counted, then cleared.
  void RemoveLast() {
    const int32_t n = Count();
    if (n == 0) return;
    Used.store(n - 1, std::memory_order_release);
    Items[static_cast<size_t>(n)] = T{};
  }

  void Reset() {
    Used.store(0, std::memory_order_release);
    Items.fill(T{});
  }

  // Records 1..Count, for range-for.
  T* begin() { return Items.data() + 1; }
  T* end() { return Items.data() + 1 + Count(); }
  const T* begin() const { return Items.data() + 1; }
  const T* end() const { return Items.data() + 1 + Count(); }

 private:
  std::array<T, static_cast<size_t>(N) + 1> Items{};
  std::atomic<int32_t> Used{0};
};

// An array indexed Lo..Hi (a control's position masks -2..9, an indicator's pictures -2..2).
// An index outside the range reads 0 and a write through it is dropped, so a position the data
// never foresaw is simply "no picture" or "not closed".
template <class T, int32_t Lo, int32_t Hi>
class TOffsetArray {
  static_assert(Lo <= Hi);

 public:
  static constexpr int32_t Low = Lo;
  static constexpr int32_t High = Hi;

  static constexpr bool Has(int64_t i) { return i >= Lo && i <= Hi; }

  T operator[](int64_t i) const { return Has(i) ? Items[static_cast<size_t>(i - Lo)] : T{}; }
  T& operator[](int64_t i) {
    if (Has(i)) return Items[static_cast<size_t>(i - Lo)];
    Spare = T{};
    return Spare;
  }

  void Fill(T Value) { Items.fill(Value); }

 private:
  std::array<T, static_cast<size_t>(Hi - Lo + 1)> Items{};
  T Spare{};
};
