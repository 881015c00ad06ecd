// What a load may cost the library over a run (engine thread): the budgets of decoded pictures and
// of model data, what is held against each, and why the last load failed. Every file is counted
// once, by whatever shares its decoded data, and given back when the last holder goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/tessaroth_api.h"

struct TLoadLimits {
  int64_t PictureBudget = DefaultPictureBudgetBytes;
  int64_t ModelBudget = DefaultModelBudgetBytes;
  int64_t PicturesHeld = 0;
  int64_t ModelsHeld = 0;
  int32_t LastFault = LoadFaultNone;
  int32_t LastFaultLine = 0;  // the file's line a refusal is about, when it is about one
};

extern TLoadLimits LoadLimits;

// Takes Bytes from the budget Held counts against, or returns false (and takes nothing) when they
// would pass Budget.
bool TakeFromBudget(int64_t& Held, int64_t Budget, int64_t Bytes);

// Sets the last fault and returns 0, the handle of a failed load.
uint32_t FailLoad(int32_t Fault);

// A data file as it was when read: a file rewritten during a run (only tests do that) is a new one.
struct TFileKey {
  std::string Path;
  std::uintmax_t Size = 0;
  int64_t WrittenNs = 0;  // nanoseconds since the epoch
  auto operator<=>(const TFileKey&) const = default;
};

// The key of the file a load names, or nullopt with the fault set: missing, or there but not
// readable.
std::optional<TFileKey> KeyOfDataFile(const char* FileName);

// Files read once and shared while any holder keeps what was read, and files refused, each with
// why. T has BudgetBytes: what it takes from its budget while it lives.
template <class TKey, class T>
class TSharedFiles {
 public:
  // What is held for Key, or what Read makes of the file (nullptr: refused). A new one takes its
  // BudgetBytes from Held, or is refused with BudgetFault when they would pass Budget. A refused
  // file stays refused, and the fault is set again at each load of it.
  template <class FRead>
  std::shared_ptr<T> Get(const TKey& Key, int64_t& Held, int64_t Budget, int32_t BudgetFault, FRead&& Read) {
    if (auto it = Refused.find(Key); it != Refused.end()) {
      FailLoad(it->second);
      return nullptr;
    }
    if (auto it = Shared.find(Key); it != Shared.end())
      if (auto held = it->second.lock()) return held;
    std::shared_ptr<T> item = Read();
    int32_t fault = LoadFaultNone;
    if (!item) {
      fault = LoadFaultRefused;
    } else if (!TakeFromBudget(Held, Budget, item->BudgetBytes)) {
      item->BudgetBytes = 0;  // nothing was taken, nothing is given back
      fault = BudgetFault;
    }
    if (fault != LoadFaultNone) {
      Refused[Key] = fault;
      FailLoad(fault);
      return nullptr;
    }
    Shared[Key] = item;
    return item;
  }

 private:
  std::map<TKey, std::weak_ptr<T>> Shared;
  std::map<TKey, int32_t> Refused;
};
