// What a load may cost the library over a run (engine thread): the budgets of decoded pictures and
// of model data, what is held against each, and why the last load failed. Every file is counted
// once, by whatever shares its decoded data, and given back when the last holder goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/tessaroth_api.h"

struct TLoadLimits {
  int64_t PictureBudget = DefaultPictureBudgetBytes;
  int64_t ModelBudget = DefaultModelBudgetBytes;
  int64_t PicturesHeld = 0;
  int64_t ModelsHeld = 0;
  int32_t LastFault = LoadFaultNone;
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
  std::filesystem::file_time_type Written;
  auto operator<=>(const TFileKey&) const = default;
};

// The key of the file a load names, or nullopt with the fault set: missing, or there but not
// readable.
std::optional<TFileKey> KeyOfDataFile(const char* FileName);
