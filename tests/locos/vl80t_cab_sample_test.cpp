// The VL80t's sample cab folder: every cab file the load names is written, each model with the
// frames the cab draws; the windows are see-through; and seen from the default eye every part the
// cab places sits on the desk, right in front of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "locos/vl80t/vl80t_cab.h"
#include "tests/locos/sample_files.h"
#include "tools/sample/media.h"
#include "tools/sample/vl80t_cab.h"

namespace {

namespace fs = std::filesystem;
using sample_files::FramesOf;

class Vl80tCabSample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = fs::temp_directory_path() / ("cabsim-vl80t-cab-sample-" + std::to_string(::getpid()));
    ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    sample::WriteVl80tCab(Root, "001");
  }
  static void TearDownTestSuite() { fs::remove_all(Root); }
  static fs::path CabFile(const char* Name) { return Root / "Data/vl80t/001" / (Name + 1); }
  static inline fs::path Root;
};

TEST_F(Vl80tCabSample, EveryCabFileWithTheFramesTheCabDraws) {
  // Desk and windows at frame 0, the movable parts at frame 1 (the pressure needle also at 0).
  const int frames[] = {1, 1, 2, 2, 2, 2, 2, 2};
  for (size_t k = 0; k < Vl80tCabModelFiles.size(); ++k)
    EXPECT_EQ(FramesOf(CabFile(Vl80tCabModelFiles[k])), frames[k]) << Vl80tCabModelFiles[k];
  for (const char* body : Vl80tBodyModelFiles) EXPECT_EQ(FramesOf(CabFile(body)), 1) << body;
  for (const char* texture : Vl80tCabTextureFiles) EXPECT_GT(fs::file_size(CabFile(texture)), 54u) << texture;
  EXPECT_GT(fs::file_size(CabFile(Vl80tBodyTextureFile)), 54u);
}

// The windscreen's picture: a 32-bit TGA, clear in the glass, opaque in the frame.
TEST_F(Vl80tCabSample, TheWindowsAreSeeThrough) {
  std::ifstream in(CabFile(Vl80tCabTextureFiles[1]), std::ios::binary);
  const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(d.size(), 18u);
  const int w = uint8_t(d[12]) | uint8_t(d[13]) << 8, h = uint8_t(d[14]) | uint8_t(d[15]) << 8;
  ASSERT_EQ(uint8_t(d[16]), 32);
  ASSERT_EQ(d.size(), 18u + uint8_t(d[0]) + static_cast<size_t>(w) * h * 4);
  const auto alpha = [&](int X, int Y) { return uint8_t(d[18 + uint8_t(d[0]) + (static_cast<size_t>(Y) * w + X) * 4 + 3]); };
  EXPECT_LT(alpha(w / 4, h / 2), 128);
  EXPECT_EQ(alpha(0, 0), 255);
  EXPECT_EQ(alpha(w / 2, h / 2), 255);  // the middle pillar
}

// The desk's quads in the cab frame (the desk is drawn turned by 90 degrees about Z).
using TPoint = std::array<double, 3>;
std::vector<std::array<TPoint, 4>> DeskQuads(const fs::path& File) {
  std::ifstream in(File);
  std::vector<TPoint> v;
  std::vector<std::array<TPoint, 4>> quads;
  for (std::string line; std::getline(in, line);) {
    double x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) == 3) v.push_back({y, -x, z});
    int p[4], q[4], r[4];
    if (std::sscanf(line.c_str(), "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d", &p[0], &q[0], &r[0], &p[1], &q[1], &r[1],
                    &p[2], &q[2], &r[2], &p[3], &q[3], &r[3]) == 12)
      quads.push_back({v.at(p[0] - 1), v.at(p[1] - 1), v.at(p[2] - 1), v.at(p[3] - 1)});
  }
  return quads;
}

// How far beyond Part, along the line from Eye through it, the first quad lies; -1 for none.
double DeskBehind(const std::vector<std::array<TPoint, 4>>& Quads, TPoint Eye, TPoint Part) {
  const auto sub = [](TPoint a, TPoint b) { return TPoint{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  const auto dot = [](TPoint a, TPoint b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const auto cross = [](TPoint a, TPoint b) {
    return TPoint{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  TPoint ray = sub(Part, Eye);
  const double length = std::sqrt(dot(ray, ray));
  for (double& c : ray) c /= length;
  double nearest = -1;
  for (const auto& q : Quads) {
    const TPoint n = cross(sub(q[1], q[0]), sub(q[3], q[0]));
    const double facing = dot(n, ray);
    if (std::fabs(facing) < 1e-12) continue;
    const double t = dot(n, sub(q[0], Eye)) / facing;
    if (t <= length) continue;
    const TPoint hit{Eye[0] + t * ray[0], Eye[1] + t * ray[1], Eye[2] + t * ray[2]};
    bool inside = true;
    for (int k = 0; k < 4; ++k) inside = inside && dot(cross(sub(q[(k + 1) % 4], q[k]), sub(hit, q[k])), n) >= 0;
    if (inside && (nearest < 0 || t - length < nearest)) nearest = t - length;
  }
  return nearest;
}

TEST_F(Vl80tCabSample, EveryPartSitsOnTheDeskSeenFromTheDefaultEye) {
  const auto quads = DeskQuads(CabFile(Vl80tCabModelFiles[Vl80tDeskModel - 1]));
  ASSERT_FALSE(quads.empty());
  // The default eye: EyeX -0.075 puts the eye 0.075 to the right.
  const TPoint eye{0, -0.075, 0};
  std::vector<std::pair<std::string, TVl80tPlace>> parts = {{"controller", Vl80tControllerPlace},
                                                            {"reverser", Vl80tReverserPlace},
                                                            {"alarm lamp", Vl80tAlarmLampPlace},
                                                            {"latch lamp", Vl80tLatchLampPlace}};
  for (const TVl80tPressureNeedle& n : Vl80tPressureNeedles)
    parts.push_back({"pressure needle", {Vl80tPressureNeedleX, n.Y, Vl80tPressureNeedleZ}});
  for (const TVl80tMeterNeedle& n : Vl80tMeterNeedles) parts.push_back({"meter needle", n.Place});
  for (double y : Vl80tToggleColumns) {
    parts.push_back({"toggle A", {Vl80tToggleRowAX, y, Vl80tToggleZ}});
    parts.push_back({"toggle B", {Vl80tToggleRowBX, y, Vl80tToggleZ}});
  }
  for (const TVl80tGridLamp& l : Vl80tGridLamps) {
    const TVl80tGridRow& row = Vl80tLampRows[static_cast<size_t>(l.Row - 1)];
    parts.push_back({"lamp", {row.X, Vl80tLampColumns[static_cast<size_t>(l.Column - 1)], row.Z}});
  }
  for (const auto& [name, p] : parts) {
    const double behind = DeskBehind(quads, eye, {p.X, p.Y, p.Z});
    EXPECT_GE(behind, 0.0) << name << " " << p.Y;
    EXPECT_LT(behind, 0.1) << name << " " << p.Y;
  }
}

}  // namespace
