#include "tools/sample/chs4.h"

#include <algorithm>
#include <iterator>

#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_netlist.h"
#include "locos/chs4/chs4_state.h"
#include "locos/chs4kvr/chs4kvr_load.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tools/sample/cab_dials.h"
#include "tools/sample/cab_models.h"
#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

const Rgba Steel{150, 155, 160, 255}, Dark{50, 52, 56, 255}, Red{210, 40, 30, 255},
    Green{40, 180, 70, 255}, Amber{240, 170, 30, 255};

// Frames of the cab models, in the handle order of the model table: as many as the cab draws
// (the needles, pointer, lamps and scale light are drawn at frame 1).
constexpr int CabModelFrames[] = {1, 2, 2, 2, 8, 3, 3, 2, 2, 2, 1, 1, 2};

// The lamps show in a row on the gauge board below the meters, clear of their faces (above them the
// board would hide the cab-signal unit): the lamp model stands there, each lamp part shifts it along Y.
constexpr Vec3 LampCentre{1.06, 0, -0.541};

// The lamps' names by lamp texture, in the order of the variant's lamp textures.
constexpr const char* LampNames[] = {"МВ ТД", "МВ ВУ", "МВ реак.", "насос", "0 ПС", "ПС", "850", "БУХ",
                                     "ББ",    "песок", "вспом.",   "ЭПТ Т", "ЭПТ П", "ЭПТ О", "земля", "медл."};

// What each meter shows, by its value: scale (its angle at a value is the variant's), name and unit.
TDialScale MeterScale(const TChs4Meter& M) {
  TDialScale s;
  s.Base = M.Base, s.PerUnit = M.Factor;
  switch (M.Value) {
    case mvGauge8: s.Max = 2000, s.Step = 100, s.Numbered = 5, s.Name = "ТЭД 1, А"; break;
    case mvGauge9: s.Max = 2000, s.Step = 100, s.Numbered = 5, s.Name = "ТЭД 6, А"; break;
    case mvGauge10: s.Max = M.Factor > 5 ? 40 : 50, s.Step = 5, s.Numbered = 4, s.Name = "сеть, кВ"; break;
    case mvMotorVoltage: s.Max = 1000, s.Step = 100, s.Numbered = 5, s.Name = "ТЭД, В"; break;
    case mvAmmeter: s.Max = 150, s.Step = 25, s.Numbered = 2, s.Name = "нагрузка, А"; break;
    case mvBattery:  // the angle is Factor x the current, zero upright
      s.Base = 0, s.PerUnit = -M.Factor, s.Min = -60, s.Max = 60, s.Step = 20, s.Numbered = 3, s.Name = "АБ, А";
      break;
    case mvControlVoltage: s.Max = 90, s.Step = 10, s.Numbered = 3, s.Name = "управл., В"; break;
    case mvBatteryVoltage: s.Max = 100, s.Step = 10, s.Numbered = 5, s.Name = "АБ, В"; break;
    case mvEptCurrent: s.Max = 10, s.Step = 1, s.Numbered = 5, s.Name = "ЭПТ, А"; break;
  }
  return s;
}

// Every needle of the variant's panel with its dial; the lamps with their names.
struct TBoard {
  std::vector<TDial> Dials;
  std::vector<TLampName> Lamps;
};
TBoard Board(const TChs4Variant& V) {
  std::vector<TDial> dials;
  auto needle = [](double Y, double Z, double Reach, double X = Chs4NeedleX, double FaceReach = 1.15) {
    return TNeedlePlace{{X, Y, Z}, 0, Chs4NeedleAngleY, Reach, FaceReach};
  };
  const char* pressureNames[] = {"ГР, кгс/см²", "ТЦ, кгс/см²", "УР, кгс/см²", "ТМ, кгс/см²"};
  for (const TChs4PressureNeedle& n : Chs4PressureNeedles) {
    TDialScale s{Chs4GaugeBase, n.PerBar, 0, n.PerBar < 20 ? 16.0 : 10.0, 0.5, n.PerBar < 20 ? 4 : 2,
                 pressureNames[(n.Gauge - 1) % 4]};
    dials.push_back({needle(n.Y, Chs4NeedleZ, 0.0445), s});
  }
  dials.push_back({needle(V.Cab.PointerY, Chs4NeedleZ, 0.0345, Chs4PointerX),
                   {Chs4PointerBase, Chs4PointerPerPosition, 0, 32, 1, 8, "ПС"}});
  // The meters stand close in their row: their faces a little smaller, so that they stand apart.
  for (const TChs4Meter& m : V.Cab.Meters) dials.push_back({needle(m.Y, m.Z, 0.0445, Chs4NeedleX, 1.05), MeterScale(m)});
  std::vector<TLampName> lamps;
  for (const std::span<const TChs4LampPart> block : V.Cab.LampParts)
    for (const TChs4LampPart& l : block)
      if (l.Model == lmLamp && l.Texture >= 0 && static_cast<size_t>(l.Texture) < std::size(LampNames))
        lamps.push_back({{LampCentre.X + l.X, LampCentre.Y + l.Y, LampCentre.Z + l.Z}, LampNames[l.Texture]});
  return {dials, lamps};
}

constexpr double BoardBottom = -0.60, BoardTop = -0.39;

void WriteWallsWithDials(const fs::path& ModelFile, const fs::path& PictureFile, const TChs4Variant& V) {
  const TBoard b = Board(V);
  SaveCabWallsWithDials(ModelFile, PictureFile, {BoardBottom, BoardTop, b.Dials, b.Lamps});
}

// The main switch's dial on the desk below the line voltmeter, a flag read from the seat by its
// shape: frame 1 (open) a bar lying across the desk, frame 2 (closed) a post standing upright,
// frame 0 (neither, as the switch moves) a small block between.
void SaveMainSwitchDial(const fs::path& File) {
  Model m;
  const Vec3 centres[] = {{0.02, 0, 0.005}, {0.02, 0, 0}, {0.02, 0, 0.03}};
  const Vec3 sizes[] = {{0.02, 0.02, 0.02}, {0.014, 0.08, 0.01}, {0.014, 0.014, 0.07}};
  for (int f = 0; f < 3; ++f) {
    m.BeginFrame("frame" + std::to_string(f + 1));
    m.Box(centres[f], sizes[f]);
  }
  fs::create_directories(File.parent_path());
  m.Save(File);
}

void WriteCab(const fs::path& Root, const TChs4Variant& V, const std::string& LocNum,
              const std::string& Name) {
  const std::string folder = std::string(V.CabFolderWord) + LocNum;
  // The console low ahead, the handles and needles small on it; the body far behind. The tap scale
  // and its light stand just above the tap pointer's dial.
  // The needles and the tap pointer turn about X (across the dial): they stand up along Z from their
  // pivot, so the turn sweeps them over the gauge board behind them.
  const Vec3 centres[] = {{0, 0, 0},          {1.1, 0, -0.75},      {0.05, 0, 0},       {0, 0, 0.022},
                          {0.02, 0, 0},       {0.02, 0, 0},         {0.02, 0, 0},       {0, 0, 0.017},
                          {0, 0, 0.022},      LampCentre,           {0, 0, -2},         {1.05, 0.5, -0.404},
                          {1.05, 0.5, -0.404}};
  const Vec3 sizes[] = {{0, 0, 0},          {0.3, 1.6, 0.2},       {0.1, 0.02, 0.02}, {0.002, 0.005, 0.045},
                        {0.04, 0.03, 0.03}, {0.06, 0.06, 0.01},    {0.1, 0.02, 0.02}, {0.002, 0.004, 0.035},
                        {0.002, 0.005, 0.045}, {0.004, 0.022, 0.022}, {16, 3, 0.5},   {0.006, 0.09, 0.01},
                        {0.006, 0.09, 0.01}};
  // The ChS4's handles in the order of the frame and size tables above.
  using H = TChs4CabModels;
  uint32_t H::*const handles[] = {&H::Walls,          &H::Console,    &H::ControllerHandle,
                                  &H::GaugeNeedle,    &H::PacketSwitch, &H::MainSwitchDial,
                                  &H::ReverserHandle, &H::TapPointer, &H::AmmeterNeedle,
                                  &H::Lamp,           &H::Body,       &H::TapScale,
                                  &H::TapScaleLight};
  for (const TChs4CabFile& f : V.CabFiles) {
    const fs::path file = DataFile(Root, folder + f.File);
    if (f.Kind == cfCommonModel) {
      SaveBoxModel(file, 2, {0, 0, 0}, {0.01, 0.05, 0.02});
    } else if (f.Handle == &H::Walls) {
      for (const TChs4CabFile& t : V.CabFiles)
        if (t.Handle == &H::InsideTexture) WriteWallsWithDials(file, DataFile(Root, folder + t.File), V);
    } else if (f.Handle == &H::InsideTexture) {
      continue;  // the walls' picture, written with them
    } else if (f.Handle == &H::Console) {
      SaveCabDesk(file, CabModelFrames[1], centres[1], sizes[1]);
    } else if (f.Handle == &H::MainSwitchDial) {
      SaveMainSwitchDial(file);
    } else if (f.Kind == cfModel) {
      const size_t k = static_cast<size_t>(std::find(std::begin(handles), std::end(handles), f.Handle) - std::begin(handles));
      SaveBoxModel(file, CabModelFrames[k], centres[k], sizes[k]);
    } else {
      const bool body = f.Handle == &H::BodyTexture, console = f.Handle == &H::ConsoleTexture;
      SavePicture(ItemPicture(256, 256, body ? Name : console ? "" : "кабина", console ? Dark : Steel, false), file);
    }
  }
  for (size_t k = 0; k < V.LampTextures.size(); ++k) {
    const bool last = k + 1 == V.LampTextures.size();
    SavePicture(ItemPicture(32, 32, "", k % 3 == 0 ? Red : k % 3 == 1 ? Green : Amber, last),
         DataFile(Root, folder + V.LampTextures[k]));
  }
}

// What the page writer takes of a family model.
TModelPages Pages(const TChs4Model& M) {
  return {[&M] { Chs4LoadModel(M); }, [&M] { ResetChs4State(M.State); }, Chs4HoverRows()};
}

void WriteModel(const fs::path& Root, const TChs4Model& M, const std::string& LocNum,
                const std::string& Name) {
  WriteCab(Root, M.Variant, LocNum, Name);
  WriteModelPages(Root, Pages(M));
  SaveSoundTones(Root, Chs4Tables(M.Variant).Sounds);
}

}  // namespace

void WriteChs4Data(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4Model(), LocNum, "ЧС4");
}

void WriteChs4kvrData(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4kvrModel(), LocNum, "ЧС4КВР");
}

std::vector<TBoardItem> Chs4BoardItems(bool Kvr) {
  const TBoard b = Board(Kvr ? Chs4kvrModel().Variant : Chs4Model().Variant);
  std::vector<TBoardItem> items;
  for (const TDial& d : b.Dials) items.push_back(DialFaceItem(d));
  for (TBoardItem& l : LampItems({BoardBottom, BoardTop, b.Dials, b.Lamps})) items.push_back(std::move(l));
  return items;
}

std::vector<std::pair<std::string, TPageDrawing>> Chs4PageDrawings() { return ModelPageDrawings(Pages(Chs4Model())); }

}  // namespace sample
