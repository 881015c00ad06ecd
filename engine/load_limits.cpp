/*
 * Keeps the shared load budgets and the last fault, which loaders set through these helpers and
 * callers read back through the exported getters.
 */
#include "engine/load_limits.h"

#include <unistd.h>

#include <algorithm>

#include "engine/exports.h"
#include "engine/files.h"

TLoadLimits LoadLimits;

bool TakeFromBudget(int64_t& Held, int64_t Budget, int64_t Bytes) {
  // Subtracting avoids overflow in Held + Bytes. With 60 held of 100, 40 still fits and 41 is
  // refused.
  if (Bytes > Budget - Held) return false;
  Held += Bytes;
  return true;
}

uint32_t FailLoad(int32_t Fault) {
  LoadLimits.LastFault = Fault;
  // Clears an older line number; a loader that knows the line must set it after this call.
  LoadLimits.LastFaultLine = 0;
  return 0;
}

std::optional<TFileKey> KeyOfDataFile(const char* FileName) {
  const auto file = FindDataFile(FileName);
  if (!file) {
    FailLoad(LoadFaultMissing);
    return std::nullopt;
  }
  TFileKey key{file->Path.string(), file->Size, file->WrittenNs};
  if (::access(file->Path.c_str(), R_OK) != 0) {
    FailLoad(LoadFaultUnreadable);
    return std::nullopt;
  }
  // An earlier load's fault must not outlive a file that was found.
  LoadLimits.LastFault = LoadFaultNone;
  LoadLimits.LastFaultLine = 0;
  return key;
}

TESSAROTH_EXPORT int32_t GetLoadFault() { return LoadLimits.LastFault; }
TESSAROTH_EXPORT int32_t GetLoadFaultLine() { return LoadLimits.LastFaultLine; }

// Lowering a budget below what is held keeps what is held and refuses every further load.
TESSAROTH_EXPORT void SetLoadBudgets(int64_t PictureBytes, int64_t ModelBytes) {
  // A negative budget counts as zero.
  LoadLimits.PictureBudget = std::max<int64_t>(PictureBytes, 0);
  LoadLimits.ModelBudget = std::max<int64_t>(ModelBytes, 0);
}
