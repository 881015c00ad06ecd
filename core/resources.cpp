#include "core/resources.h"

#include <string>

#include "base/tessaroth_header.h"

TResources Res;

void ResetResources() { Res = TResources{}; }

namespace {

// Engine handles are kept in 16 bits, as the drawing procedures pass them on.
uint16_t Handle16(uint32_t Handle) { return static_cast<uint16_t>(Handle & 0xFFFF); }

}  // namespace

uint32_t LoadTextureAuto(std::string_view FileName, int32_t A, int32_t ColourKey) {
  const std::string name(FileName);
  if (name.size() >= 3 && name[name.size() - 3] == 't') {
    uint32_t handle = 0;
    LoadTGATexture(name.c_str(), &handle, 0);
    return handle;
  }
  return LoadTextureFromFile(name.c_str(), A, ColourKey);
}

void LoadCommonModel(std::string_view FileName) {
  Res.CommonModels.Append() = Handle16(LoadModel(std::string(FileName).c_str(), 0, 0));
}

void LoadCommonTexture(std::string_view FileName, int32_t ColourKey) {
  Res.CommonTextures.Append() = Handle16(LoadTextureAuto(FileName, 0, ColourKey));
}

void LoadCabModel(std::string_view FileName) {
  uint16_t& entry = Res.CabModels.Append();
  if (!FileName.empty()) entry = Handle16(LoadModel(std::string(FileName).c_str(), 0, 0));
}

void LoadCabTexture(std::string_view FileName, int32_t ColourKey) {
  Res.CabTextures.Append() = Handle16(LoadTextureAuto(FileName, 0, ColourKey));
}

void FreeCommonTextures() {
  for (uint16_t handle : Res.CommonTextures) FreeTexture(handle);
}
