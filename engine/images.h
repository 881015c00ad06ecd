// Picture files decoded into RGBA pixels for the texture table (engine thread). The content tells
// the format, not the name: PNG through libpng, JPEG through libjpeg-turbo, BMP and TGA through our
// own decoder, which checks the size a header declares against the file before it allocates.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

struct TImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;  // rows top first
};

// Pictures beyond this many pixels are refused (4096 x 4096): no cab or route picture comes near
// it, a corrupt or hostile header may.
inline constexpr int64_t MaxImagePixels = 16ll << 20;
// The largest file read: an uncompressed picture of MaxImagePixels with its header.
inline constexpr std::uintmax_t MaxImageFileBytes = 80u << 20;
// Scans of a progressive JPEG: real files have about ten; thousands cost minutes.
inline constexpr int MaxJpegScans = 256;

// nullopt for bytes that are no picture of the four formats, malformed, cut short or too large.
std::optional<TImage> DecodeImage(std::string_view Bytes);

// nullopt for a file that is missing, unreadable or larger than MaxImageFileBytes, or that
// DecodeImage refuses.
std::optional<TImage> DecodeImageFile(const std::filesystem::path& file);

// ColourKey -1 keys nothing; any other value is a 0x00BBGGRR colour whose pixels become transparent.
void ApplyColourKey(TImage& image, int32_t colourKey);
