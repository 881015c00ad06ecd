#include "tools/sample/vl82.h"

#include <functional>
#include <string>

#include "base/settings.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_load.h"
#include "locos/vl82/vl82_state.h"
#include "locos/vl82/vl82_cab.h"
#include "tools/sample/cab_dials.h"
#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/vl82_pictures.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

const Rgba Desk{70, 80, 90, 255}, Body{60, 110, 80, 255};

// The desk is drawn turned by 90 degrees about Z: a point (x, y, z) of its model stands at
// (y, -x, z) in the cab, so the model's +y is ahead and its -x on the left. The top lies just under
// the toggles (Z -0.694) from the handles (X 0.45) to the panel, the lamp and meter panel rises
// ahead of it (X 1.1).
// Every part shares the desk's picture: the desk and the parts take its plain corner, the dials'
// faces (in the planes the cab's needles sweep) their cells.
constexpr double DeskTop = -0.70;  // the desk box's top, just under the toggles' pivots
constexpr double PlainU0 = 0.005, PlainU1 = 0.1, PlainV0 = 0.9, PlainV1 = 0.995;
// The toggles' levers take a light cell beside it: in the desk's own grey they were not to be seen.
constexpr double LeverU0 = 0.11, LeverU1 = 0.2;
const Rgba Lever{225, 225, 215, 255};

// The control a desk toggle shows (the rules' toggles: switch 2234's), 0 for a fixed one.
int32_t ShownControl(const TVl82Toggle& T) {
  if (T.Rule == Vl82TrControl) return T.Control;
  return T.Rule == Vl82TrFixedOff ? 0 : 2234;
}

// A key plate right of each desk toggle and a little nearer the driver (clear of its lever; in
// front of it, the front row's levers would stand across the back row's plates). Their cells fill
// the picture's rows 128 to 255, between the plain corners and the dial faces.
std::vector<TKeyPlate> TogglePlates() {
  std::vector<TKeyPlate> plates;
  const auto plate = [&](const TVl82Toggle& T) {
    const std::string key = ControlKeyName(Vl82Controls, ShownControl(T), Vl82KeySpace);
    if (!key.empty()) plates.push_back({key, {T.X - 0.008, T.Y - 0.021, DeskTop + 0.0015}});
  };
  for (const TVl82Toggle& t : Vl82DeskToggles) plate(t);
  for (const TVl82Toggle& t : Vl82DeskToggles2) plate(t);
  return plates;
}

std::vector<TDial> Dials() {
  std::vector<TDial> dials;
  const char* pressure[] = {"УР, кгс/см²", "ТМ, кгс/см²", "ГР, кгс/см²", "ТЦ, кгс/см²"};
  for (const TVl82PressureNeedle& n : Vl82PressureNeedles) {
    TDialScale s;
    s.Base = Vl82PressureNeedleBase, s.PerUnit = n.K, s.Max = n.K < 20 ? 16 : 10, s.Step = 0.5, s.Numbered = n.K < 20 ? 4 : 2;
    s.Name = pressure[(n.Gauge - 1) % 4];
    dials.push_back({{{Vl82PressureNeedleX, n.Y, Vl82PressureNeedleZ}, 0, Vl82NeedleAngleY,
                      0.04 * Vl82PressureNeedleScale, 1.6},
                     s});
  }
  for (const TVl82MeterNeedle& n : Vl82MeterNeedles) {
    TDialScale s;
    s.Base = Vl82MeterNeedleBase, s.PerUnit = n.K;
    switch (n.Gauge) {
      case 7: s.Max = 700, s.Step = 50, s.Numbered = 4, s.Name = "ТЭД 1, А"; break;
      case 8: s.Max = 700, s.Step = 50, s.Numbered = 4, s.Name = "ТЭД 8, А"; break;
      case 9: s.Max = 4, s.Step = 0.5, s.Numbered = 2, s.Name = "сеть =, кВ"; break;
      case 10: s.Max = 30, s.Step = 5, s.Numbered = 2, s.Name = "сеть ~, кВ"; break;
      default: s.PerUnit = 2.24, s.Max = 100, s.Step = 10, s.Numbered = 5, s.Name = "резерв"; break;
    }
    dials.push_back({{{Vl82MeterNeedleX, n.Y, Vl82MeterNeedleZ}, 0, Vl82NeedleAngleY, 0.035, 1.6}, s});
  }
  return dials;
}

void SaveDesk(const fs::path& File, const fs::path& Picture) {
  Model m;
  m.BeginFrame("desk");
  m.Box({0.05, 0.75, DeskTop - 0.05}, {0.9, 0.8, 0.1}, PlainU0, PlainU1, PlainV0, PlainV1);
  m.Box({0.05, 1.12, -0.5}, {0.9, 0.06, 0.44}, PlainU0, PlainU1, PlainV0, PlainV1);
  Canvas atlas(1024, 1024, Desk);
  atlas.FillRect(static_cast<int>(LeverU0 * 1024), static_cast<int>((1 - PlainV1) * 1024),
                 static_cast<int>((LeverU1 - LeverU0) * 1024), static_cast<int>((PlainV1 - PlainV0) * 1024), Lever);
  // The cab draws the desk turned: its model's point (x, y, z) stands at (y, -x, z) in the cab.
  const auto toModel = [](Vec3 P) { return Vec3{-P.Y, P.X, P.Z}; };
  AddDialFaces(m, atlas, 256, Dials(), toModel);
  AddKeyPlates(m, atlas, 0, 128, TogglePlates(), toModel);
  m.Save(File);
  SavePicture(atlas, Picture);
}

// A part drawn at frame 1 (frame 0 too for the debug needle): two frames of one small box standing
// along Z from its pivot, so a turn about X or Y sweeps it.
void SavePart(const fs::path& File, Vec3 Size, double U0 = PlainU0, double U1 = PlainU1) {
  Model m;
  for (int f = 0; f < 2; ++f) {
    m.BeginFrame("frame" + std::to_string(f));
    m.Box({0, 0, Size.Z / 2}, Size, U0, U1, PlainV0, PlainV1);
  }
  m.Save(File);
}

// Section 1's body as seen from its cab: drawn at (-6.1, 0.6, -3.75) and turned by 90 degrees
// about Z, its model's -y runs back from the cab, which stands at its +y end. Sides and roof only,
// so the line ahead stays in view through the missing front.
void SaveFrontBody(const fs::path& File) {
  Model m;
  m.BeginFrame("body");
  const double y0 = -8.4, y1 = 7.6, z0 = 1.2, z1 = 4.4, x = 1.55;
  m.Quad({x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1});
  m.Quad({-x, y1, z0}, {-x, y0, z0}, {-x, y0, z1}, {-x, y1, z1});
  m.Quad({-x, y0, z1}, {x, y0, z1}, {x, y1, z1}, {-x, y1, z1});
  m.Save(File);
}

void WriteCab(const fs::path& Root, const std::string& LocNum) {
  const std::string folder = "Data\\vl82\\" + LocNum + "\\";
  const auto file = [&](const char* Name) {
    const fs::path f = DataFile(Root, folder + Name);
    fs::create_directories(f.parent_path());
    return f;
  };
  SaveDesk(file("cab_pult.dmd"), file(Vl82CabTextureFile));
  SavePart(file("kontroller.dmd"), {0.02, 0.02, 0.12});
  SavePart(file("reversivka.dmd"), {0.015, 0.015, 0.1});
  SavePart(file("kontr_op.dmd"), {0.015, 0.015, 0.09});
  SavePart(file("strelka_man.dmd"), {0.002, 0.004, 0.04});
  SavePart(file("strelka_amp.dmd"), {0.002, 0.004, 0.035});
  SavePart(file("strelka_amp2.dmd"), {0.002, 0.004, 0.03});
  SavePart(file("tumbler.dmd"), {0.008, 0.008, 0.03}, LeverU0, LeverU1);
  SavePart(file("tumbler2.dmd"), {0.008, 0.008, 0.03}, LeverU0, LeverU1);
  SavePart(file("lamp.dmd"), {0.02, 0.02, 0.01});
  SaveFrontBody(file("vl82a.dmd"));
  Model second;
  second.BeginFrame("body");
  second.Box({0, 0, 2.8}, {3.1, 15.5, 3.2});
  second.Save(file("vl82b.dmd"));
  SavePicture(ItemPicture(256, 256, "ВЛ82м", Body, false), file(Vl82BodyTextureFile));
}

// Seven distinct tones, one per slot, by the load's sound table.
void WriteSounds(const fs::path& Root) {
  double frequency = 90;
  for (const TSoundRow& row : Vl82Sounds) {
    Sound s;
    s.Tone(0, 0.8, frequency, 0.3, 3);
    const fs::path file = DataFile(Root, row.File);
    fs::create_directories(file.parent_path());
    s.Save(file);
    frequency *= 1.3;
  }
}

// What the page writer takes of the VL82: its load and reset; the pictures it borrows (hand
// brakes, wheel, governor) are left to their own writers.
TModelPages Pages() { return {Vl82Load, ResetVl82State, {}, false, Vl82BorrowedPictures()}; }

}  // namespace

void WriteVl82(const fs::path& Root, const std::string& LocNum) {
  WriteCab(Root, LocNum);
  WriteSounds(Root);
  WriteModelPages(Root, Pages());
}

std::vector<std::pair<std::string, TPageDrawing>> Vl82PageDrawings() { return ModelPageDrawings(Pages()); }

std::vector<TBoardItem> Vl82BoardItems() {
  std::vector<TBoardItem> items;
  for (const TDial& d : Dials()) items.push_back(DialFaceItem(d));
  for (TBoardItem& k : KeyPlateItems(TogglePlates(), Dials().front().Needle.Pivot)) items.push_back(std::move(k));
  return items;
}

}  // namespace sample
