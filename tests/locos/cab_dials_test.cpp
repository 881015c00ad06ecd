// The sample cabs' dials and labels: a dial's marks stand where the cab turns its needle for each
// value, its name is printed on it, and every face that carries writing (dial faces, the valves'
// lids) shows its picture the right way round from where it is seen, each valve with its own number.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "locos/chs4/chs4_load.h"
#include "locos/m62/m62_cab.h"
#include "locos/vl80t/vl80t_cab.h"
#include "locos/vl82/vl82_cab.h"
#include "world/exterior_parts.h"
#include "tests/locos/sample_files.h"
#include "tools/sample/cab_dials.h"
#include "tools/sample/instruments.h"
#include "tools/sample/media.h"

namespace {

namespace fs = std::filesystem;
using V3 = std::array<double, 3>;
using sample_files::Quads;
using sample_files::TQuad;

constexpr double Pi = 3.14159265358979323846;

V3 Cross(const V3& A, const V3& B) {
  return {A[1] * B[2] - A[2] * B[1], A[2] * B[0] - A[0] * B[2], A[0] * B[1] - A[1] * B[0]};
}
double Dot(const V3& A, const V3& B) { return A[0] * B[0] + A[1] * B[1] + A[2] * B[2]; }

// Seen from the side its normal points to, the picture's u grows to the right and v up: the
// writing is not mirrored.
bool ReadsFromOutside(const TQuad& Q) { return Dot(Cross(Q.URuns, Q.VRuns), Q.Normal) > 0; }

class CabDials : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")); }
  void SetUp() override { Dir = fs::temp_directory_path() / ("cabsim-dials-" + std::to_string(getpid())); }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

bool Inked(const sample::Canvas& C, double X, double Y) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const sample::Rgba p = C.At(static_cast<int>(X) + dx, static_cast<int>(Y) + dy);
      if (p.R + p.G + p.B < 150) return true;
    }
  return false;
}

// The marks lie where the needle points at each value and nowhere past the ends of the scale; the
// name is printed low in the middle.
TEST_F(CabDials, MarksWhereTheNeedlePointsAndTheNameBelow) {
  struct TCase {
    sample::TDialScale Scale;
  };
  const TCase cases[] = {
      {{115, 0.115, 0, 2000, 250, 4, "ТЭД 1, А"}},  // an ammeter turning clockwise from the lower left
      {{0, 1.5, -60, 60, 20, 3, "АБ, А"}},          // zero upright
      {{130, 16.4, 0, 16, 1, 4, "ГР, кгс/см²"}},
  };
  constexpr int Side = 256;
  constexpr double FaceReach = 1.15;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Scale.Name);
    const sample::Canvas face = sample::DialFace(c.Scale, Side, FaceReach);
    const double centre = Side / 2.0, tip = (Side / 2.0 - 1) / FaceReach;
    for (double v = c.Scale.Min; v <= c.Scale.Max + 1e-9; v += c.Scale.Step) {
      const auto [dx, dy] = sample::DialDirection(c.Scale, v);
      EXPECT_TRUE(Inked(face, centre + dx * tip * 0.96, centre + dy * tip * 0.96)) << v;
    }
    // Straight down, below the pivot, at the marks' radius: no mark (the scale leaves a gap there).
    EXPECT_FALSE(Inked(face, centre, centre + tip * 0.96));
    int ink = 0;
    for (int y = static_cast<int>(centre + tip * 0.6); y < Side - 10; ++y)
      for (int x = static_cast<int>(centre - tip * 0.4); x < centre + tip * 0.4; ++x) {
        const sample::Rgba p = face.At(x, y);
        ink += p.R + p.G + p.B < 150 ? 1 : 0;
      }
    EXPECT_GT(ink, 50);
  }
  // The needle at a value points the way the cab turns it: AngleX 115 - 0.115 x 1000 = 0, upright.
  const auto [ux, uy] = sample::DialDirection(cases[0].Scale, 1000);
  EXPECT_NEAR(ux, 0, 1e-9);
  EXPECT_NEAR(uy, -1, 1e-9);
  // At zero it leans to the left and down (the engine turns by -AngleX about X; +Y is the left).
  const auto [zx, zy] = sample::DialDirection(cases[0].Scale, 0);
  EXPECT_LT(zx, 0);
  EXPECT_GT(zy, 0);
}

// A dial face stands behind its needle in the plane it sweeps, facing the driver and not mirrored:
// the face's point for a value's mark lies along the needle as the engine turns it.
TEST_F(CabDials, FacesLieUnderTheirNeedlesAndReadFromTheSeat) {
  const sample::TDial dials[] = {
      {{{Chs4NeedleX, 0.297, Chs4NeedleZ}, 0, Chs4NeedleAngleY, 0.0445}, {115, 0.115, 0, 2000, 250, 4, "ТЭД 1, А"}},
      {{{1.011, -0.467, -0.442}, 14, -17, 0.036}, {130, 16.4, 0, 16, 1, 4, "ГР, кгс/см²"}},
  };
  const sample::TLampName lamps[] = {{{1.06, 0.41, -0.526}, "0 ПС"}};
  sample::SaveCabWallsWithDials(Dir / "walls.dmd", Dir / "walls.bmp", {-0.60, -0.39, dials, lamps});
  // The three walls, the board, then the faces.
  const std::vector<TQuad> quads = Quads(Dir / "walls.dmd");
  ASSERT_EQ(quads.size(), 6u);
  const std::vector<TQuad> faces(quads.begin() + 4, quads.end());
  EXPECT_TRUE(ReadsFromOutside(quads[3]));  // the board
  for (size_t k = 0; k < 2; ++k) {
    const TQuad& q = faces[k];
    const sample::TDial& d = dials[k];
    SCOPED_TRACE(d.Scale.Name);
    EXPECT_TRUE(ReadsFromOutside(q));
    EXPECT_LT(Dot(q.Normal, q.Centre), 0);  // turned towards the eye at the origin
    // The engine's turns (by -angle about each axis) of the needle's +Z at 1000 A / 8 bar.
    const double value = k == 0 ? 1000 : 8;
    const double ax = -(d.Scale.Base - d.Scale.PerUnit * value) * Pi / 180, ay = -d.Needle.AngleY * Pi / 180,
                 az = -d.Needle.AngleZ * Pi / 180;
    V3 n{0, -std::sin(ax), std::cos(ax)};
    n = {n[0] * std::cos(ay) + n[2] * std::sin(ay), n[1], -n[0] * std::sin(ay) + n[2] * std::cos(ay)};
    n = {n[0] * std::cos(az) - n[1] * std::sin(az), n[0] * std::sin(az) + n[1] * std::cos(az), n[2]};
    // The same direction on the face: right along u, down against v (both per unit of picture).
    const auto [dx, dy] = sample::DialDirection(d.Scale, value);
    V3 onFace{};
    for (int i = 0; i < 3; ++i) onFace[i] = dx * q.URuns[i] - dy * q.VRuns[i];
    const double length = std::sqrt(Dot(onFace, onFace));
    EXPECT_NEAR(Dot(onFace, n) / length, 1.0, 1e-6);
  }
}

// The valves' lids read the right way round from every side, the 254's showing only the left half
// of the picture (its number) and the 395's only the right half.
TEST_F(CabDials, ValveLidsEachShowTheirOwnNumberUnmirrored) {
  sample::WriteSharedInstruments(Dir, {{"Data\\chs4\\001\\", 1}});
  {
    for (const auto& [file, lo, hi] : {std::tuple{"_254pod.dmd", 0.0, 0.5}, std::tuple{"_395pod.dmd", 0.5, 1.0}}) {
      SCOPED_TRACE(file);
      const fs::path path = Dir / "Data" / "chs4" / "001" / file;
      ASSERT_TRUE(fs::exists(path));
      int lidFaces = 0;
      for (const TQuad& q : Quads(path)) {
        if (q.UMax - q.UMin < 0.3) continue;  // the body's colour patch
        ++lidFaces;
        EXPECT_TRUE(ReadsFromOutside(q));
        EXPECT_GE(q.UMin, lo - 1e-9);
        EXPECT_LE(q.UMax, hi + 1e-9);
      }
      EXPECT_EQ(lidFaces, 6);
    }
  }
}

// The numbers of a face stand clear of each other, of its name and of its rim, and the zero
// beside the needle resting on it: the crowded dials of the cabs, their turns the cabs' own.
TEST_F(CabDials, NumbersStandClearOfEachOtherTheNameAndTheRestingNeedle) {
  const auto& vl82Ammeter = Vl82MeterNeedles[0];
  const auto& vl80tAmmeter = Vl80tMeterNeedles[2];
  const auto& vl80tTap = Vl80tMeterNeedles[1];
  const auto& m62Reservoir = M62Needles[1];
  const struct {
    sample::TDialScale Scale;
    double FaceReach;
  } cases[] = {
      {{Vl82MeterNeedleBase, vl82Ammeter.K, 0, 700, 50, 4, "ТЭД 1, А"}, 1.15},
      {{vl80tAmmeter.Base, vl80tAmmeter.Factor, 0, 1400, 100, 5, "ТЭД 1, А"}, 1.13},
      {{vl80tTap.Base, vl80tTap.Factor, 0, 38, 2, 5, "позиция"}, 1.13},
      {{m62Reservoir.Base, m62Reservoir.PerBar, 0, 12, 0.5, 4, "ГР/ТМ, кгс/см²"}, 1.4},
      {{115, 0.115, 0, 2000, 100, 5, "ТЭД 1, А"}, 1.15},
      {{0, 1.5, -60, 60, 20, 3, "АБ, А"}, 1.15},
  };
  constexpr int Side = 256;
  const auto overlap = [](const sample::TDialText& A, const sample::TDialText& B) {
    return std::abs(A.X - B.X) * 2 < A.Width + B.Width && std::abs(A.Y - B.Y) * 2 < A.Height + B.Height;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Scale.Name);
    const sample::TDialLayout layout = sample::DialLayout(c.Scale, Side, c.FaceReach);
    ASSERT_GE(layout.Numbers.size(), 3u);
    EXPECT_GE(layout.Numbers.front().Size, Side * 0.07);
    EXPECT_GE(layout.Name.Size, Side * 0.06);
    bool zero = false;
    for (size_t i = 0; i < layout.Numbers.size(); ++i) {
      const sample::TDialText& t = layout.Numbers[i];
      SCOPED_TRACE(t.Text);
      EXPECT_FALSE(overlap(t, layout.Name));
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(t, layout.Numbers[j])) << layout.Numbers[j].Text;
      EXPECT_LT(std::hypot(std::abs(t.X - Side / 2.0) + t.Width / 2, std::abs(t.Y - Side / 2.0) + t.Height / 2), Side / 2.0);
      if (t.Text != "0") continue;
      zero = true;
      // The needle at rest on zero, a line from the pivot to its tip: it does not cross the "0".
      const auto [dx, dy] = sample::DialDirection(c.Scale, 0);
      const double tip = (Side / 2.0 - 1) / c.FaceReach;
      for (double along = 0; along <= tip; along += 1)
        EXPECT_FALSE(std::abs(Side / 2.0 + dx * along - t.X) * 2 < t.Width && std::abs(Side / 2.0 + dy * along - t.Y) * 2 < t.Height)
            << along;
    }
    EXPECT_TRUE(zero);
  }
}

// The recorder's face of each kind is printed from the needle's own turn table: a mark every
// 5 km/h where the needle of that kind points at the speed, up to the instrument's top and no
// further; the other kind's face would put 40 km/h elsewhere.
TEST_F(CabDials, RecorderFacesMarkWhereTheirNeedlePoints) {
  sample::WriteSharedInstruments(Dir, {{"Data\\a\\", 0}, {"Data\\b\\", 1}});
  const sample::TRecorderFaceRing ring = sample::RecorderFaceRing();
  const double at = (ring.Inner + ring.Outer) / 2;
  for (const uint8_t kind : {0, 1}) {
    SCOPED_TRACE(int(kind));
    const sample_files::TBmp face(Dir / "Data" / (kind == 0 ? "a" : "b") / "_skor.bmp");
    const auto inked = [&](double Kmh) {
      const double a = sample::RecorderFaceDegrees(kind, Kmh) * Pi / 180;
      for (int d = -1; d <= 1; ++d) {
        const auto p = face.Pixel(static_cast<int>(std::lround(ring.CentreX + std::cos(a) * (at + d))),
                                  static_cast<int>(std::lround(ring.CentreY - std::sin(a) * (at + d))));
        if (!p.empty() && p[0] + p[1] + p[2] < 200) return true;
      }
      return false;
    };
    const double top = RecorderFullScale[kind];
    for (double v = 0; v <= top; v += RecorderMarkKmh) EXPECT_TRUE(inked(v)) << v;
    EXPECT_FALSE(inked(top + 2 * RecorderMarkKmh));
    // The needle's turn at a speed, read back on the face: the same speed.
    EXPECT_NEAR(sample::RecorderFaceKmh(kind, RecorderNeedleBase - RecorderNeedlePerKmh[kind] * 40 + 90), 40, 1e-9);
  }
  // 40 km/h of the 225 km/h needle stands where the 150 km/h face prints about 27.
  EXPECT_NEAR(sample::RecorderFaceKmh(0, sample::RecorderFaceDegrees(1, 40)), 26.9, 0.1);
}

}  // namespace
