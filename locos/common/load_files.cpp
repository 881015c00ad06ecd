/*
 * Reports files that did not load properly and builds cab folder names from the LocNum setting,
 * which counts only when it is one plain component. The cab wrappers append first, then check the
 * entry at Count(), the one just added.
 */
#include "locos/common/load_files.h"

#include "base/load_errors.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "core/resources.h"
#include "world/world_files.h"

namespace {

constexpr uint32_t HandleCap = 0xFFFF;  // the tables keep the engine's handles in 16 bits

}  // namespace

uint32_t CheckLoaded(std::string_view File, uint32_t Handle) {
  if (File.empty() || Handle == 0) return Handle;  // a 0 handle was named by the checked load
  const bool overCap = Handle > HandleCap;
  // Handle 70000 is reported and becomes 0; handle 12 for an absent file is reported but kept.
  if (overCap || !OpenableFile(File)) AddLoadError("не найден файл " + std::string(File));
  return overCap ? 0 : Handle;
}

void LoadCheckedCabModel(std::string_view File) {
  LoadCabModel(File);
  CheckLoaded(File, Res.CabModels[Res.CabModels.Count()]);
}

void LoadCheckedCabTexture(std::string_view File, int32_t ColourKey) {
  LoadCabTexture(File, ColourKey);
  CheckLoaded(File, Res.CabTextures[Res.CabTextures.Count()]);
}

std::string LocNumFolder() {
  std::string locNum = GetSetting("LocNum").Value;
  // CabDataFolder then returns Word alone.
  if (!IsPlainComponent(locNum)) locNum.clear();
  return locNum;
}

std::string CabDataFolder(std::string_view Word) { return std::string(Word) + LocNumFolder(); }

void ReportUnsafeLocNum() {
  const std::string locNum = GetSetting("LocNum").Value;
  if (!locNum.empty() && !IsPlainComponent(locNum))
    AddLoadError("недопустимое значение LocNum " + locNum);
}
