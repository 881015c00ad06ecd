// A picture file as any bytes: refused, or a picture within 16 Mpixel with all its pixels, keyed
// by a colour taken from the input.
#include <cstring>

#include "engine/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  auto image = DecodeImage(std::string_view(reinterpret_cast<const char*>(Data), Size));
  if (!image) return 0;
  const int64_t pixels = static_cast<int64_t>(image->Width) * image->Height;
  if (image->Width <= 0 || image->Height <= 0 || pixels > MaxImagePixels ||
      image->Rgba.size() != static_cast<size_t>(pixels) * 4)
    __builtin_trap();
  int32_t key = -1;
  if (Size >= 4) std::memcpy(&key, Data + Size - 4, 4);
  ApplyColourKey(*image, key & 0x00FFFFFF);
  return 0;
}
