#include "engine/textures.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/exports.h"
#include "engine/files.h"
#include "engine/gpu.h"
#include "engine/load_limits.h"

THandleTable<TTextureRef> Textures;

namespace {

// A file with the key applied to it.
struct TPictureKey {
  TFileKey File;
  int32_t ColourKey;
  auto operator<=>(const TPictureKey&) const = default;
};

// Decoded pictures still held by some handle, and files that were refused (with why).
std::map<TPictureKey, std::weak_ptr<TTexture>> Decoded;
std::map<TPictureKey, int32_t> Refused;
uint64_t DecodeCount = 0;

std::shared_ptr<TTexture> Picture(const TFileKey& file, int32_t colourKey) {
  const TPictureKey key{file, colourKey};
  if (auto it = Refused.find(key); it != Refused.end()) {
    FailLoad(it->second);
    return nullptr;
  }
  if (auto it = Decoded.find(key); it != Decoded.end())
    if (auto held = it->second.lock()) return held;

  ++DecodeCount;
  auto image = DecodeImageFile(file.Path);
  const int64_t bytes = image ? int64_t{4} * image->Width * image->Height : 0;
  const int32_t fault = !image ? LoadFaultRefused
                        : !TakeFromBudget(LoadLimits.PicturesHeld, LoadLimits.PictureBudget, bytes)
                            ? LoadFaultPictureBudget
                            : LoadFaultNone;
  if (fault != LoadFaultNone) {
    Refused[key] = fault;
    FailLoad(fault);
    return nullptr;
  }
  ApplyColourKey(*image, colourKey);
  auto texture = std::make_shared<TTexture>();
  texture->Width = image->Width;
  texture->Height = image->Height;
  texture->BudgetBytes = bytes;
  texture->Pending = std::move(*image);
  HandOverPixels(*texture);
  Decoded[key] = texture;
  return texture;
}

uint32_t LoadTexture(const char* fileName, int32_t colourKey) {
  const std::optional<TFileKey> file = KeyOfDataFile(fileName);
  if (!file) return 0;
  if (Textures.Full()) return FailLoad(LoadFaultTableFull);
  auto texture = Picture(*file, colourKey);
  if (!texture) return 0;
  return Textures.Add(std::make_unique<TTextureRef>(TTextureRef{std::move(texture)}));
}

}  // namespace

TTexture::~TTexture() { LoadLimits.PicturesHeld -= BudgetBytes; }

TTexture* TextureOf(uint32_t handle) {
  const TTextureRef* ref = Textures.Get(handle);
  return ref != nullptr ? ref->Texture.get() : nullptr;
}

uint64_t TextureDecodeCount() { return DecodeCount; }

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
  const TTexture* t = TextureOf(Texture);
  *Info = {static_cast<int32_t>(t != nullptr ? Texture : 0), t != nullptr ? t->Width : 0,
           t != nullptr ? t->Height : 0, 0};
}

// The GPU texture goes with the last handle that shares it.
TESSAROTH_EXPORT void FreeTexture(uint32_t Texture) {
  TTextureRef* ref = Textures.Get(Texture);
  if (ref == nullptr) return;
  if (ref->Texture.use_count() == 1 && ref->Texture->GpuId != 0) ReleaseGpuTexture(ref->Texture->GpuId);
  Textures.Remove(Texture);
}
