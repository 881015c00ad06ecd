// What the trainee reads in the cab's default view is all there at every screen size the settings
// allow: each model on the sample world, one frame drawn at the view the run starts with on a
// 1024x768, a 1280x1024 and a 1920x1080 screen; each dial's face, lamp and lamp name the sample
// prints on the cab's board (where the cab draws it: projected through the frame's own transforms,
// found at the part the cab places there), the speed recorder's face and the cab-signal unit's face
// lie wholly on the screen, nothing lies under the recorder's body, and no two of them overlap.
// What a model's places cannot show at a size stays an exception in its row, with the reason; an
// exception that no longer fails fails the test.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/drivers/drawn_cab.h"
#include "tools/sample/chs4.h"
#include "tools/sample/chs8.h"
#include "tools/sample/instruments.h"
#include "tools/sample/m62.h"
#include "tools/sample/vl80t_cab.h"
#include "tools/sample/vl82.h"
#include "recorded_frame.h"
#include "trainee_run.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL

// The view's angle from bottom to top, as the program sets it (app/main.cpp).
constexpr double ViewAngle = 57.0;

struct TRect {
  double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
  void Add(const std::array<double, 2>& P) {
    X0 = std::min(X0, P[0]), Y0 = std::min(Y0, P[1]), X1 = std::max(X1, P[0]), Y1 = std::max(Y1, P[1]);
  }
};

std::ostream& operator<<(std::ostream& Out, const TRect& R) {
  return Out << "(" << std::lround(R.X0) << ", " << std::lround(R.Y0) << ")-(" << std::lround(R.X1) << ", "
             << std::lround(R.Y1) << ")";
}

struct TSeen {
  std::string Name;
  TRect Rect;
  bool Round = false;  // a face or a socket: the round inside its rectangle
};

// Two items overlap where one runs into the other by more than a pixel: a face or a socket by its
// round, a text by its box. (A face stands in front of the board: a socket or name under it is hidden.)
bool Overlap(const TSeen& A, const TSeen& B) {
  const auto centre = [](const TRect& R) { return std::array<double, 2>{(R.X0 + R.X1) / 2, (R.Y0 + R.Y1) / 2}; };
  const auto radius = [](const TRect& R) { return (R.X1 - R.X0 + R.Y1 - R.Y0) / 4; };
  if (A.Round && B.Round) {
    const auto a = centre(A.Rect), b = centre(B.Rect);
    return std::hypot(a[0] - b[0], a[1] - b[1]) < radius(A.Rect) + radius(B.Rect) - 1;
  }
  if (A.Round || B.Round) {
    const TSeen& round = A.Round ? A : B;
    const TRect& box = A.Round ? B.Rect : A.Rect;
    const auto c = centre(round.Rect);
    const double dx = std::max({box.X0 - c[0], 0.0, c[0] - box.X1}), dy = std::max({box.Y0 - c[1], 0.0, c[1] - box.Y1});
    return std::hypot(dx, dy) < radius(round.Rect) - 1;
  }
  return std::min(A.Rect.X1, B.Rect.X1) - std::max(A.Rect.X0, B.Rect.X0) > 1 &&
         std::min(A.Rect.Y1, B.Rect.Y1) - std::max(A.Rect.Y0, B.Rect.Y0) > 1;
}

// An item as drawn: its rectangle's outline (a face's or socket's round, a text's box) through the
// transform of the part placed where its needle is, turned back to the cab's frame; nullopt: that
// part is not drawn, or a corner lies behind the eye.
std::optional<TRect> Projected(const std::string& Frame, const sample::TBoardItem& Item, int Width, int Height) {
  const sample::Vec3& p = Item.Placed;
  const auto at = drivers::DrawnTransformAt(Frame, p.X, p.Y, p.Z);
  if (!at) return std::nullopt;
  const auto& c = Item.Corners;
  // The corners' offsets from the place, in the placed part's frame the cab's turns are not in yet
  // (a part is placed first, then turned): the transform after the place takes them as they are.
  std::vector<std::array<double, 3>> outline;
  if (Item.Text) {
    for (const sample::Vec3& k : c) outline.push_back({k.X - p.X, k.Y - p.Y, k.Z - p.Z});
  } else {
    // The round inscribed in the quad.
    const double mid[3] = {(c[0].X + c[2].X) / 2 - p.X, (c[0].Y + c[2].Y) / 2 - p.Y, (c[0].Z + c[2].Z) / 2 - p.Z};
    const double u[3] = {(c[1].X - c[0].X) / 2, (c[1].Y - c[0].Y) / 2, (c[1].Z - c[0].Z) / 2};
    const double v[3] = {(c[3].X - c[0].X) / 2, (c[3].Y - c[0].Y) / 2, (c[3].Z - c[0].Z) / 2};
    for (int k = 0; k < 32; ++k) {
      const double a = k * 3.14159265358979323846 / 16, cu = std::cos(a), sv = std::sin(a);
      outline.push_back({mid[0] + cu * u[0] + sv * v[0], mid[1] + cu * u[1] + sv * v[1], mid[2] + cu * u[2] + sv * v[2]});
    }
  }
  TRect r;
  for (const auto& q : outline) {
    const auto s = drivers::ScreenPoint(*at, q[0], q[1], q[2], Width, Height, ViewAngle);
    if (!s) return std::nullopt;
    r.Add(*s);
  }
  return r;
}

// The recorder's face under T: the rectangle round its round (the face's box, flat at Y 0).
std::optional<TRect> ProjectedFace(const drivers::TDrawnTransform& T, const double (&B)[6], int Width, int Height) {
  TRect r;
  const double cx = (B[0] + B[3]) / 2, cz = (B[2] + B[5]) / 2, rx = (B[3] - B[0]) / 2, rz = (B[5] - B[2]) / 2;
  for (int k = 0; k < 32; ++k) {
    const double a = k * 3.14159265358979323846 / 16;
    const auto s = drivers::ScreenPoint(T, cx + rx * std::cos(a), B[1], cz + rz * std::sin(a), Width, Height, ViewAngle);
    if (!s) return std::nullopt;
    r.Add(*s);
  }
  return r;
}

// A box {X0, Y0, Z0, X1, Y1, Z1} under T as the screen shows it: the hull round its eight corners,
// counter-clockwise.
using TOutline = std::vector<std::array<double, 2>>;
std::optional<TOutline> ProjectedBox(const drivers::TDrawnTransform& T, const double (&B)[6], int Width, int Height) {
  TOutline corners;
  for (int k = 0; k < 8; ++k) {
    const auto s = drivers::ScreenPoint(T, B[k & 1 ? 3 : 0], B[k & 2 ? 4 : 1], B[k & 4 ? 5 : 2], Width, Height, ViewAngle);
    if (!s) return std::nullopt;
    corners.push_back(*s);
  }
  std::sort(corners.begin(), corners.end());
  const auto turn = [](const auto& O, const auto& A, const auto& B) {
    return (A[0] - O[0]) * (B[1] - O[1]) - (A[1] - O[1]) * (B[0] - O[0]);
  };
  TOutline hull(2 * corners.size());
  size_t n = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    while (n >= 2 && turn(hull[n - 2], hull[n - 1], corners[i]) <= 0) --n;
    hull[n++] = corners[i];
  }
  for (size_t i = corners.size() - 1, lower = n + 1; i-- > 0;) {
    while (n >= lower && turn(hull[n - 2], hull[n - 1], corners[i]) <= 0) --n;
    hull[n++] = corners[i];
  }
  hull.resize(n - 1);
  return hull;
}

// Whether the item reaches into the hull by more than a pixel: a point of it a pixel in from its
// edge (its round's, or its box's) inside every edge of the hull.
bool Under(const TSeen& Item, const TOutline& Hull) {
  const TRect& r = Item.Rect;
  const double cx = (r.X0 + r.X1) / 2, cy = (r.Y0 + r.Y1) / 2, rx = (r.X1 - r.X0) / 2 - 1, ry = (r.Y1 - r.Y0) / 2 - 1;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j) {
      const double u = i / 4.0, v = j / 4.0;
      if (Item.Round && u * u + v * v > 1) continue;
      const double x = cx + u * rx, y = cy + v * ry;
      bool inside = true;
      for (size_t k = 0; k < Hull.size() && inside; ++k) {
        const auto& a = Hull[k];
        const auto& b = Hull[(k + 1) % Hull.size()];
        inside = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]) > 0;
      }
      if (inside) return true;
    }
  return false;
}

// What a model's places cannot show at a size, by the item's name, and why.
struct TException {
  std::string Name, Reason;
};

struct TLayoutCase {
  const char* Model;
  int32_t LocomotiveType;
  TLocoSlot Slot;
  std::vector<sample::TBoardItem> (*Items)();
  std::vector<TException> (*Exceptions)(int Width, int Height);
};

void PrintTo(const TLayoutCase& C, std::ostream* Out) { *Out << C.Model; }

std::vector<sample::TBoardItem> Chs4Items() { return sample::Chs4BoardItems(false); }
std::vector<sample::TBoardItem> Chs4kvrItems() { return sample::Chs4BoardItems(true); }

class CabLayout : public TraineeRun, public ::testing::WithParamInterface<TLayoutCase> {
 protected:
  void CheckLayout(int Width, int Height, const std::vector<TException>& Exceptions);
};

// Every size from the one start: the view as the run starts it on a screen of that size.
TEST_P(CabLayout, EveryFaceLampAndNameWholeUncoveredAndApart) {
  const TLayoutCase& m = GetParam();
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  StartOnSample(m.LocomotiveType, m.Slot, 20261217);
  Tick();
  for (const auto& [w, h] : {std::pair{1024, 768}, {1280, 1024}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Cfg.ScreenWidth = w, Cfg.ScreenHeight = h;
    SetStartView(w, h);
    CheckLayout(w, h, m.Exceptions(w, h));
  }
}

void CabLayout::CheckLayout(int Width, int Height, const std::vector<TException>& Exceptions) {
  const std::string& frame = DrawRecordedFrame();
  const auto excepted = [&](const std::string& Name) {
    return std::any_of(Exceptions.begin(), Exceptions.end(), [&](const TException& E) { return E.Name == Name; });
  };
  const TRect screen{0, 0, static_cast<double>(Width), static_cast<double>(Height)};
  const auto onScreen = [&](const TRect& R) { return R.X0 >= 0 && R.Y0 >= 0 && R.X1 <= screen.X1 && R.Y1 <= screen.Y1; };

  std::vector<TSeen> seen;
  for (const sample::TBoardItem& item : GetParam().Items()) {
    const auto r = Projected(frame, item, Width, Height);
    if (!r) {
      ADD_FAILURE() << "\"" << item.Name << "\": not drawn in front of the eye";
      continue;
    }
    seen.push_back({item.Name, *r, !item.Text});
  }
  ASSERT_FALSE(seen.empty());
  const auto recorder = drivers::DrawnSpeedRecorderTransform(frame);
  ASSERT_TRUE(recorder.has_value()) << "no speed recorder drawn";
  const sample::TRecorderBoxes boxes = sample::RecorderBoxes();
  const auto recorderFace = ProjectedFace(*recorder, boxes.Face, Width, Height);
  const auto recorderBody = ProjectedBox(*recorder, boxes.Body, Width, Height);
  ASSERT_TRUE(recorderFace && recorderBody) << "the recorder behind the eye";
  // The cab-signal unit's face, by its picture.
  const auto unitPicture = std::find_if(Pictures.begin(), Pictures.end(), [](const std::string& F) {
    const std::string name = "\\loc\\ls.bmp";
    return F.size() >= name.size() && F.compare(F.size() - name.size(), name.size(), name) == 0;
  });
  ASSERT_NE(unitPicture, Pictures.end());
  const auto unit = drivers::DrawnTransformOfTexture(frame, static_cast<uint32_t>(unitPicture - Pictures.begin() + 1));
  ASSERT_TRUE(unit.has_value()) << "no cab-signal unit drawn";
  const auto& f = sample::LocoSignalFace().Face;
  TRect unitFace;
  for (int k = 0; k < 4; ++k) {
    const auto s = drivers::ScreenPoint(*unit, f[k & 1 ? 3 : 0], f[1], f[k & 2 ? 5 : 2], Width, Height, ViewAngle);
    ASSERT_TRUE(s.has_value()) << "the cab-signal unit behind the eye";
    unitFace.Add(*s);
  }
  seen.push_back({"сигнализатор ЛС", unitFace, false});
  seen.push_back({"скоростемер", *recorderFace, true});

  // What is wrong with each item: off the screen, under the recorder, over another item. An
  // excepted item must still be wrong, or its exception is stale.
  std::vector<std::string> wrong(seen.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const TSeen& a = seen[i];
    std::ostringstream why;
    if (!onScreen(a.Rect)) why << " off the screen " << screen << ";";
    if (a.Name != "скоростемер" && Under(a, *recorderBody)) why << " under the recorder;";
    for (size_t j = 0; j < seen.size(); ++j)
      if (j != i && Overlap(a, seen[j])) why << " over \"" << seen[j].Name << "\" " << seen[j].Rect << ";";
    wrong[i] = why.str();
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    const TSeen& a = seen[i];
    if (excepted(a.Name)) continue;
    std::string shown = wrong[i];
    // An overlap with an excepted item is that item's exception.
    for (size_t j = 0; j < seen.size(); ++j)
      if (excepted(seen[j].Name) && Overlap(a, seen[j])) {
        std::ostringstream with;
        with << " over \"" << seen[j].Name << "\" " << seen[j].Rect << ";";
        if (const size_t at = shown.find(with.str()); at != std::string::npos) shown.erase(at, with.str().size());
      }
    EXPECT_EQ(shown, "") << "\"" << a.Name << "\" " << a.Rect;
  }
  for (const TException& e : Exceptions) {
    bool stillWrong = false;
    for (size_t i = 0; i < seen.size(); ++i) stillWrong = stillWrong || (seen[i].Name == e.Name && !wrong[i].empty());
    EXPECT_TRUE(stillWrong) << "\"" << e.Name << "\" is whole and apart now: its exception (" << e.Reason << ") goes";
  }
}

// What the ChS4's and the ChS4KVR's places cannot show on a 4:3 or 5:4 screen. Their board, with the
// recorder standing nearer in front of its right end, shows whole (by this test's projection) only
// from an eye about 42 cm back, 30 cm left and 20 cm up, turned 3 degrees right and 10 less down:
// there the dial numbers are 4.0 px high at 1024x768 and 5.3 px at 1280x1024 (7.1 px at 1920x1080
// and 5.0 px at 1024x768 from the seat), the board lies along the screen's bottom edge and parts of
// the desk nearer the eye stand in front of the ПС, ГР and УР dials and of the recorder's face. Every
// eye that keeps the numbers at the seat's size and the recorder on the screen leaves some of the
// meters and lamps below past the left edge and ТМ under the recorder (a search of the eye across,
// back and up by 2.5 cm and of the view's turn and pitch by the degree). So the seat's eye stays: Left and Right
// move the eye to the rest. On a wide screen all shows.
const std::string Left = "left of the screen: the board is wider than the view (Left shows it)";

std::vector<TException> Chs4Family(int Width, int Height, bool Kvr) {
  if (Width * 2 > Height * 3) return {};
  const bool fiveFour = Width * 4 < Height * 5 + 1;  // narrower still
  std::vector<TException> e = {
      {"скоростемер", std::string(fiveFour ? "its marks above 140 km/h" : "its right edge (the 220 mark)") +
                          " past the screen's right edge: an eye further left puts more of it past, one further right "
                          "hides more of ТМ"},
      {"ТМ, кгс/см²", "its right part under the recorder's body, which stands nearer: clear of it only from the eyes "
                      "that put the recorder past the edge or the numbers below the seat's size"},
      {"управл., В", Left},
      {"АБ, В", Left},
      {"АБ, А", Left},
      {"лампа песок", Left},
      {"песок", Left},
      {"лампа вспом.", Left},
      {"вспом.", Left},
      {"лампа ББ", Left},
      {"ББ", Left},
      {"лампа БУХ", Left},
      {"БУХ", Left}};
  if (Kvr) e.push_back({"нагрузка, А", Left}), e.push_back({"сеть, кВ", Left});
  if (fiveFour) {
    e.push_back({"лампа земля", Left}), e.push_back({"земля", Left});
    if (!Kvr) e.push_back({"нагрузка, А", Left});
  }
  return e;
}
std::vector<TException> Chs4Exceptions(int Width, int Height) { return Chs4Family(Width, Height, false); }
std::vector<TException> Chs4kvrExceptions(int Width, int Height) { return Chs4Family(Width, Height, true); }

// The ChS8's: its lamp row's right end stands behind its ТМ gauge, which the cab places nearer, from
// every eye near the seat; on a wide screen the spare meters at the board's left end (they show
// nothing) are past the edge, at the eye that shows the recorder whole. On a 4:3 or 5:4 screen its
// board and recorder are wider than the view, as the ChS4's: the eyes that show the rest whole
// stand about 70 cm back, 30 cm left and 20 cm up, where the dial numbers are 2.3 px high at
// 1024x768 (3.5 px from the seat, 5.0 px at 1920x1080), so the seat's eye stays.
std::vector<TException> Chs8Exceptions(int Width, int Height) {
  const std::string behind = "behind the ТМ gauge, which stands nearer at the cab's place";
  std::vector<TException> e = {{"лампа насос", behind},
                               {"насос", behind},
                               {"вент.", behind},
                               {"резерв", "a spare meter that shows nothing, at the board's left end, past the edge"}};
  if (Width * 2 > Height * 3) return e;
  const bool fiveFour = Width * 4 < Height * 5 + 1;
  for (const char* name : {"АБ, А", "нагрузка, А", "АБ, В", "лампа зем. в", "зем. в"}) e.push_back({name, Left});
  if (fiveFour)
    for (const char* name : {"сеть, кВ", "лампа 380 В", "380 В"}) e.push_back({name, Left});
  e.push_back({"скоростемер", std::string(fiveFour ? "its marks above 100 km/h" : "its marks above 120 km/h") +
                                  " past the screen's right edge: the board and recorder are wider than the view"});
  return e;
}

std::vector<TException> None(int, int) { return {}; }

INSTANTIATE_TEST_SUITE_P(ModelsAndSizes, CabLayout, ::testing::Values(TLayoutCase{"Chs4", 523, slChs4, Chs4Items, Chs4Exceptions},
                                           TLayoutCase{"Chs4kvr", 524, slChs4kvr, Chs4kvrItems, Chs4kvrExceptions},
                                           TLayoutCase{"Chs8", 812, slChs8, sample::Chs8BoardItems, Chs8Exceptions},
                                           TLayoutCase{"Vl82", 882, slVl82, sample::Vl82BoardItems, None},
                                           TLayoutCase{"Vl80t", 880, slVl80t, sample::Vl80tBoardItems, None},
                                           TLayoutCase{"M62", 1462, slM62, sample::M62BoardItems, None}), [](const auto& Info) {
  return std::string(Info.param.Model);
});

#endif

}  // namespace
}  // namespace run_test
