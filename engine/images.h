// Picture files (BMP, TGA, JPG, PNG, told apart by content) decoded into RGBA pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

struct TImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;  // rows top first
};

// Pictures beyond this many pixels are refused: no cab picture comes near it, a corrupt header may.
inline constexpr int64_t MaxImagePixels = 64ll << 20;

// nullopt for a file that is missing, unreadable, malformed or too large.
std::optional<TImage> DecodeImageFile(const std::filesystem::path& file);

// ColourKey -1 keys nothing; any other value is a 0x00BBGGRR colour whose pixels become transparent.
void ApplyColourKey(TImage& image, int32_t colourKey);
