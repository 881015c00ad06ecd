// Reading what the sample writer saved, for the models' sample tests: the frames of an OBJ model
// and the colour of a pixel of a BMP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sample_files {

// The frames of an OBJ model: one object each.
inline int FramesOf(const std::filesystem::path& File) {
  std::ifstream in(File);
  int frames = 0;
  for (std::string line; std::getline(in, line);) frames += line.rfind("o ", 0) == 0 ? 1 : 0;
  return frames;
}

// The colour of pixel (X, Y) of a 24-bit bottom-up BMP the sample writer saved.
inline std::vector<int> PixelOf(const std::filesystem::path& File, int X, int Y) {
  std::ifstream in(File, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 54) return {};
  auto le = [&](size_t At) {
    return int(uint8_t(data[At])) | int(uint8_t(data[At + 1])) << 8 | int(uint8_t(data[At + 2])) << 16;
  };
  const int w = le(18), h = le(22), row = (w * 3 + 3) / 4 * 4;
  const size_t at = 54 + static_cast<size_t>(h - 1 - Y) * row + static_cast<size_t>(X) * 3;
  if (X < 0 || Y < 0 || X >= w || Y >= h || at + 2 >= data.size()) return {};
  return {uint8_t(data[at + 2]), uint8_t(data[at + 1]), uint8_t(data[at])};
}

// A 24-bit bottom-up BMP the sample writer saved, read once: its size and the colour of a pixel
// ({} outside it).
struct TBmp {
  explicit TBmp(const std::filesystem::path& File) {
    std::ifstream in(File, std::ios::binary);
    Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (Data.size() >= 54) W = Le(18), H = Le(22);
  }
  int Le(size_t At) const {
    return int(uint8_t(Data[At])) | int(uint8_t(Data[At + 1])) << 8 | int(uint8_t(Data[At + 2])) << 16;
  }
  std::vector<int> Pixel(int X, int Y) const {
    const int row = (W * 3 + 3) / 4 * 4;
    const size_t at = 54 + static_cast<size_t>(H - 1 - Y) * row + static_cast<size_t>(X) * 3;
    if (X < 0 || Y < 0 || X >= W || Y >= H || at + 2 >= Data.size()) return {};
    return {uint8_t(Data[at + 2]), uint8_t(Data[at + 1]), uint8_t(Data[at])};
  }
  std::string Data;
  int W = 0, H = 0;
};

}  // namespace sample_files
