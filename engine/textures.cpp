#include "engine/textures.h"

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/exports.h"
#include "engine/files.h"
#include "engine/gpu.h"

THandleTable<TTextureRef> Textures;

namespace {

// A file as it was when decoded, with the key applied to it: a file rewritten during a run (only
// tests do that) is a new picture.
struct TPictureKey {
  std::string Path;
  int32_t ColourKey;
  std::uintmax_t Size;
  std::filesystem::file_time_type Written;
  auto operator<=>(const TPictureKey&) const = default;
};

// Decoded pictures still held by some handle, and files that failed to decode.
std::map<TPictureKey, std::weak_ptr<TTexture>> Decoded;
std::set<TPictureKey> Refused;
uint64_t DecodeCount = 0;

std::shared_ptr<TTexture> Picture(const std::filesystem::path& file, int32_t colourKey) {
  std::error_code ec;
  TPictureKey key{file.string(), colourKey, std::filesystem::file_size(file, ec), {}};
  if (!ec) key.Written = std::filesystem::last_write_time(file, ec);
  if (ec) return nullptr;
  if (Refused.count(key) != 0) return nullptr;
  if (auto it = Decoded.find(key); it != Decoded.end())
    if (auto held = it->second.lock()) return held;

  ++DecodeCount;
  auto image = DecodeImageFile(file);
  if (!image) {
    Refused.insert(key);
    return nullptr;
  }
  ApplyColourKey(*image, colourKey);
  auto texture = std::make_shared<TTexture>();
  texture->Width = image->Width;
  texture->Height = image->Height;
  texture->Pending = std::move(*image);
  Decoded[key] = texture;
  return texture;
}

uint32_t LoadTexture(const char* fileName, int32_t colourKey) {
  const auto file = FindDataFile(fileName);
  if (!file) return 0;
  auto texture = Picture(*file, colourKey);
  if (!texture) return 0;
  return Textures.Add(std::make_unique<TTextureRef>(TTextureRef{std::move(texture)}));
}

}  // namespace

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
