// Id-to-index maps of the model tables. Ids are the real locomotive's apparatus numbers, so they
// are sparse and large (element ids reach 9,000,000): the map is a two-level array, a directory
// of small pages allocated only where ids were registered. A lookup is two array reads, the same
// cost for any id; an id never registered (or outside the map) gives index 0, the zero record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <class Entry, int32_t MinId, int32_t MaxId>
class TIdMap {
  static_assert(MinId >= 0 && MinId <= MaxId);
  static constexpr int32_t PageBits = 10;
  static constexpr int32_t PageSize = 1 << PageBits;
  static constexpr size_t PageCount = static_cast<size_t>(MaxId >> PageBits) + 1;

 public:
  static constexpr int32_t Min = MinId;
  static constexpr int32_t Max = MaxId;

  static constexpr bool InRange(int64_t Id) { return Id >= MinId && Id <= MaxId; }

  Entry operator[](int64_t Id) const {
    if (!InRange(Id)) return 0;
    const size_t page = static_cast<size_t>(Id >> PageBits);
    if (page >= Pages.size() || !Pages[page]) return 0;
    return Pages[page][static_cast<size_t>(Id & (PageSize - 1))];
  }

  // False (and nothing stored) for an id outside the map.
  bool Set(int64_t Id, Entry Index) {
    if (!InRange(Id)) return false;
    if (Pages.empty()) Pages.resize(PageCount);
    auto& page = Pages[static_cast<size_t>(Id >> PageBits)];
    if (!page) page = std::make_unique<Entry[]>(PageSize);  // zero-filled
    page[static_cast<size_t>(Id & (PageSize - 1))] = Index;
    return true;
  }

  void Reset() { Pages.clear(); }

 private:
  std::vector<std::unique_ptr<Entry[]>> Pages;
};
