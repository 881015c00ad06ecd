// The table shape every model and world table uses: records indexed from 1, a zeroed record at
// index 0 and a count. Any index that is not a record of the table lands on the zero record, so a
// bad id read from a file reads zeros and a write through it stays in the zero record instead of
// touching memory it does not own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class TTable {
 public:
  TTable() : Items(1) {}

  int32_t Count() const { return static_cast<int32_t>(Items.size()) - 1; }
  bool Contains(int64_t i) const { return i >= 1 && i <= Count(); }

  T& operator[](int64_t i) { return Contains(i) ? Items[static_cast<size_t>(i)] : Items[0]; }
  const T& operator[](int64_t i) const {
    return Contains(i) ? Items[static_cast<size_t>(i)] : Items[0];
  }

  T& Zero() { return Items[0]; }
  const T& Zero() const { return Items[0]; }

  // Grows the table by one and returns the new last record, zero-initialised.
  T& Append() { return Items.emplace_back(); }

  // Back to a single zeroed record.
  void Reset() {
    Items.clear();
    Items.emplace_back();
  }

  // Records 1..Count, for range-for.
  T* begin() { return Items.data() + 1; }
  T* end() { return Items.data() + Items.size(); }
  const T* begin() const { return Items.data() + 1; }
  const T* end() const { return Items.data() + Items.size(); }

 private:
  std::vector<T> Items;
};
