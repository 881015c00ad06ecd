// Reading what the sample writer saved, for the models' sample tests and the sample view's: the
// frames of an OBJ model, the way its quads' pictures run, and the colour of a pixel of a BMP.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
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

// A quad of an OBJ model and the ways its picture runs across it: its centre and outward normal,
// where u grows (the picture's left to right) and where v grows (bottom to top), both in model
// space, and the span of u it shows.
struct TQuad {
  std::array<double, 3> Centre, Normal, URuns, VRuns;
  double UMin = 1, UMax = 0;
};

// The quads of an OBJ model whose faces give vertex, picture and normal indexes.
inline std::vector<TQuad> Quads(const std::filesystem::path& ObjFile) {
  std::ifstream in(ObjFile);
  std::vector<std::array<double, 3>> v, n;
  std::vector<std::array<double, 2>> t;
  std::vector<TQuad> quads;
  for (std::string line; std::getline(in, line);) {
    double a = 0, b = 0, c = 0;
    if (std::sscanf(line.c_str(), "v %lf %lf %lf", &a, &b, &c) == 3) v.push_back({a, b, c});
    if (std::sscanf(line.c_str(), "vt %lf %lf", &a, &b) == 2) t.push_back({a, b});
    if (std::sscanf(line.c_str(), "vn %lf %lf %lf", &a, &b, &c) == 3) n.push_back({a, b, c});
    int p[4], q[4], r[4];
    if (std::sscanf(line.c_str(), "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d", &p[0], &q[0], &r[0], &p[1], &q[1], &r[1],
                    &p[2], &q[2], &r[2], &p[3], &q[3], &r[3]) != 12)
      continue;
    // Corners A, B and D: the picture's gradient from two edges, solved for u and v.
    const auto &A = v.at(p[0] - 1), &B = v.at(p[1] - 1), &D = v.at(p[3] - 1);
    const auto &ta = t.at(q[0] - 1), &tb = t.at(q[1] - 1), &td = t.at(q[3] - 1);
    const double du1 = tb[0] - ta[0], dv1 = tb[1] - ta[1], du2 = td[0] - ta[0], dv2 = td[1] - ta[1];
    const double det = du1 * dv2 - du2 * dv1;
    if (det == 0) continue;
    TQuad quad;
    for (int k = 0; k < 3; ++k) {
      const double e1 = B[k] - A[k], e2 = D[k] - A[k];
      quad.URuns[k] = (e1 * dv2 - e2 * dv1) / det;
      quad.VRuns[k] = (e2 * du1 - e1 * du2) / det;
      quad.Centre[k] = (A[k] + v.at(p[2] - 1)[k]) / 2;
      quad.Normal[k] = n.at(r[0] - 1)[k];
    }
    for (int k = 0; k < 4; ++k) {
      quad.UMin = std::min(quad.UMin, t.at(q[k] - 1)[0]);
      quad.UMax = std::max(quad.UMax, t.at(q[k] - 1)[0]);
    }
    quads.push_back(quad);
  }
  return quads;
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
