/*
 * Turns picture files into handles that share decoded pixels. A load pairs the file's key with the
 * colour key, takes the picture from the shared store or decodes it, hands its pixels to the
 * drawing layer and adds a new reference to the table. Freeing a handle drops its reference, and
 * the picture's bytes return to the budget when the last owner lets go.
 */
#include "engine/textures.h"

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

TSharedFiles<TPictureKey, TTexture> Decoded;
uint64_t DecodeCount = 0;

std::shared_ptr<TTexture> Picture(const TFileKey& file, int32_t colourKey) {
  return Decoded.Get(TPictureKey{file, colourKey}, LoadLimits.PicturesHeld, LoadLimits.PictureBudget,
                     LoadFaultPictureBudget, [&]() -> std::shared_ptr<TTexture> {
                       ++DecodeCount;
                       std::optional<TImage> image = DecodeImageFile(file.Path);
                       if (!image) return nullptr;
                       ApplyColourKey(*image, colourKey);
                       auto texture = std::make_shared<TTexture>();
                       texture->Width = image->Width;
                       texture->Height = image->Height;
                       // Starting from a 64-bit 4 keeps the product from overflowing 32 bits; a
                       // 256 x 128 picture counts 131072 bytes.
                       texture->BudgetBytes = int64_t{4} * image->Width * image->Height;
                       texture->Pending = std::move(*image);
                       return texture;
                     });
}

uint32_t LoadTexture(const char* fileName, int32_t colourKey) {
  const std::optional<TFileKey> file = KeyOfDataFile(fileName);
  if (!file) return 0;
  // Checked before the picture is fetched, so a full table costs no decoding.
  if (Textures.Full()) return FailLoad(LoadFaultTableFull);
  auto texture = Picture(*file, colourKey);
  if (!texture) return 0;
  HandOverPixels(*texture);
  return Textures.Add(std::make_unique<TTextureRef>(TTextureRef{std::move(texture), fileName}));
}

}  // namespace

// BudgetBytes is 0 until a decode succeeds, so a picture without pixels gives nothing back. The
// GPU texture is not deleted here.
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
  // A failed load writes 0 here too, overwriting the caller's old value.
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
  // Must come before Remove, which ends this reference and with it the way to GpuId.
  if (ref->Texture.use_count() == 1 && ref->Texture->GpuId != 0) ReleaseGpuTexture(ref->Texture->GpuId);
  Textures.Remove(Texture);
}
