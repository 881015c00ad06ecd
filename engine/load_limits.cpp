#include "engine/load_limits.h"

#include <algorithm>
#include <fstream>

#include "engine/exports.h"
#include "engine/files.h"

TLoadLimits LoadLimits;

bool TakeFromBudget(int64_t& Held, int64_t Budget, int64_t Bytes) {
  if (Bytes > Budget - Held) return false;
  Held += Bytes;
  return true;
}

uint32_t FailLoad(int32_t Fault) {
  LoadLimits.LastFault = Fault;
  LoadLimits.LastFaultLine = 0;
  return 0;
}

std::optional<TFileKey> KeyOfDataFile(const char* FileName) {
  const auto file = FindDataFile(FileName);
  if (!file) {
    FailLoad(LoadFaultMissing);
    return std::nullopt;
  }
  std::error_code ec;
  TFileKey key{file->string(), std::filesystem::file_size(*file, ec), {}};
  if (!ec) key.Written = std::filesystem::last_write_time(*file, ec);
  if (ec || !std::ifstream(*file, std::ios::binary)) {
    FailLoad(LoadFaultUnreadable);
    return std::nullopt;
  }
  LoadLimits.LastFault = LoadFaultNone;
  LoadLimits.LastFaultLine = 0;
  return key;
}

TESSAROTH_EXPORT int32_t GetLoadFault() { return LoadLimits.LastFault; }
TESSAROTH_EXPORT int32_t GetLoadFaultLine() { return LoadLimits.LastFaultLine; }

// Lowering a budget below what is held keeps what is held and refuses every further load.
TESSAROTH_EXPORT void SetLoadBudgets(int64_t PictureBytes, int64_t ModelBytes) {
  LoadLimits.PictureBudget = std::max<int64_t>(PictureBytes, 0);
  LoadLimits.ModelBudget = std::max<int64_t>(ModelBytes, 0);
}
