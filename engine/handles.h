// Resources the caller holds by number: handles 1..65535 (callers keep them in 16 bits), 0 is
// "nothing". A freed handle is reused by a later load.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class THandleTable {
 public:
  static constexpr uint32_t MaxHandle = 65535;

  // The new handle, or 0 when all are taken. Freed handles wait in a list and are taken first, so
  // an add never searches the table.
  uint32_t Add(std::unique_ptr<T> item) {
    ++Changed;
    if (Slots.empty()) Slots.resize(1);
    if (!Freed.empty()) {
      const uint32_t h = Freed.back();
      Freed.pop_back();
      Slots[h] = std::move(item);
      return h;
    }
    if (Slots.size() > MaxHandle) return 0;
    Slots.push_back(std::move(item));
    return static_cast<uint32_t>(Slots.size() - 1);
  }

  // True when the next Add would give 0.
  bool Full() const { return Freed.empty() && Slots.size() > MaxHandle; }

  T* Get(uint32_t handle) const {
    if (handle == 0 || handle >= Slots.size()) return nullptr;
    return Slots[handle].get();
  }

  void Remove(uint32_t handle) {
    if (handle == 0 || handle >= Slots.size() || !Slots[handle]) return;
    Slots[handle].reset();
    Freed.push_back(handle);
    ++Changed;
  }

  void Clear() {
    Slots.clear();
    Freed.clear();
    ++Changed;
  }

  // Counts every handle given and freed: while it stays, each handle names what it named before.
  uint64_t Changes() const { return Changed; }

  template <class F>
  void ForEach(F&& f) {
    for (auto& slot : Slots)
      if (slot) f(*slot);
  }

 private:
  std::vector<std::unique_ptr<T>> Slots;
  std::vector<uint32_t> Freed;  // empty slots below the top, the last freed last
  uint64_t Changed = 0;
};
