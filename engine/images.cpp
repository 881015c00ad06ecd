#include "engine/images.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 32768
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

constexpr std::uintmax_t MaxFileBytes = 512u << 20;

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > MaxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<TImage> DecodeImageFile(const std::filesystem::path& file) {
  const auto bytes = ReadFile(file);
  if (!bytes || bytes->size() > INT32_MAX) return std::nullopt;
  const int length = static_cast<int>(bytes->size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes->data(), length, &w, &h, &channels)) return std::nullopt;
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > MaxImagePixels) return std::nullopt;
  stbi_uc* pixels = stbi_load_from_memory(bytes->data(), length, &w, &h, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  TImage image;
  image.Width = w;
  image.Height = h;
  image.Rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return image;
}

void ApplyColourKey(TImage& image, int32_t colourKey) {
  if (colourKey == -1) return;
  const auto key = static_cast<uint32_t>(colourKey);
  const uint8_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
  const size_t count = static_cast<size_t>(image.Width) * image.Height;
  if (image.Rgba.size() < count * 4) return;
  std::vector<bool> keyed(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = &image.Rgba[i * 4];
    keyed[i] = p[0] == r && p[1] == g && p[2] == b;
    if (keyed[i]) p[3] = 0;
  }
  // A keyed pixel takes the colour of a kept neighbour, so filtering at the picture's edges blends
  // towards the picture instead of towards the key colour.
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      const size_t i = static_cast<size_t>(y) * image.Width + x;
      if (!keyed[i]) continue;
      const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= image.Width || ny[k] >= image.Height) continue;
        const size_t j = static_cast<size_t>(ny[k]) * image.Width + nx[k];
        if (keyed[j]) continue;
        std::copy_n(&image.Rgba[j * 4], 3, &image.Rgba[i * 4]);
        break;
      }
    }
}
