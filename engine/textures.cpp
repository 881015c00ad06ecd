#include "engine/textures.h"

#include "engine/exports.h"
#include "engine/files.h"
#include "engine/gpu.h"

THandleTable<TTexture> Textures;

namespace {

uint32_t LoadTexture(const char* fileName, int32_t colourKey) {
  const auto file = FindDataFile(fileName);
  if (!file) return 0;
  auto image = DecodeImageFile(*file);
  if (!image) return 0;
  ApplyColourKey(*image, colourKey);
  auto texture = std::make_unique<TTexture>();
  texture->Width = image->Width;
  texture->Height = image->Height;
  texture->Pending = std::move(*image);
  return Textures.Add(std::move(texture));
}

}  // namespace

TESSAROTH_EXPORT uint32_t LoadTextureFromFile(const char* FileName, int32_t, int32_t ColourKey) {
  return LoadTexture(FileName, ColourKey);
}

// TGA files carry their own alpha, so no key is applied.
TESSAROTH_EXPORT int32_t LoadTGATexture(const char* FileName, uint32_t* Handle, int32_t) {
  const uint32_t texture = LoadTexture(FileName, -1);
  if (Handle != nullptr) *Handle = texture;
  return texture != 0 ? 1 : 0;
}

TESSAROTH_EXPORT void GetTextureInfo(TTextureInfo* Info, uint32_t Texture) {
  if (Info == nullptr) return;
  const TTexture* t = Textures.Get(Texture);
  *Info = {static_cast<int32_t>(t != nullptr ? Texture : 0), t != nullptr ? t->Width : 0,
           t != nullptr ? t->Height : 0, 0};
}

TESSAROTH_EXPORT void FreeTexture(uint32_t Texture) {
  if (TTexture* t = Textures.Get(Texture)) {
    if (t->GpuId != 0) ReleaseGpuTexture(t->GpuId);
    Textures.Remove(Texture);
  }
}
