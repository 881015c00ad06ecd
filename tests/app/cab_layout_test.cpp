// What the trainee reads in the cab's default view is all there at every screen size the settings
// allow: each model on the sample world, one frame drawn at the view the run starts with on a
// 1024x768, a 1280x1024 and a 1920x1080 screen; each dial's face, lamp and lamp name the sample
// prints on the cab's board (where the cab draws it: projected through the frame's own transforms,
// found at the part the cab places there), the speed recorder's face and the cab-signal unit's face
// lie wholly on the screen, nothing lies under the recorder's body, and no two of them overlap.
// The brake valves' handles, the desk lamps and toggle levers, the main switches' dials (each as its
// model's drawn faces)
// and the toggles' key plates count too: a handle, as the recorder's drive shafts, hides what
// stands behind it. Every name printed on the board is at least as tall on the screen as the
// largest dial numbers. The cab's own top line (the handles' positions) stays whole on the screen
// and uncovered with the F1 band, the F9 lines or both shown, and the vigilance alarm's line stays
// at the top over them.
// What a model's places cannot show at a size stays an exception in its row, with the reason; an
// exception that no longer fails fails the test.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/drivers/drawn_cab.h"
#include "tools/sample/cab_boards.h"
#include "tools/sample/chs4.h"
#include "tools/sample/chs8.h"
#include "tools/sample/instruments.h"
#include "tools/sample/m62.h"
#include "tools/sample/media.h"
#include "tools/sample/pages.h"
#include "tools/sample/vl80t_cab.h"
#include "tools/sample/vl82.h"
#include "core/brake_valves.h"
#include "core/loco_hooks.h"
#include "core/view_state.h"
#include "locos/chs4/chs4_load.h"
#include "locos/chs8/chs8_cab.h"
#include "locos/vl80t/vl80t_cab.h"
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

using TOutline = std::vector<std::array<double, 2>>;

struct TSeen {
  std::string Name;
  TRect Rect;
  bool Round = false;  // a face or a socket: the round inside its rectangle
  bool Text = false;
  // A part standing out of the board (a handle, a lamp, a lever): its model's faces as the screen
  // shows them, and its depth before the eye; a handle hides what lies further under it.
  std::vector<TOutline> Faces;
  double Depth = 0;
  bool Hides = false, Covering = false;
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

// The hull round Points, counter-clockwise on the screen.
TOutline Hull(TOutline Points) {
  std::sort(Points.begin(), Points.end());
  const auto turn = [](const auto& O, const auto& A, const auto& B) {
    return (A[0] - O[0]) * (B[1] - O[1]) - (A[1] - O[1]) * (B[0] - O[0]);
  };
  TOutline hull(2 * Points.size());
  size_t n = 0;
  for (size_t i = 0; i < Points.size(); ++i) {
    while (n >= 2 && turn(hull[n - 2], hull[n - 1], Points[i]) <= 0) --n;
    hull[n++] = Points[i];
  }
  for (size_t i = Points.size() - 1, lower = n + 1; i-- > 0;) {
    while (n >= lower && turn(hull[n - 2], hull[n - 1], Points[i]) <= 0) --n;
    hull[n++] = Points[i];
  }
  hull.resize(n - 1);
  return hull;
}

// A box {X0, Y0, Z0, X1, Y1, Z1} under T as the screen shows it: the hull round its eight corners.
std::optional<TOutline> ProjectedBox(const drivers::TDrawnTransform& T, const double (&B)[6], int Width, int Height) {
  TOutline corners;
  for (int k = 0; k < 8; ++k) {
    const auto s = drivers::ScreenPoint(T, B[k & 1 ? 3 : 0], B[k & 2 ? 4 : 1], B[k & 4 ? 5 : 2], Width, Height, ViewAngle);
    if (!s) return std::nullopt;
    corners.push_back(*s);
  }
  return Hull(corners);
}

// The vertices of frame Frame of a model file the sample wrote (its "v" lines after the Frame-th
// "o" line; the first frame where it has fewer).
std::vector<std::array<double, 3>> ModelVertices(const std::filesystem::path& File, int32_t Frame) {
  std::ifstream in(File);
  std::vector<std::vector<std::array<double, 3>>> frames;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("o ", 0) == 0) frames.emplace_back();
    if (line.rfind("v ", 0) != 0 || frames.empty()) continue;
    std::array<double, 3> v{};
    std::istringstream(line.substr(2)) >> v[0] >> v[1] >> v[2];
    frames.back().push_back(v);
  }
  if (frames.empty()) return {};
  return frames[Frame >= 0 && static_cast<size_t>(Frame) < frames.size() ? static_cast<size_t>(Frame) : 0];
}

// A drawn part as the screen shows it: every face (four vertices, as the sample writes its quads)
// of its model's frame under its transform; nullopt: a vertex at or behind the eye.
std::optional<TSeen> ProjectedPart(const std::string& Name, const drivers::TDrawnModel& Drawn,
                                   const std::vector<std::array<double, 3>>& Vertices, int Width, int Height) {
  TSeen seen{Name, {}, false, false, {}, 0, false};
  TOutline face;
  for (const auto& v : Vertices) {
    const auto s = drivers::ScreenPoint(Drawn.Transform, v[0], v[1], v[2], Width, Height, ViewAngle);
    if (!s) return std::nullopt;
    face.push_back(*s);
    if (face.size() == 4) seen.Faces.push_back(Hull(face)), face.clear();
    seen.Rect.Add(*s);
    const auto& t = Drawn.Transform;
    seen.Depth -= (t.Rotation[2][0] * v[0] + t.Rotation[2][1] * v[1] + t.Rotation[2][2] * v[2] + t.Offset[2]) / Vertices.size();
  }
  if (seen.Faces.empty()) return std::nullopt;
  return seen;
}

bool InsideHull(const TOutline& Hull, double X, double Y) {
  for (size_t k = 0; k < Hull.size(); ++k) {
    const auto& a = Hull[k];
    const auto& b = Hull[(k + 1) % Hull.size()];
    if ((b[0] - a[0]) * (Y - a[1]) - (b[1] - a[1]) * (X - a[0]) <= 0) return false;
  }
  return !Hull.empty();
}

bool InsideAny(const std::vector<TOutline>& Outlines, double X, double Y) {
  return std::any_of(Outlines.begin(), Outlines.end(), [&](const TOutline& O) { return InsideHull(O, X, Y); });
}

// Whether the item reaches into the cover by more than a pixel: a point of it a pixel in from its
// edge (its round's, its box's, or within a part's own faces) inside one of the cover's outlines.
bool Under(const TSeen& Item, const std::vector<TOutline>& Cover) {
  const TRect& r = Item.Rect;
  const double cx = (r.X0 + r.X1) / 2, cy = (r.Y0 + r.Y1) / 2, rx = (r.X1 - r.X0) / 2 - 1, ry = (r.Y1 - r.Y0) / 2 - 1;
  for (int i = -8; i <= 8; ++i)
    for (int j = -8; j <= 8; ++j) {
      const double u = i / 8.0, v = j / 8.0;
      if (Item.Round && u * u + v * v > 1) continue;
      const double x = cx + u * rx, y = cy + v * ry;
      if (!Item.Faces.empty() && !InsideAny(Item.Faces, x, y)) continue;
      if (InsideAny(Cover, x, y)) return true;
    }
  return false;
}

// What a model's places cannot show at a size, by the item's name, and why.
struct TException {
  std::string Name, Reason;
};

// A part the cab draws by its model (the file's name ends so) that the trainee must see, named for
// the failures (numbered in drawing order where the cab draws it more than once); a handle hides
// what stands behind it; a part only Covering (the recorder's drive shafts) needs not be seen.
struct TPartKind {
  std::string File, Name;
  bool Hides = false, Covering = false;
};

struct TLayoutCase {
  const char* Model;
  int32_t LocomotiveType;
  TLocoSlot Slot;
  std::vector<TException> (*Exceptions)(int Width, int Height);
  std::vector<TPartKind> (*Parts)();
  bool TopLine = false;  // the cab writes its handles' positions at the top of the view
};

void PrintTo(const TLayoutCase& C, std::ostream* Out) { *Out << C.Model; }

// The brake valves' handles, on every cab, and the speed recorder's drive shafts below it.
std::vector<TPartKind> Handles() {
  return {{"\\_395ruk.dmd", "ручка крана № 395", true},
          {"\\_254ruk.dmd", "ручка крана № 254", true},
          {"\\skor_privod1.dmd", "привод скоростемера", true, true},
          {"\\skor_privod2.dmd", "вал привода скоростемера", true, true}};
}
// The main switch's dial on the ChS4's and the ChS4KVR's desk, the two on the ChS8's, besides.
std::vector<TPartKind> Chs4Parts() {
  std::vector<TPartKind> p = Handles();
  p.push_back({"\\Cab_chs_limb_gv.dmd", "указатель ГВ"});
  return p;
}
std::vector<TPartKind> Chs8Parts() {
  std::vector<TPartKind> p = Handles();
  p.push_back({"\\limb_gv.dmd", "указатель ГВ"});
  return p;
}
// The VL82's and VL80t's desk lamps and toggle levers besides.
std::vector<TPartKind> Vl82Parts() {
  std::vector<TPartKind> p = Handles();
  p.push_back({"\\lamp.dmd", "лампа пульта"}), p.push_back({"\\tumbler.dmd", "тумблер"}), p.push_back({"\\tumbler2.dmd", "тумблер"});
  return p;
}
std::vector<TPartKind> M62Parts() {
  std::vector<TPartKind> p = Handles();
  p.push_back({"\\pss.dmd", "лампа пульта"}), p.push_back({"\\tumb.dmd", "тумблер"});
  return p;
}
std::vector<TPartKind> Vl80tParts() {
  std::vector<TPartKind> p = Handles();
  p.push_back({Vl80tCabModelFiles[Vl80tLampModel - 1], "лампа пульта"});
  p.push_back({Vl80tCabModelFiles[Vl80tToggleModel - 1], "тумблер"});
  return p;
}

// A text written on the screen: its box (the line's height under its top) and whether the cab
// drew it (in its draw hook) or what is drawn over the cab view afterwards.
struct TScreenBox {
  std::string Text;
  TRect Box;
  bool Cab = false;
};
std::vector<TScreenBox> ScreenBoxes;
bool InCabHook = false;
void (*CabHook)(int32_t, int32_t) = nullptr;

// A run whose every model has its own handle, so that a drawn part is known by the file it came from.
class ModelsByFile : public TraineeRun {
 protected:
  void SetUp() override {
    TraineeRun::SetUp();
    ModelFiles.clear();
    LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t {
      ModelFiles.emplace_back(File);
      return static_cast<uint32_t>(ModelFiles.size());
    };
  }
  static inline std::vector<std::string> ModelFiles;
};

class CabLayout : public ModelsByFile, public ::testing::WithParamInterface<TLayoutCase> {
 protected:
  void CheckLayout(int Width, int Height, const std::vector<TException>& Exceptions);
  void CheckTopLine(int Width, int Height);
};

// Every size from the one start: the view as the run starts it on a screen of that size.
TEST_P(CabLayout, EveryFaceLampAndNameWholeUncoveredAndApart) {
  const TLayoutCase& m = GetParam();
  ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  StartOnSample(m.LocomotiveType, m.Slot, 20261217);
  // Two seconds: the brake valves' handles come to the positions they start in.
  for (int k = 0; k < 2 * TicksPerSecond; ++k) Tick();
  for (const auto& [w, h] : {std::pair{1024, 768}, {1280, 1024}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Cfg.ScreenWidth = w, Cfg.ScreenHeight = h;
    SetStartView(w, h);
    CheckLayout(w, h, m.Exceptions(w, h));
    CheckTopLine(w, h);
  }
}

// The cab's own texts (the handles' positions at the top) with the F1 band, the F9 lines or both
// shown: each whole on the screen, and nothing drawn over the cab view afterwards (the band, its
// lines, the vigilance alarm's line) on it. The alarm's line stays at the top of the screen, where
// it is without them, over the band and the lines. Their boxes at the engine's size of a text (16 pixels an em at scale 1), measured
// in the sample world's font.
void CabLayout::CheckTopLine(int Width, int Height) {
  const TLayoutCase& m = GetParam();
  CabHook = LocoModels[m.Slot].Hooks.DrawCab;
  ASSERT_NE(CabHook, nullptr);
  LocoModels[m.Slot].Hooks.DrawCab = [](int32_t Yaw, int32_t Pitch) {
    InCabHook = true;
    CabHook(Yaw, Pitch);
    InCabHook = false;
  };
  const auto drawText = DrawText2D;
  const auto drawRectangle = DrawRectangle2D;
  DrawText2D = [](uint32_t, double X, double Y, const char* Text, uint32_t, int32_t, double Scale) {
    const sample::Canvas measure(1, 1, sample::Rgba{0, 0, 0, 255});
    const double em = 16 * Scale;
    ScreenBoxes.push_back({Text, {X, Y, X + measure.TextWidth(Text, em), Y + 1.2 * em}, InCabHook});
  };
  DrawRectangle2D = [](double X, double Y, double W, double H, uint32_t, int32_t, int32_t) {
    ScreenBoxes.push_back({"", {X, Y, X + W, Y + H}, InCabHook});
  };
  // The vigilance alarm's line where it is without F1 or F9: the trainee looks there for it.
  std::optional<TRect> alarmAlone;
  for (const auto& [f1, f9, keys] : {std::tuple{0, 0, "neither"}, {1, 0, "F1"}, {0, 1, "F9"}, {1, 1, "F1 and F9"}}) {
    ScreenBoxes.clear();
    View.DebugMode = f1, View.InfoMode = f9;
    Safety.VigilanceAlarm = 1;
    DrawRecordedFrame();
    Safety.VigilanceAlarm = 0;
    View.DebugMode = 0, View.InfoMode = 0;

    // The alarm's line: near the top, in the same place whatever band is shown, and nothing drawn
    // after it runs into it.
    const auto alarm = std::find_if(ScreenBoxes.begin(), ScreenBoxes.end(), [](const TScreenBox& T) {
      return T.Text.find("Проверка бдительности") != std::string::npos;
    });
    ASSERT_NE(alarm, ScreenBoxes.end()) << "no alarm line with " << keys;
    EXPECT_LT(alarm->Box.Y1, 0.1 * Height) << "the alarm line " << alarm->Box << " with " << keys;
    if (!alarmAlone) alarmAlone = alarm->Box;
    EXPECT_EQ(alarm->Box.X0, alarmAlone->X0) << keys;
    EXPECT_EQ(alarm->Box.Y0, alarmAlone->Y0) << keys;
    for (auto o = alarm + 1; o != ScreenBoxes.end(); ++o)
      EXPECT_FALSE(std::min(alarm->Box.X1, o->Box.X1) - std::max(alarm->Box.X0, o->Box.X0) > 0 &&
                   std::min(alarm->Box.Y1, o->Box.Y1) - std::max(alarm->Box.Y0, o->Box.Y0) > 0)
          << "the alarm line " << alarm->Box << " under \"" << o->Text << "\" " << o->Box << " with " << keys;
    if (f1 == 0 && f9 == 0) continue;  // the cab's own texts are checked with a band or lines

    const bool written = std::any_of(ScreenBoxes.begin(), ScreenBoxes.end(), [](const TScreenBox& T) { return T.Cab && !T.Text.empty(); });
    EXPECT_EQ(written, m.TopLine) << "the cab's own texts drawn with " << keys;
    for (size_t i = 0; i < ScreenBoxes.size(); ++i) {
      const TScreenBox& t = ScreenBoxes[i];
      if (!t.Cab || t.Text.empty()) continue;
      std::ostringstream why;
      if (t.Box.X0 < 0 || t.Box.Y0 < 0 || t.Box.X1 > Width || t.Box.Y1 > Height) why << " off the screen;";
      for (size_t j = i + 1; j < ScreenBoxes.size(); ++j) {
        const TScreenBox& o = ScreenBoxes[j];
        if (o.Cab) continue;
        if (std::min(t.Box.X1, o.Box.X1) - std::max(t.Box.X0, o.Box.X0) > 0 && std::min(t.Box.Y1, o.Box.Y1) - std::max(t.Box.Y0, o.Box.Y0) > 0)
          why << " under " << (o.Text.empty() ? std::string("a band") : "\"" + o.Text + "\"") << " " << o.Box << ";";
      }
      EXPECT_EQ(why.str(), "") << "the cab's text \"" << t.Text << "\" " << t.Box << " with " << keys;
    }
  }
  DrawText2D = drawText, DrawRectangle2D = drawRectangle;
  LocoModels[m.Slot].Hooks.DrawCab = CabHook;
}

// The eye's depth of the point (X, Y, Z) under T.
double DepthOf(const drivers::TDrawnTransform& T, double X, double Y, double Z) {
  return -(T.Rotation[2][0] * X + T.Rotation[2][1] * Y + T.Rotation[2][2] * Z + T.Offset[2]);
}

constexpr double Far = 1e9;  // the board's depth: behind every part that stands out of it

void CabLayout::CheckLayout(int Width, int Height, const std::vector<TException>& Exceptions) {
  const std::string& frame = DrawRecordedFrame();
  const auto excepted = [&](const std::string& Name) {
    return std::any_of(Exceptions.begin(), Exceptions.end(), [&](const TException& E) { return E.Name == Name; });
  };
  const TRect screen{0, 0, static_cast<double>(Width), static_cast<double>(Height)};
  const auto onScreen = [&](const TRect& R) { return R.X0 >= 0 && R.Y0 >= 0 && R.X1 <= screen.X1 && R.Y1 <= screen.Y1; };

  std::vector<TSeen> seen;
  // The cap height of each dial's numbers on the screen, pixels: the face's numbers as DialLayout
  // sets them on its picture, scaled to the face as drawn.
  std::vector<std::pair<std::string, double>> numberCaps;
  for (const sample::TBoardItem& item : sample::CabBoardItems(GetParam().LocomotiveType)) {
    const auto r = Projected(frame, item, Width, Height);
    if (!r) {
      ADD_FAILURE() << "\"" << item.Name << "\": not drawn in front of the eye";
      continue;
    }
    seen.push_back({item.Name, *r, !item.Text, item.Text, {}, Far, false});
    if (!item.Text && !item.Scale.Name.empty()) {
      constexpr int Side = 256;
      const sample::TDialLayout layout = sample::DialLayout(item.Scale, Side, item.FaceReach);
      double size = 1e9;
      for (const sample::TDialText& n : layout.Numbers) size = std::min(size, n.Size);
      if (!layout.Numbers.empty()) numberCaps.push_back({item.Name, 0.75 * size / Side * (r->Y1 - r->Y0)});
    }
  }
  ASSERT_FALSE(seen.empty());
  const auto recorder = drivers::DrawnSpeedRecorderTransform(frame);
  ASSERT_TRUE(recorder.has_value()) << "no speed recorder drawn";
  const sample::TRecorderBoxes boxes = sample::RecorderBoxes();
  const auto recorderFace = ProjectedFace(*recorder, boxes.Face, Width, Height);
  const auto recorderBody = ProjectedBox(*recorder, boxes.Body, Width, Height);
  ASSERT_TRUE(recorderFace && recorderBody) << "the recorder behind the eye";
  const double recorderDepth = DepthOf(*recorder, (boxes.Body[0] + boxes.Body[3]) / 2, boxes.Body[1], (boxes.Body[2] + boxes.Body[5]) / 2);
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
  seen.push_back({"сигнализатор ЛС", unitFace, false, false, {}, DepthOf(*unit, (f[0] + f[3]) / 2, f[1], (f[2] + f[5]) / 2), false});
  seen.push_back({"скоростемер", *recorderFace, true, false, {}, recorderDepth, false});

  // The parts, by the model each is drawn with: its drawn frame's outline.
  const std::vector<TPartKind> kinds = GetParam().Parts();
  std::map<std::string, int> drawn;  // how many of each name so far
  for (const drivers::TDrawnModel& d : drivers::DrawnModels(frame)) {
    if (d.Model < 1 || d.Model > ModelFiles.size()) continue;
    const std::string& file = ModelFiles[d.Model - 1];
    for (const TPartKind& kind : kinds) {
      const std::string& end = kind.File;
      if (file.size() < end.size() || file.compare(file.size() - end.size(), end.size(), end) != 0) continue;
      const int n = ++drawn[kind.Name];
      const std::string name = kind.Hides ? kind.Name : kind.Name + " " + std::to_string(n);
      const auto part = ProjectedPart(name, d, ModelVertices(sample::DataFile(Root, file), d.Frame), Width, Height);
      if (!part) {
        ADD_FAILURE() << "\"" << name << "\": not drawn in front of the eye";
        continue;
      }
      seen.push_back(*part);
      seen.back().Hides = kind.Hides, seen.back().Covering = kind.Covering;
    }
  }
  for (const TPartKind& kind : kinds) EXPECT_GT(drawn[kind.Name], 0) << "no \"" << kind.Name << "\" drawn";
  // The names are held to the largest dial numbers the view shows, as the board prints them (never
  // smaller than the largest face's numbers).
  double number = 0;
  std::string numberDial;
  for (const auto& [name, cap] : numberCaps)
    if (!excepted(name) && cap > number) number = cap, numberDial = name;

  // Whether B stands in front of A and hides part of it: a handle nearer than A over it, or two
  // things over each other (faces, sockets, names on the board, both wrong), the further one of a
  // part and what it stands in front of.
  const auto hidden = [](const TSeen& A, const TSeen& B) {
    if (B.Hides) return B.Depth < A.Depth && Under(A, B.Faces);
    if (A.Hides) return false;  // a handle in front is not hidden by what it covers
    return B.Depth <= A.Depth && Overlap(A, B);
  };
  // What is wrong with each item: off the screen, under the recorder, over another item, its letters
  // lower than the dial numbers. An excepted item must still be wrong, or its exception is stale.
  std::vector<std::string> wrong(seen.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const TSeen& a = seen[i];
    if (a.Covering) continue;
    std::ostringstream why;
    if (!onScreen(a.Rect)) why << " off the screen " << screen << ";";
    if (a.Name != "скоростемер" && a.Depth > recorderDepth && Under(a, {*recorderBody})) why << " under the recorder;";
    for (size_t j = 0; j < seen.size(); ++j)
      if (j != i && hidden(a, seen[j])) why << " over \"" << seen[j].Name << "\" " << seen[j].Rect << ";";
    if (a.Text && a.Rect.Y1 - a.Rect.Y0 < number - 0.25)
      why << " letters " << std::lround((a.Rect.Y1 - a.Rect.Y0) * 10) / 10.0 << " px high, the numbers of \"" << numberDial << "\" "
          << std::lround(number * 10) / 10.0 << " px;";
    wrong[i] = why.str();
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    const TSeen& a = seen[i];
    if (excepted(a.Name) || a.Covering) continue;
    std::string shown = wrong[i];
    // An overlap with an excepted item is that item's exception.
    for (size_t j = 0; j < seen.size(); ++j)
      if (excepted(seen[j].Name) && !seen[j].Hides && hidden(a, seen[j])) {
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
// The brake valves' handles where the cab places them: low by the driver's right hand, half a
// metre from the eye, the handles themselves about 30 cm long on the screen's scale of the desk.
// Low and right of the screen, past its edge: at the seat's eye the valves' handles reach past the
// bottom right corner (the knob and the end of the bar); an eye that takes them in whole looks down
// at the driver's knees and loses the line ahead.
const std::string ValveBelow = "past the screen's bottom right: the valve stands by the driver's right hand";
// On the VL82's and VL80t's desk the No. 254's handle stands behind the recorder and the No. 395's
// beside it at nearly the same depth (0.92 to 0.95 m from the eye): a move of the eye by 20 cm
// shifts one against the other by about 3 pixels, so no eye takes them apart.
const std::string ValvesTogether = "behind the recorder or the other valve's handle, at nearly the same depth: no eye parts them";

std::vector<TException> Chs4Handles(int, int) { return {{"ручка крана № 395", ValveBelow}, {"ручка крана № 254", ValveBelow}}; }

std::vector<TException> Chs4Exceptions(int Width, int Height) {
  std::vector<TException> e = Chs4Family(Width, Height, false);
  for (TException& h : Chs4Handles(Width, Height)) e.push_back(std::move(h));
  return e;
}
std::vector<TException> Chs4kvrExceptions(int Width, int Height) {
  std::vector<TException> e = Chs4Family(Width, Height, true);
  for (TException& h : Chs4Handles(Width, Height)) e.push_back(std::move(h));
  return e;
}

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

// The ChS8's valves as the ChS4's; at the seat's eye the No. 395's handle stands in front of the
// brake pipe's gauge on a 4:3 or 5:4 screen, of the brake cylinder's on a wide one. The wide eye
// half a centimetre to the right clears ТЦ but puts the "вент." lamp behind ТМ, and 5 cm to the
// right cuts the recorder; the eye's height is the one the 4:3 and 5:4 screens share.
std::vector<TException> Chs8WithHandles(int Width, int Height) {
  std::vector<TException> e = Chs8Exceptions(Width, Height);
  const std::string before = "its lower part behind the No. 395's handle, which stands nearer at the seat's eye";
  e.push_back({"ручка крана № 395", ValveBelow}), e.push_back({"ручка крана № 254", ValveBelow});
  e.push_back({Width * 2 > Height * 3 ? "ТЦ, кгс/см²" : "ТМ, кгс/см²", before});
  // The recorder's drive shaft hangs from it down past the desk, nearer than these two gauges: at
  // the seat's eye it crosses the right edge of both.
  const std::string shaft = "its right edge behind the recorder's drive shaft, which hangs nearer at the recorder's place";
  e.push_back({"УР, кгс/см²", shaft}), e.push_back({"привод, кгс/см²", shaft});
  return e;
}

std::vector<TException> Vl82Exceptions(int Width, int Height) {
  (void)Width, (void)Height;
  return {{"ручка крана № 254", ValvesTogether}, {"ручка крана № 395", ValveBelow}};
}

// The VL80t's cab-signal unit stands 14 cm nearer than the lamp grid, in front of its first two
// rows: the eye would have to move some 40 cm to take them apart.
std::vector<TException> Vl80tExceptions(int Width, int Height) {
  std::vector<TException> e = {{"ручка крана № 254", ValvesTogether}};
  if (Width * 2 <= Height * 3) e.push_back({"ручка крана № 395", ValveBelow});
  for (int k = 1; k <= 6; ++k)
    e.push_back({"лампа пульта " + std::to_string(k), "behind the cab-signal unit, which stands 14 cm nearer at its place"});
  return e;
}

// The M62's cab-signal unit stands at the view's left edge and the No. 254's handle at its right:
// on a 5:4 screen they lie further apart than the view is wide; a 4:3 screen shares the eye.
std::vector<TException> M62Exceptions(int Width, int Height) {
  if (Width * 2 > Height * 3) return {};
  return {{"ручка крана № 254", "its knob past the right edge: the handle and the cab-signal unit are further apart than the view"}};
}

// The main switches' dials read open or closed from the seat at the view the run starts with: each
// dial as the cab places it, drawn in the shape it has for the open switch (the ChS4's and ChS4KVR's
// frame 1, the ChS8's turned to 0) and for the closed one (frame 2, turned to its on mark): open, a
// bar lying across, wider than tall on the screen; closed, at least twice as tall as that.
class MainSwitchDials : public ModelsByFile {};

TEST_F(MainSwitchDials, OpenAndClosedReadApartFromTheSeat) {
  struct TDialCase {
    int32_t LocomotiveType;
    TLocoSlot Slot;
    std::vector<sample::Vec3> Places;
    int32_t OpenFrame, ClosedFrame;
    double ClosedTurn;  // about the dial's upright, degrees
  };
  const TDialCase cases[] = {
      {523, slChs4, {{Chs4MainSwitchDialX, Chs4MainSwitchDialY, Chs4MainSwitchDialZ}}, 1, 2, 0},
      {524, slChs4kvr, {{Chs4MainSwitchDialX, Chs4MainSwitchDialY, Chs4MainSwitchDialZ}}, 1, 2, 0},
      {812, slChs8, {{chs8_cab::MainSwitchDialX, chs8_cab::MainSwitchDialYs[0], chs8_cab::MainSwitchDialZ},
                     {chs8_cab::MainSwitchDialX, chs8_cab::MainSwitchDialYs[1], chs8_cab::MainSwitchDialZ}}, 1, 1,
       chs8_cab::MainSwitchDialOn},
  };
  for (const TDialCase& c : cases) {
    SCOPED_TRACE(c.LocomotiveType);
    StartOnSample(c.LocomotiveType, c.Slot, 20261217);
    Wait(2 * TicksPerSecond);
    const auto file = std::find_if(ModelFiles.begin(), ModelFiles.end(), [](const std::string& F) {
      return F.size() >= 11 && F.compare(F.size() - 11, 11, "limb_gv.dmd") == 0;
    });
    ASSERT_NE(file, ModelFiles.end());
    for (const auto& [w, h] : {std::pair{1024, 768}, {1920, 1080}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      Cfg.ScreenWidth = w, Cfg.ScreenHeight = h;
      SetStartView(w, h);
      const std::string& frame = DrawRecordedFrame();
      for (const sample::Vec3& p : c.Places) {
        const auto at = drivers::DrawnTransformAt(frame, p.X, p.Y, p.Z);
        ASSERT_TRUE(at.has_value()) << "no dial placed at " << p.Y;
        // The frame's vertices turned about the dial's upright, then on the screen.
        const auto shown = [&](int32_t Frame, double Turn) {
          const double a = Turn * 3.14159265358979323846 / 180, co = std::cos(a), si = std::sin(a);
          TRect r;
          for (const auto& v : ModelVertices(sample::DataFile(Root, *file), Frame)) {
            const auto s = drivers::ScreenPoint(*at, co * v[0] - si * v[1], si * v[0] + co * v[1], v[2], w, h, ViewAngle);
            if (s) r.Add(*s);
          }
          return r;
        };
        const TRect open = shown(c.OpenFrame, 0), closed = shown(c.ClosedFrame, c.ClosedTurn);
        EXPECT_GT(open.X1 - open.X0, open.Y1 - open.Y0) << "open " << open;
        EXPECT_GE(closed.Y1 - closed.Y0, 2 * (open.Y1 - open.Y0)) << "open " << open << ", closed " << closed;
      }
    }
    FreeProc();
  }
}

INSTANTIATE_TEST_SUITE_P(ModelsAndSizes, CabLayout, ::testing::Values(TLayoutCase{"Chs4", 523, slChs4, Chs4Exceptions, Chs4Parts},
                                           TLayoutCase{"Chs4kvr", 524, slChs4kvr, Chs4kvrExceptions, Chs4Parts},
                                           TLayoutCase{"Chs8", 812, slChs8, Chs8WithHandles, Chs8Parts},
                                           TLayoutCase{"Vl82", 882, slVl82, Vl82Exceptions, Vl82Parts, true},
                                           TLayoutCase{"Vl80t", 880, slVl80t, Vl80tExceptions, Vl80tParts, true},
                                           TLayoutCase{"M62", 1462, slM62, M62Exceptions, M62Parts, true}), [](const auto& Info) {
  return std::string(Info.param.Model);
});

#endif

}  // namespace
}  // namespace run_test
