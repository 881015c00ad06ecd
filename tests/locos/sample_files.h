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

}  // namespace sample_files
