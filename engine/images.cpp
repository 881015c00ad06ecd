#include "engine/images.h"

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
  for (size_t i = 0; i + 3 < image.Rgba.size(); i += 4)
    if (image.Rgba[i] == r && image.Rgba[i + 1] == g && image.Rgba[i + 2] == b) image.Rgba[i + 3] = 0;
}
