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

  // The new handle, or 0 when all are taken.
  uint32_t Add(std::unique_ptr<T> item) {
    for (uint32_t h = 1; h < Slots.size(); ++h) {
      if (!Slots[h]) {
        Slots[h] = std::move(item);
        return h;
      }
    }
    if (Slots.empty()) Slots.resize(1);
    if (Slots.size() > MaxHandle) return 0;
    Slots.push_back(std::move(item));
    return static_cast<uint32_t>(Slots.size() - 1);
  }

  T* Get(uint32_t handle) const {
    if (handle == 0 || handle >= Slots.size()) return nullptr;
    return Slots[handle].get();
  }

  void Remove(uint32_t handle) {
    if (handle != 0 && handle < Slots.size()) Slots[handle].reset();
  }

  void Clear() { Slots.clear(); }

  template <class F>
  void ForEach(F&& f) {
    for (auto& slot : Slots)
      if (slot) f(*slot);
  }

 private:
  std::vector<std::unique_ptr<T>> Slots;
};
