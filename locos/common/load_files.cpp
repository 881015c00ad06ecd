#include "locos/common/load_files.h"

#include "base/load_errors.h"
#include "base/paths.h"
#include "base/settings.h"
#include "world/world_files.h"

bool RequireFile(std::string_view Name) {
  if (OpenableFile(Name)) return true;
  AddLoadError("не найден файл " + std::string(Name));
  return false;
}

std::string LocNumFolder() {
  std::string locNum = GetSetting("LocNum").Value;
  if (!IsPlainComponent(locNum)) locNum.clear();
  return locNum;
}

std::string CabDataFolder(std::string_view Word) { return std::string(Word) + LocNumFolder(); }

void ReportUnsafeLocNum() {
  const std::string locNum = GetSetting("LocNum").Value;
  if (!locNum.empty() && !IsPlainComponent(locNum))
    AddLoadError("недопустимое значение LocNum " + locNum);
}
