// The VL80t's sample cab folder. Everything is placed in the cab frame the cab draws its parts in
// (X ahead, Y to the left, Z up) from the model's own places, and turned into each model's frame
// when saved: the desk and windows are drawn turned by 90 degrees about Z, the body of section 1
// at its place and turned alike.
#include "tools/sample/vl80t_cab.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "locos/vl80t/vl80t_cab.h"
#include "locos/vl80t/vl80t_load.h"
#include "tools/sample/cab_dials.h"
#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

const Rgba DeskFace{62, 82, 78, 255},
    BodyGreen{60, 110, 80, 255}, Glass{190, 215, 235, 50}, WindowFrame{40, 45, 50, 255};

// The section body: its half width, length and height (bottom and roof above the rail), the
// windscreen ahead of the desk.
constexpr double BodyHalfWidth = 1.55, BodyLength = 16.0, BodyBottom = 1.2, BodyRoof = 4.4;
constexpr double WindowX = 1.3;
// The desk's margin around its parts; its top lies just under the toggle levers' pivots; the
// panel stands just behind the needles and lamps.
constexpr double Margin = 0.06, TopBelowToggles = 0.005, PanelBehind = 0.008, DialBehind = 0.004;
constexpr double DialSide = 0.1;

// The desk texture: the desk's colour in its left column (u 0..1/8, where the parts take their
// colour too), then a face for each dial in cells of DialCell pixels, two rows of seven.
constexpr int PictureWidth = 2048, PictureHeight = 512, DialCell = 256;
constexpr double DeskU0 = 0, DeskU1 = 0.12;

// A point of the cab frame in the frame of a model drawn turned by 90 degrees about Z.
Vec3 InDesk(Vec3 P) { return {-P.Y, P.X, P.Z}; }
// A point of the cab frame in the frame of section 1's body, drawn at its place and turned alike.
Vec3 InBody(Vec3 P) {
  return InDesk({P.X - Vl80tBodyPlace.X, P.Y - Vl80tBodyPlace.Y, P.Z - Vl80tBodyPlace.Z});
}

// The instrument panel: the plane of the needles and lamps, tilted back by the needles' 24
// degrees. A point H along it up from the first pressure needle's height, at Y, Behind it.
constexpr double PanelTilt = 24 * std::numbers::pi / 180;
Vec3 OnPanel(double H, double Y, double Behind) {
  return {Vl80tPressureNeedleX + H * std::sin(PanelTilt) + Behind * std::cos(PanelTilt), Y,
          Vl80tPressureNeedleZ + H * std::cos(PanelTilt) - Behind * std::sin(PanelTilt)};
}
double PanelHeightAt(double Z) { return (Z - Vl80tPressureNeedleZ) / std::cos(PanelTilt); }

// A rectangle on the panel facing the driver: heights H0..H1, from Y0 (right) to Y1 (left), its
// picture upright and read left to right.
void PanelQuad(Model& M, double H0, double H1, double Y0, double Y1, double Behind, double U0, double U1,
               double V0 = 0, double V1 = 1) {
  M.Quad(InDesk(OnPanel(H0, Y1, Behind)), InDesk(OnPanel(H0, Y0, Behind)), InDesk(OnPanel(H1, Y0, Behind)),
         InDesk(OnPanel(H1, Y1, Behind)), U0, V0, U1, V1);
}

// What each needle shows: its place, scale (the angle at a value is the cab's), name and unit, and
// how far its tip reaches on the face.
struct TVl80tDial {
  TVl80tPlace Place;
  TDialScale Scale;
  double FaceReach;
};
std::vector<TVl80tDial> Dials() {
  std::vector<TVl80tDial> dials;
  const char* pressure[] = {"УР, кгс/см²", "ТМ, кгс/см²", "ГР, кгс/см²", "ТЦ, кгс/см²"};
  const double pressureReach = 0.04 * 0.9, meterReach = 0.036 * 1.13;
  for (const TVl80tPressureNeedle& n : Vl80tPressureNeedles) {
    TDialScale s;
    s.Base = 136, s.PerUnit = n.Factor, s.Max = n.Factor < 20 ? 16 : 10, s.Step = 0.5, s.Numbered = n.Factor < 20 ? 4 : 2;
    s.Name = pressure[(n.Gauge - 1) % 4];
    dials.push_back({{Vl80tPressureNeedleX, n.Y, Vl80tPressureNeedleZ}, s, DialSide / 2 / pressureReach});
  }
  for (const TVl80tMeterNeedle& n : Vl80tMeterNeedles) {
    TDialScale s;
    s.Base = n.Base, s.PerUnit = n.Factor;
    switch (n.Value) {
      case TVl80tMeterValue::AtRest: s.PerUnit = 2.3, s.Max = 100, s.Step = 10, s.Numbered = 5, s.Name = "резерв"; break;
      case TVl80tMeterValue::TapPosition: s.Max = 38, s.Step = 2, s.Numbered = 5, s.Name = "позиция"; break;
      case TVl80tMeterValue::Gauge:
        if (n.Gauge == 7)
          s.Max = 30, s.Step = 5, s.Numbered = 2, s.Name = "сеть, кВ";
        else
          s.Max = 1400, s.Step = 100, s.Numbered = 5, s.Name = n.Gauge == 5 ? "ТЭД 1, А" : "ТЭД 8, А";
        break;
    }
    dials.push_back({n.Place, s, DialSide / 2 / meterReach});
  }
  return dials;
}

// Where the desk's parts stand: the handles, needles, levers and lamps.
struct TExtent {
  double Y0 = 1e9, Y1 = -1e9, X0 = 1e9, TopZ = -1e9;
  void Add(const TVl80tPlace& P) {
    Y0 = std::min(Y0, P.Y), Y1 = std::max(Y1, P.Y), X0 = std::min(X0, P.X), TopZ = std::max(TopZ, P.Z);
  }
};
TExtent PartsExtent() {
  TExtent e;
  e.Add(Vl80tControllerPlace);
  e.Add(Vl80tReverserPlace);
  for (const TVl80tPressureNeedle& n : Vl80tPressureNeedles) e.Add({Vl80tPressureNeedleX, n.Y, Vl80tPressureNeedleZ});
  for (const TVl80tMeterNeedle& n : Vl80tMeterNeedles) e.Add(n.Place);
  for (double y : Vl80tToggleColumns) {
    e.Add({Vl80tToggleRowAX, y, Vl80tToggleZ});
    e.Add({Vl80tToggleRowBX, y, Vl80tToggleZ});
  }
  e.Add(Vl80tAlarmLampPlace);
  e.Add(Vl80tLatchLampPlace);
  for (const TVl80tGridRow& r : Vl80tLampRows)
    for (double y : Vl80tLampColumns) e.Add({r.X, y, r.Z});
  return e;
}

// A key plate right of each desk toggle and a little nearer the driver, on the desk's top, as the
// VL82's: the key of the control its lever shows (none for the fixed ones). Their cells fill the
// picture's second row right of the dial faces.
constexpr int PlateFirstColumn = DialCell * 5, PlateFirstRow = DialCell;
std::vector<TKeyPlate> TogglePlates() {
  std::vector<TKeyPlate> plates;
  for (const auto& [x, row] : {std::pair{Vl80tToggleRowAX, &Vl80tToggleRowA}, std::pair{Vl80tToggleRowBX, &Vl80tToggleRowB}})
    for (size_t c = 0; c < row->size(); ++c) {
      const TVl80tToggle& t = (*row)[c];
      if (t.Rule == TVl80tToggleRule::Fixed) continue;
      const std::string key = ControlKeyName(Vl80tDeskControls, t.Control, Vl80tKeySpace);
      if (!key.empty()) plates.push_back({key, {x - 0.008, Vl80tToggleColumns[c] - 0.021, Vl80tToggleZ - TopBelowToggles + 0.0015}});
    }
  return plates;
}

// The desk: a top under the levers and handles from before the handles to the foot of the panel,
// the panel tilted back behind the needles and lamps with a dial face behind each needle, and a
// shelf from the panel's top edge to the windscreen; the toggles' key plates printed on its Picture.
void SaveDesk(const fs::path& File, Canvas& Picture) {
  const TExtent e = PartsExtent();
  const double y0 = e.Y0 - Margin, y1 = e.Y1 + Margin;
  const double topZ = Vl80tToggleZ - TopBelowToggles;
  const double foot = PanelHeightAt(topZ), crown = PanelHeightAt(e.TopZ + Margin);
  const double x0 = e.X0 - 2 * Margin, x1 = OnPanel(foot, 0, PanelBehind).X;
  Model m;
  m.BeginFrame("desk");
  // Top (facing up, its picture's top edge ahead) and the face towards the driver.
  m.Quad(InDesk({x0, y1, topZ}), InDesk({x0, y0, topZ}), InDesk({x1, y0, topZ}), InDesk({x1, y1, topZ}), DeskU0, 0,
         DeskU1, 1);
  const double floorZ = topZ - 0.35;
  m.Quad(InDesk({x0, y1, floorZ}), InDesk({x0, y0, floorZ}), InDesk({x0, y0, topZ}), InDesk({x0, y1, topZ}), DeskU0, 0,
         DeskU1, 1);
  PanelQuad(m, foot, crown, y0, y1, PanelBehind, DeskU0, DeskU1);
  // Each dial on its own cell of the picture (DeskPicture draws them in the same order).
  const std::vector<TVl80tDial> dials = Dials();
  for (size_t k = 0; k < dials.size(); ++k) {
    const TVl80tPlace& p = dials[k].Place;
    const double h = PanelHeightAt(p.Z);
    const int cx = DialCell * (1 + static_cast<int>(k % 7)), cy = DialCell * static_cast<int>(k / 7);
    PanelQuad(m, h - DialSide / 2, h + DialSide / 2, p.Y - DialSide / 2, p.Y + DialSide / 2, DialBehind,
              (cx + 0.5) / PictureWidth, (cx + DialCell - 0.5) / PictureWidth, 1 - (cy + DialCell - 0.5) / PictureHeight,
              1 - (cy + 0.5) / PictureHeight);
  }
  AddKeyPlates(m, Picture, PlateFirstColumn, PlateFirstRow, TogglePlates(), InDesk);
  const Vec3 edge = OnPanel(crown, 0, PanelBehind);
  m.Quad(InDesk({edge.X, y1, edge.Z}), InDesk({edge.X, y0, edge.Z}), InDesk({WindowX, y0, edge.Z}),
         InDesk({WindowX, y1, edge.Z}), DeskU0, 0, DeskU1, 1);
  m.Save(File);
}

// The windscreen ahead of the desk, from its shelf to under the roof, across the body.
void SaveWindows(const fs::path& File) {
  const double bottom = OnPanel(PanelHeightAt(PartsExtent().TopZ + Margin), 0, 0).Z;
  const double top = BodyRoof + Vl80tBodyPlace.Z - 0.05;
  const double right = Vl80tBodyPlace.Y - BodyHalfWidth + 0.05, left = Vl80tBodyPlace.Y + BodyHalfWidth - 0.05;
  Model m;
  m.BeginFrame("windows");
  m.Quad(InDesk({WindowX, left, bottom}), InDesk({WindowX, right, bottom}), InDesk({WindowX, right, top}),
         InDesk({WindowX, left, top}));
  m.Save(File);
}

// A movable part: frames 0 and 1 (the cab draws frame 1; frame 0 the debug needle) of one small
// box about its pivot, so its turn sweeps it.
void SavePart(const fs::path& File, Vec3 Centre, Vec3 Size) {
  Model m;
  for (int f = 0; f < 2; ++f) {
    m.BeginFrame("frame" + std::to_string(f));
    m.Box(Centre, Size, 0.01, 0.1, 0.02, 0.98);  // the desk's colour, not the dials
  }
  m.Save(File);
}

// Section 1's body seen from its cab: the sides, roof and floor, open ahead so the line stays in
// view; the windscreen stands at the front end.
void SaveFrontBody(const fs::path& File) {
  const double front = WindowX + 0.2, back = front - BodyLength;
  const double right = Vl80tBodyPlace.Y - BodyHalfWidth, left = Vl80tBodyPlace.Y + BodyHalfWidth;
  const double bottom = BodyBottom + Vl80tBodyPlace.Z, roof = BodyRoof + Vl80tBodyPlace.Z;
  const double floor = Vl80tToggleZ - 0.45;
  const auto quad = [](Model& M, Vec3 A, Vec3 B, Vec3 C, Vec3 D) { M.Quad(InBody(A), InBody(B), InBody(C), InBody(D)); };
  Model m;
  m.BeginFrame("body");
  quad(m, {back, right, bottom}, {front, right, bottom}, {front, right, roof}, {back, right, roof});
  quad(m, {front, left, bottom}, {back, left, bottom}, {back, left, roof}, {front, left, roof});
  quad(m, {back, left, roof}, {back, right, roof}, {front, right, roof}, {front, left, roof});
  quad(m, {back, right, floor}, {back, left, floor}, {front, left, floor}, {front, right, floor});
  m.Save(File);
}

// Section 2's body in its own frame, drawn by the world: a box along Y over its running gear.
void SaveSecondBody(const fs::path& File) {
  Model m;
  m.BeginFrame("body");
  m.Box({0, 0, (BodyBottom + BodyRoof) / 2}, {2 * BodyHalfWidth, BodyLength, BodyRoof - BodyBottom});
  m.Save(File);
}

Canvas DeskPicture() {
  Canvas c(PictureWidth, PictureHeight, DeskFace);
  const std::vector<TVl80tDial> dials = Dials();
  for (size_t k = 0; k < dials.size(); ++k) {
    const Canvas face = sample::DialFace(dials[k].Scale, DialCell, dials[k].FaceReach);
    const int cx = DialCell * (1 + static_cast<int>(k % 7)), cy = DialCell * static_cast<int>(k / 7);
    for (int y = 0; y < DialCell; ++y)
      for (int x = 0; x < DialCell; ++x) c.FillRect(cx + x, cy + y, 1, 1, face.At(x, y));
  }
  return c;
}

// The windscreen: clear glass in a dark frame with a middle pillar.
Canvas WindowsPicture() {
  Canvas c(256, 256, Glass);
  c.Frame(0, 0, 256, 256, 10, WindowFrame);
  c.FillRect(122, 0, 12, 256, WindowFrame);
  return c;
}

}  // namespace

void WriteVl80tCab(const fs::path& Root, const std::string& LocNum) {
  const std::string folder = std::string(Vl80tCabFolderWord) + LocNum;
  const auto file = [&](const char* Name) {
    const fs::path f = DataFile(Root, folder + Name);
    fs::create_directories(f.parent_path());
    return f;
  };
  const auto model = [](int32_t K) { return Vl80tCabModelFiles[static_cast<size_t>(K - 1)]; };
  Canvas desk = DeskPicture();
  SaveDesk(file(model(Vl80tDeskModel)), desk);
  SaveWindows(file(model(Vl80tWindowsModel)));
  // Handles lie flat and turn about Z; levers and needles stand up along Z from their pivots and
  // turn about Y and X; a lamp lies flat on the panel, its face towards the driver.
  SavePart(file(model(Vl80tControllerModel)), {0.06, 0, 0}, {0.12, 0.02, 0.02});
  SavePart(file(model(Vl80tReverserModel)), {0.05, 0, 0}, {0.1, 0.015, 0.015});
  SavePart(file(model(Vl80tToggleModel)), {0, 0, 0.0125}, {0.006, 0.006, 0.025});
  SavePart(file(model(Vl80tMeterNeedleModel)), {-0.002, 0, 0.018}, {0.002, 0.004, 0.036});
  SavePart(file(model(Vl80tPressureNeedleModel)), {-0.002, 0, 0.02}, {0.002, 0.004, 0.04});
  SavePart(file(model(Vl80tLampModel)), {0, -0.003, 0}, {0.025, 0.006, 0.025});
  SaveFrontBody(file(Vl80tBodyModelFiles[0]));
  SaveSecondBody(file(Vl80tBodyModelFiles[1]));
  SavePicture(desk, file(Vl80tCabTextureFiles[Vl80tDeskTexture - 1]));
  WindowsPicture().SaveTga(file(Vl80tCabTextureFiles[Vl80tWindowsTexture - 1]));
  SavePicture(ItemPicture(256, 256, "ВЛ80т", BodyGreen, false), file(Vl80tBodyTextureFile));
}

std::vector<TBoardItem> Vl80tBoardItems() {
  std::vector<TBoardItem> items;
  for (const TVl80tDial& d : Dials()) {
    const TVl80tPlace& p = d.Place;
    const double h = PanelHeightAt(p.Z);
    items.push_back({d.Scale.Name,
                     {OnPanel(h - DialSide / 2, p.Y + DialSide / 2, DialBehind), OnPanel(h - DialSide / 2, p.Y - DialSide / 2, DialBehind),
                      OnPanel(h + DialSide / 2, p.Y - DialSide / 2, DialBehind), OnPanel(h + DialSide / 2, p.Y + DialSide / 2, DialBehind)},
                     false,
                     {p.X, p.Y, p.Z},
                     d.Scale,
                     false,
                     d.FaceReach});
  }
  const TVl80tPlace placed = Dials().front().Place;
  for (TBoardItem& k : KeyPlateItems(TogglePlates(), {placed.X, placed.Y, placed.Z})) items.push_back(std::move(k));
  return items;
}

}  // namespace sample
