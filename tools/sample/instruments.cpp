#include "tools/sample/instruments.h"

#include <cmath>
#include <numbers>

#include "tools/sample/media.h"
#include "world/exterior_parts.h"

namespace sample {
namespace {

namespace fs = std::filesystem;
constexpr double Pi = std::numbers::pi;

const Rgba White{255, 255, 255, 255}, Black{0, 0, 0, 255}, Red{220, 30, 30, 255}, Yellow{250, 210, 30, 255},
    Green{40, 190, 70, 255}, Blue{40, 60, 200, 255}, Grey{110, 110, 115, 255}, DarkGrey{55, 55, 60, 255},
    Brass{200, 160, 60, 255}, Orange{240, 120, 30, 255};

// A path as the data names it ("Data\loc\ls.dmd") under the world.
fs::path Under(const fs::path& Root, std::string Path) {
  for (char& c : Path)
    if (c == '\\') c = '/';
  return Root / Path;
}

// Pictures keep a strip of solid patches along their bottom eighth; the face is the rest. A model
// part takes patch k of N by its texture coordinates (v runs from the bottom of the picture up).
constexpr double FaceV = 0.125;

struct TPatch {
  double U0, U1, V0, V1;
};

TPatch Patch(int K, int N) { return {(K + 0.25) / N, (K + 0.75) / N, 0.03, 0.09}; }

void DrawPatches(Canvas& C, const std::vector<Rgba>& Colours) {
  const int n = static_cast<int>(Colours.size()), top = C.Height() - C.Height() / 8;
  for (int k = 0; k < n; ++k)
    C.FillRect(C.Width() * k / n, top, C.Width() / n + 1, C.Height() - top, Colours[static_cast<size_t>(k)]);
}

void PatchBox(Model& M, Vec3 Centre, Vec3 Size, const TPatch& P) { M.Box(Centre, Size, P.U0, P.U1, P.V0, P.V1); }

// A face quad at depth Y facing -Y, from (X0, Z0) to (X1, Z1), showing the picture above its strip.
void FaceQuad(Model& M, double Y, double X0, double Z0, double X1, double Z1) {
  M.Quad({X0, Y, Z0}, {X1, Y, Z0}, {X1, Y, Z1}, {X0, Y, Z1}, 0, FaceV, 1, 1);
}

// ---------------------------------------------------------------------------------------------
// The speedometer-recorder: the dial's centre at the origin, its face at y = 0 towards -Y, the tape
// window with the pens above it. The needle turns by RecorderNeedleBase - PerKmh x v degrees about Y,
// clockwise seen from +Y: seen from the front it points at 90 degrees more than its turn, from the
// right. The face of each kind is printed from the same turn table (world/exterior_parts.h), so the
// needle stands on the printed speed; the numbers stand outside the needle's reach, where its tip
// never covers them (the 0 included, under the needle at rest).

constexpr double RecLeft = -0.15, RecRight = 0.15, RecBottom = -0.15, RecTop = 0.19;
constexpr int RecW = 512, RecFaceH = 588, RecH = 672;  // the face region keeps the face's proportions
const std::vector<Rgba> RecPatches = {Red, Black, Blue, DarkGrey};  // needle, hands, pens, body
// The face's radius (its top under the tape window), the marks' ring (the needle model reaches
// 0.065, its tip on the marks' outer ends); the numbers stand beyond it.
constexpr double RecFaceRadius = 0.087, RecMarkInner = 0.057, RecMarkLongInner = 0.053, RecMarkOuter = 0.064;
constexpr double RecNumberSize = 17;

double RecPx(double X) { return (X - RecLeft) / (RecRight - RecLeft) * RecW; }
double RecPy(double Z) { return (RecTop - Z) / (RecTop - RecBottom) * RecFaceH; }
double RecPixels(double Metres) { return Metres / (RecRight - RecLeft) * RecW; }

}  // namespace

TRecorderBoxes RecorderBoxes() {
  return {{-RecFaceRadius, 0, -RecFaceRadius, RecFaceRadius, 0, RecFaceRadius},
          {RecLeft, 0, RecBottom, RecRight, 0.059, RecTop}};
}

namespace {

void WriteRecorderPicture(const fs::path& File, uint8_t Kind) {
  Canvas c(RecW, RecH, Grey);
  const double cx = RecPx(0), cy = RecPy(0);
  c.FillCircle(cx, cy, RecPixels(RecFaceRadius), White);
  c.Ring(cx, cy, RecPixels(RecFaceRadius), 4, Black);
  const double top = RecorderFullScale[RecorderKindIndex(Kind)];
  const int marks = static_cast<int>(std::lround(top / RecorderMarkKmh));
  for (int k = 0; k <= marks; ++k) {
    const double v = k * RecorderMarkKmh;
    const double a = RecorderFaceDegrees(Kind, v) * Pi / 180;
    const bool numbered = std::fmod(v, RecorderNumberKmh) == 0, longMark = std::fmod(v, RecorderLongMarkKmh) == 0;
    const double inner = RecPixels(numbered || longMark ? RecMarkLongInner : RecMarkInner), outer = RecPixels(RecMarkOuter);
    c.Line(cx + std::cos(a) * inner, cy - std::sin(a) * inner, cx + std::cos(a) * outer, cy - std::sin(a) * outer,
           numbered ? 3 : 2, Black);
    if (numbered) {
      // Just outside the marks: the number's box touches the ring at its nearest side.
      const std::string text = std::to_string(static_cast<int>(v));
      const double at = RecPixels(RecMarkOuter) + 3 + std::abs(std::cos(a)) * c.TextWidth(text, RecNumberSize) / 2 +
                        std::abs(std::sin(a)) * RecNumberSize * 0.45;
      c.TextCentred(cx + std::cos(a) * at, cy - std::sin(a) * at, text, RecNumberSize, Black);
    }
  }
  // The arc along the marks' outer ends.
  for (int k = 0; k < 90; ++k) {
    const double a0 = RecorderFaceDegrees(Kind, top * k / 90) * Pi / 180, a1 = RecorderFaceDegrees(Kind, top * (k + 1) / 90) * Pi / 180;
    const double r = RecPixels(RecMarkOuter);
    c.Line(cx + std::cos(a0) * r, cy - std::sin(a0) * r, cx + std::cos(a1) * r, cy - std::sin(a1) * r, 2, Black);
  }
  // The small clock round the hands' centre.
  c.Ring(cx, RecPy(0.027), RecPixels(0.026), 2, DarkGrey);
  c.TextCentred(cx, cy + RecPixels(0.042), "км/ч", 18, DarkGrey);
  // The tape window behind the pens, with its grid.
  const int x0 = static_cast<int>(RecPx(-0.045)), x1 = static_cast<int>(RecPx(0.05));
  const int y0 = static_cast<int>(RecPy(0.165)), y1 = static_cast<int>(RecPy(0.082));
  c.FillRect(x0, y0, x1 - x0, y1 - y0, Rgba{245, 240, 225, 255});
  for (int y = y0; y < y1; y += 12) c.FillRect(x0, y, x1 - x0, 2, Rgba{200, 190, 170, 255});
  c.Frame(x0, y0, x1 - x0, y1 - y0, 4, Black);
  c.TextCentred(RecPx(0), RecPy(-0.12), "3СЛ-2М", 24, White);
  DrawPatches(c, RecPatches);
  c.SaveBmp(File);
}

void WriteRecorderModel(const fs::path& File) {
  Model m;
  m.BeginFrame("recorder");
  FaceQuad(m, 0.0, RecLeft, RecBottom, RecRight, RecTop);
  PatchBox(m, {0, 0.03, (RecBottom + RecTop) / 2}, {RecRight - RecLeft, 0.058, RecTop - RecBottom}, Patch(3, 4));
  m.Save(File);
}

void WriteRecorderParts(const fs::path& Root) {
  const std::string dl = "Data\\loc\\";
  Model needle;
  needle.BeginFrame("needle");
  PatchBox(needle, {0, -0.006, 0.03}, {0.006, 0.003, 0.07}, Patch(0, 4));
  PatchBox(needle, {0, -0.006, 0}, {0.014, 0.004, 0.014}, Patch(0, 4));
  needle.Save(Under(Root, dl + "strelka_skor.dmd"));
  Model hand;
  hand.BeginFrame("hand");
  PatchBox(hand, {0, -0.009, 0.014}, {0.004, 0.002, 0.028}, Patch(1, 4));
  hand.Save(Under(Root, dl + "strelka_skor_time.dmd"));
  for (const char* pen : {"pisec1.dmd", "pisec2.dmd"}) {
    Model p;
    p.BeginFrame("pen");
    PatchBox(p, {0, -0.004, 0}, {0.005, 0.004, 0.007}, Patch(2, 4));
    p.Save(Under(Root, dl + pen));
  }
  // Drive shafts behind the body: a gear with a pointer on top, and the shaft going down.
  Model gear;
  gear.BeginFrame("shaft1");
  PatchBox(gear, {0, 0, 0}, {0.035, 0.035, 0.012}, Patch(3, 4));
  PatchBox(gear, {0.03, 0, 0.008}, {0.04, 0.008, 0.006}, Patch(0, 4));
  gear.Save(Under(Root, dl + "skor_privod1.dmd"));
  Model shaft;
  shaft.BeginFrame("shaft2");
  PatchBox(shaft, {0, 0, -0.15}, {0.016, 0.016, 0.3}, Patch(3, 4));
  PatchBox(shaft, {0.015, 0, -0.02}, {0.03, 0.006, 0.02}, Patch(0, 4));
  shaft.Save(Under(Root, dl + "skor_privod2.dmd"));
}

// ---------------------------------------------------------------------------------------------
// The cab-signal unit: five windows in a row on its face; each lamp model lights its own window.
// The cabs place the unit by its mounting point, which lies behind and above the unit: the ChS4
// puts that point 1.64 m ahead, 0.135 m below the eye, tilted 18 degrees and scaled 1.5, so a unit
// centred on it would hang in the air beyond the console. Offset by UnitAt, the unit stands on the
// console's far edge, below the windscreen line, ahead and left of the driver (ChS4, ChS4KVR).
// The M62 mounts it on its cab's centre line, left of its driver's seat: the unit sits a little
// right of its mounting point, so that it stands whole inside the M62's start view too.

const std::vector<Rgba> LampColours = {White, Red, Orange, Yellow, Green, DarkGrey};
constexpr Vec3 UnitAt{0.12, -0.3, -0.06};  // the unit's centre from its mounting point
constexpr double UnitFace = UnitAt.Y - 0.04;

constexpr double UnitLeft = -0.125, UnitRight = 0.125, UnitBottom = -0.06, UnitTop = 0.06;

}  // namespace

TLocoSignalFace LocoSignalFace() {
  return {{UnitAt.X + UnitLeft, UnitFace, UnitAt.Z + UnitBottom, UnitAt.X + UnitRight, UnitFace, UnitAt.Z + UnitTop}};
}

namespace {

void WriteLocoSignal(const fs::path& Root) {
  const double left = UnitLeft, right = UnitRight, bottom = UnitBottom, top = UnitTop;
  Canvas c(256, 128, DarkGrey);
  for (int k = 0; k < 5; ++k) {
    const double x = (-0.1 + 0.05 * k - left) / (right - left) * 256;
    c.FillCircle(x, 48, 18, Black);
    c.Ring(x, 48, 18, 3, Grey);
  }
  c.TextCentred(128, 88, "ЛС", 14, White);
  DrawPatches(c, LampColours);
  c.SaveBmp(Under(Root, "Data\\loc\\ls.bmp"));

  Model unit;
  unit.BeginFrame("unit");
  FaceQuad(unit, UnitFace, UnitAt.X + left, UnitAt.Z + bottom, UnitAt.X + right, UnitAt.Z + top);
  PatchBox(unit, UnitAt, {right - left, 0.079, top - bottom}, Patch(5, 6));
  unit.Save(Under(Root, "Data\\loc\\ls.dmd"));
  // The windows' centres lie 48 of the picture's 128 rows from its top, in the face above the strip.
  const double windowZ = UnitAt.Z + bottom + (1 - 48.0 / 128 - FaceV) / (1 - FaceV) * (top - bottom);
  const char* lamps[] = {"ls_b.dmd", "ls_k.dmd", "ls_kzh.dmd", "ls_zh.dmd", "ls_z.dmd"};
  for (int k = 0; k < 5; ++k) {
    Model lamp;
    lamp.BeginFrame("lamp");
    PatchBox(lamp, {UnitAt.X - 0.1 + 0.05 * k, UnitFace - 0.003, windowZ}, {0.034, 0.004, 0.034}, Patch(k, 6));
    lamp.Save(Under(Root, std::string("Data\\loc\\") + lamps[k]));
  }
}

// ---------------------------------------------------------------------------------------------
// Brake valves, their isolating cocks and the EPK, per cab folder. Valve bodies hang below their
// origin down to the cocks; handles turn about Z on top; a cock's handle lies along X and turns
// about Y.

const std::vector<Rgba> ValvePatches = {Red, Brass, Grey, Yellow};  // handle, cock, body, key

void WriteValvePictures(const fs::path& Root, const std::string& Folder) {
  Canvas v(256, 128, Rgba{70, 70, 75, 255});
  v.Frame(0, 0, 128, 112, 3, Black);
  v.Frame(128, 0, 128, 112, 3, Black);
  v.TextCentred(64, 56, "№ 254", 30, White);
  v.TextCentred(192, 56, "№ 395", 30, White);
  DrawPatches(v, ValvePatches);
  v.SaveBmp(Under(Root, Folder + "_254_395.bmp"));
  Canvas e(128, 64, Rgba{90, 90, 95, 255});
  e.Frame(0, 0, 128, 56, 2, White);
  e.TextCentred(64, 28, "ЭПК", 20, White);
  DrawPatches(e, ValvePatches);
  e.SaveBmp(Under(Root, Folder + "_epk.bmp"));
}

// A box whose faces each show the picture's span U0..U1 (above the colour patches) the right way
// round from outside: on the sides upright, on the top with +X up.
void LabelBox(Model& M, Vec3 C, Vec3 S, double U0, double U1) {
  const double x0 = C.X - S.X / 2, x1 = C.X + S.X / 2, y0 = C.Y - S.Y / 2, y1 = C.Y + S.Y / 2;
  const double z0 = C.Z - S.Z / 2, z1 = C.Z + S.Z / 2;
  // Each face from outside: bottom left, bottom right, top right, top left.
  M.Quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, U0, FaceV, U1, 1);  // +X
  M.Quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, U0, FaceV, U1, 1);  // -X
  M.Quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, U0, FaceV, U1, 1);  // +Y
  M.Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, U0, FaceV, U1, 1);  // -Y
  M.Quad({x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, U0, FaceV, U1, 1);  // top
  M.Quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, U0, FaceV, U1, 1);  // bottom
}

// A valve's body; its lid shows the valve's own number: the picture's left half (№ 254) or right
// half (№ 395).
void WriteValveBody(const fs::path& File, double Depth, double Width, bool Valve395) {
  Model m;
  m.BeginFrame("body");
  PatchBox(m, {0, 0, -Depth / 2}, {Width * 0.6, Width * 0.6, Depth}, Patch(2, 4));
  LabelBox(m, {0, 0, -0.025}, {Width, Width, 0.05}, Valve395 ? 0.5 : 0, Valve395 ? 1 : 0.5);
  m.Save(File);
}

void WriteHandle(const fs::path& File, double Length) {
  Model m;
  m.BeginFrame("handle");
  PatchBox(m, {Length / 2, 0, 0.015}, {Length, 0.03, 0.025}, Patch(0, 4));
  PatchBox(m, {Length, 0, 0.05}, {0.04, 0.04, 0.07}, Patch(0, 4));
  PatchBox(m, {0, 0, 0.01}, {0.05, 0.05, 0.03}, Patch(2, 4));
  m.Save(File);
}

void WriteValves(const fs::path& Root, const std::string& Folder) {
  WriteValvePictures(Root, Folder);
  WriteValveBody(Under(Root, Folder + "_395pod.dmd"), 0.5, 0.24, true);
  WriteValveBody(Under(Root, Folder + "_254pod.dmd"), 0.34, 0.2, false);
  WriteHandle(Under(Root, Folder + "_395ruk.dmd"), 0.26);
  WriteHandle(Under(Root, Folder + "_254ruk.dmd"), 0.2);
  // The EPK: frame 0 the key upright (held), frame 1 the key turned across.
  Model epk;
  for (int frame = 0; frame < 2; ++frame) {
    epk.BeginFrame("epk" + std::to_string(frame));
    PatchBox(epk, {-0.08, 0.03, -0.3}, {0.05, 0.05, 0.56}, Patch(2, 4));
    LabelBox(epk, {-0.04, 0.0, -0.09}, {0.2, 0.12, 0.18}, 0, 1);
    const Vec3 key = frame == 0 ? Vec3{0.015, 0.035, 0.085} : Vec3{0.085, 0.035, 0.015};
    PatchBox(epk, {0.02, -0.075, -0.13}, key, Patch(3, 4));  // below the label
  }
  epk.Save(Under(Root, Folder + "_epk.dmd"));
}

void WriteCock(const fs::path& File) {
  Model m;
  m.BeginFrame("cock");
  PatchBox(m, {0, 0, 0}, {0.03, 0.03, 0.03}, Patch(2, 4));
  PatchBox(m, {0.05, 0, 0}, {0.1, 0.015, 0.015}, Patch(1, 4));
  m.Save(File);
}

// ---------------------------------------------------------------------------------------------
// Running gear: the wheelset turns about its axle (X) at the origin; the shoes stand 0.075 m clear
// of a 0.625 m wheel on +Y and move in by 0.075 when pressed (the second one is the first turned
// round). The diesel's 0.5 m wheels take the same shoes at their own, wider offsets.

// A wheel: a 16-sided disc about the X axis, grey, with a dark spoke that shows it turning.
void Wheel(Model& M, double X, double Radius) {
  const int sides = 16;
  const double w = 0.12, u = 0.5, v = 0.06;  // the picture's grey ring
  for (int k = 0; k < sides; ++k) {
    const double a0 = 2 * Pi * k / sides, a1 = 2 * Pi * (k + 1) / sides;
    const double y0 = Radius * std::cos(a0), z0 = Radius * std::sin(a0);
    const double y1 = Radius * std::cos(a1), z1 = Radius * std::sin(a1);
    M.Quad({X - w / 2, y0, z0}, {X - w / 2, y1, z1}, {X + w / 2, y1, z1}, {X + w / 2, y0, z0}, u, v, u, v);
    for (double side : {-w / 2, w / 2})
      M.Quad({X + side, 0, 0}, {X + side, y0, z0}, {X + side, y1, z1}, {X + side, 0, 0}, u, v, u, v);
  }
  M.Box({X, 0, Radius / 2}, {w + 0.02, 0.08, Radius}, 0, 0.05, 0, 0.05);
}

void WriteWheelset(const fs::path& File, double Radius) {
  Model m;
  m.BeginFrame("wheelset");
  m.Box({0, 0, 0}, {1.5, 0.15, 0.15}, 0, 0.05, 0, 0.05);
  for (double x : {-0.76, 0.76}) Wheel(m, x, Radius);
  m.Save(File);
}

void WriteRunningGear(const fs::path& Root) {
  WriteWheelset(Under(Root, "Data\\loc\\kolpara_el.dmd"), 0.625);
  WriteWheelset(Under(Root, "Data\\loc\\kolpara_tepl.dmd"), 0.5);
  Model shoe;
  shoe.BeginFrame("shoes");
  for (double x : {-0.76, 0.76}) shoe.Box({x, 0.74, 0}, {0.1, 0.08, 0.35});
  shoe.Save(Under(Root, "Data\\loc\\kolodka.dmd"));
  Canvas c(64, 64, Rgba{150, 150, 150, 255});
  c.FillRect(0, 0, 64, 8, Rgba{90, 90, 90, 255});
  c.SaveBmp(Under(Root, "Data\\loc\\kolodka.bmp"));
}

// ---------------------------------------------------------------------------------------------
// Pantographs: two side frames at +-Side. Lower arm 1 is a bar along -Y, upper arm 1 along +Y, and
// the other way round for arm 2, so that turned by the arm angle they meet at the knee; the head's
// frame hangs down to where the upper arms end.

struct TPantographLook {
  const char* Prefix;  // "tp_" or "l13u_"
  double Side, Lower, Upper, BaseWidth;
};

void WritePantograph(const fs::path& Root, const TPantographLook& P) {
  const std::string dl = std::string("Data\\loc\\") + P.Prefix;
  Model base;
  base.BeginFrame("base");
  base.Box({0, 0, 0.1}, {P.BaseWidth, 1.2, 0.2});
  for (double x : {-P.Side, P.Side}) base.Box({x, 0, 0.25}, {0.12, 0.12, 0.12});
  base.Save(Under(Root, dl + "podstavka.dmd"));
  Model head;
  head.BeginFrame("head");
  head.Box({0, 0, 0}, {2.0, 0.12, 0.06}, 0, 0.3, 0, 0.3);
  for (double x : {-P.Side, P.Side}) head.Box({x, 0, -0.11}, {0.05, 1.3, 0.2});
  head.Save(Under(Root, dl + "ski.dmd"));
  const struct {
    const char* Name;
    double Length, Direction;
  } arms[] = {{"lever1bot.dmd", P.Lower, -1}, {"lever1top.dmd", P.Upper, 1},
              {"lever2bot.dmd", P.Lower, 1},  {"lever2top.dmd", P.Upper, -1}};
  for (const auto& a : arms) {
    Model m;
    m.BeginFrame("arm");
    for (double x : {-P.Side, P.Side}) m.Box({x, a.Direction * a.Length / 2, 0}, {0.05, a.Length, 0.05});
    m.Save(Under(Root, dl + a.Name));
  }
}

void WritePantographs(const fs::path& Root) {
  WritePantograph(Root, {"tp_", 0.6, 1.18, 1.79, 1.6});
  WritePantograph(Root, {"l13u_", 0.5, 1.07, 1.57, 1.4});
  Canvas c(64, 64, Rgba{70, 70, 75, 255});
  c.FillRect(0, 0, 64, 20, Rgba{170, 60, 40, 255});  // the head's carbon strip
  c.SaveBmp(Under(Root, "Data\\loc\\2sls1.bmp"));
}

}  // namespace

double RecorderFaceDegrees(uint8_t Kind, double Kmh) {
  return RecorderNeedleBase - RecorderNeedlePerKmh[RecorderKindIndex(Kind)] * Kmh + 90;
}

TRecorderFaceRing RecorderFaceRing() { return {RecPx(0), RecPy(0), RecPixels(RecMarkInner), RecPixels(RecMarkOuter)}; }

double RecorderFaceKmh(uint8_t Kind, double Degrees) {
  return (RecorderNeedleBase + 90 - Degrees) / RecorderNeedlePerKmh[RecorderKindIndex(Kind)];
}

void WriteSharedInstruments(const fs::path& Root, const std::vector<TCabFolder>& Folders) {
  for (const TCabFolder& f : Folders) {
    WriteRecorderPicture(Under(Root, f.Folder + "_skor.bmp"), f.RecorderKind);
    WriteRecorderModel(Under(Root, f.Folder + "_skor.dmd"));
    WriteValves(Root, f.Folder);
  }
  WriteRecorderParts(Root);
  WriteLocoSignal(Root);
  WriteCock(Under(Root, "Data\\loc\\raz_kran.dmd"));
  WriteRunningGear(Root);
  WritePantographs(Root);
}

}  // namespace sample
