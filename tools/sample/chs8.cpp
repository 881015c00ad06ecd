#include "tools/sample/chs8.h"

#include <string>

#include "locos/chs8/chs8_cab.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_load.h"
#include "locos/chs8/chs8_netlist.h"
#include "locos/chs8/chs8_state.h"
#include "tools/sample/cab_dials.h"
#include "tools/sample/cab_models.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/sheets.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

const Rgba Steel{150, 155, 160, 255}, Dark{50, 52, 56, 255}, Red{210, 40, 30, 255},
    Green{40, 180, 70, 255}, Amber{240, 170, 30, 255}, White{240, 240, 235, 255};

// The lamps stand in a row on the gauge board under the meters: the lamp model there, each lamp
// part shifts it along Y.
constexpr Vec3 LampCentre{1.02, -0.3, -0.512};

// A cab model as the cab draws it: as many frames as it shows, placed about its pivot (a part the
// cab places) or where it stands in the cab (a part drawn at the origin). Needles stand up along Z
// from their pivot, so their turn about X sweeps them over the dial.
struct TCabModelShape {
  const char* File;
  int Frames;
  Vec3 Centre, Size;
};
constexpr TCabModelShape CabModelShapes[] = {
    {"\\chs8a.dmd", 2, {0, 0, 0.25}, {3, 16, 0.5}},               // the body ahead, below the eye
    {"\\chs8b.dmd", 1, {0, 0, 2.2}, {3.1, 16, 3}},                 // section 2's body in the world
    {"\\kontroller.dmd", 2, {0.05, 0, 0}, {0.1, 0.02, 0.02}},
    {"\\reversivka.dmd", 3, {0.75, -0.12, -0.55}, {0.1, 0.02, 0.02}},
    // The main switches' dials: a bar about its pivot, across the desk at 0 (off), turned 90 about
    // Z to point ahead when on, so that the two read apart from the seat.
    {"\\limb_gv.dmd", 2, {0, 0, 0.005}, {0.012, 0.05, 0.01}},
    {"\\paketnik.dmd", 8, {0.02, 0, 0}, {0.04, 0.03, 0.03}},      // frames 0..7 of the toggles
    {"\\strelka_man.dmd", 2, {0, 0, 0.022}, {0.002, 0.005, 0.045}},
    {"\\lamp.dmd", 2, LampCentre, {0.004, 0.022, 0.022}},          // shifted along Y per lamp
    {"\\limb_otopl.dmd", 2, {1.0, 0.95, -0.5}, {0.01, 0.06, 0.06}},
    {"\\strelka_amp.dmd", 2, {0, 0, 0.022}, {0.002, 0.005, 0.045}},
    {"\\pss.dmd", 1, {1.05, 0.2, -0.35}, {0.01, 0.03, 0.03}},
    {"\\propusk.dmd", 1, {1.05, 0.25, -0.35}, {0.01, 0.03, 0.03}},
    {"\\lamp_ept.dmd", 2, {0, 0, 0}, {0.01, 0.02, 0.02}},
    {"\\reostat_kontr.dmd", 3, {0.04, 0, 0}, {0.08, 0.02, 0.02}},
    {"\\paketnik2.dmd", 3, {0.9, 0.3, -0.6}, {0.04, 0.03, 0.03}},
};

// The lamps' names by their texture's place in the load's list.
const char* LampName(int32_t Texture) {
  switch (Texture) {
    case 4: return "вспом.";
    case 5: return "850";
    case 6: return "насос";
    case 7: return "вент.";
    case 8: return "компр.";
    case 9: return "зем. с";
    case 10: return "зем. в";
    case 19: return "380 В";
    default: return "";
  }
}

// Every needle with its dial, the lamps with their names, from the cab's own tables.
struct TBoard {
  std::vector<TDial> Dials;
  std::vector<TLampName> Lamps;
};
constexpr double BoardBottom = -0.60, BoardTop = -0.39;
TBoard Board() {
  using namespace chs8_cab;
  std::vector<TDial> dials;
  const char* pressureNames[] = {"ГР, кгс/см²", "ТМ, кгс/см²", "УР, кгс/см²", "ТЦ, кгс/см²", "привод, кгс/см²"};
  for (const TGaugeNeedle& n : GaugeNeedles) {
    TDialScale s;
    s.Base = 130, s.PerUnit = n.K, s.Max = n.K < 20 ? 16 : 10, s.Step = 0.5, s.Numbered = n.K < 20 ? 4 : 2;
    s.Name = pressureNames[(n.Gauge - 1) % 5];
    dials.push_back({{{n.X, n.Y, n.Z}, 14, -17, 0.0445 * n.Scale}, s});
  }
  for (const TMeter& m : Meters) {
    TDialScale s;
    s.Base = m.Base, s.PerUnit = m.Factor;
    switch (m.Value) {
      case mvControlVoltage: s.Max = 90, s.Step = 10, s.Numbered = 3, s.Name = "управл., В"; break;
      case mvEptCurrent: s.Max = 10, s.Step = 1, s.Numbered = 5, s.Name = "ЭПТ, А"; break;
      case mvGauge:
        if (m.Gauge == 8) {
          s.Max = 1000, s.Step = 100, s.Numbered = 5, s.Name = "ТЭД, В";
        } else if (m.Gauge == 17) {
          s.Max = 40, s.Step = 5, s.Numbered = 4, s.Name = "сеть, кВ";
        } else {
          const int wheelset = m.Gauge == 9 ? 5 : m.Gauge == 10 ? 4 : m.Gauge == 11 ? 8 : 1;
          s.Max = 2500, s.Step = 100, s.Numbered = 5, s.Name = "ТЭД " + std::to_string(wheelset) + ", А";
        }
        break;
      case mvBatteryCurrent: s.Min = -60, s.Max = 60, s.Step = 20, s.Numbered = 3, s.Name = "АБ, А"; break;
      case mvLoadSum: s.Max = 150, s.Step = 25, s.Numbered = 2, s.Name = "нагрузка, А"; break;
      case mvBatteryVoltage: s.Max = 100, s.Step = 10, s.Numbered = 5, s.Name = "АБ, В"; break;
      case mvRest: s.Max = 100, s.Step = 10, s.Numbered = 5, s.Name = "резерв"; break;
    }
    dials.push_back({{{1.033, m.Y, m.Z}, 0, -20, 0.0445 * m.Scale, 1.05}, s});
  }
  std::vector<TLampName> lamps;
  for (const TLamp& l : Lamps)
    if (l.Model == mdLamp)
      lamps.push_back({{LampCentre.X + l.X, LampCentre.Y + l.Y, LampCentre.Z + l.Z}, LampName(l.Texture)});
  return {dials, lamps};
}

void WriteWallsWithDials(const fs::path& ModelFile, const fs::path& PictureFile) {
  const TBoard b = Board();
  SaveCabWallsWithDials(ModelFile, PictureFile, {BoardBottom, BoardTop, b.Dials, b.Lamps});
}

std::string CabFile(const TChs8CabFile& F, const std::string& LocNum) {
  return std::string(F.Word) + (F.CabFolder ? LocNum : std::string()) + F.File;
}

void WriteCab(const fs::path& Root, const std::string& LocNum) {
  for (const TChs8CabFile& f : Chs8CabModelFiles()) {
    if (f.Word[0] == '\0') continue;
    const fs::path file = DataFile(Root, CabFile(f, LocNum));
    const std::string name = f.File;
    if (name == "\\cab_stenki.dmd") {
      for (const TChs8CabFile& t : Chs8CabTextureFiles())
        if (std::string(t.File) == "\\inside.bmp") WriteWallsWithDials(file, DataFile(Root, CabFile(t, LocNum)));
    } else if (name == "\\pult.dmd") {
      SaveCabDesk(file, 1, {1.1, 0.3, -0.75}, {0.3, 1.8, 0.2});
    } else {
      for (const TCabModelShape& m : CabModelShapes)
        if (name == m.File) SaveBoxModel(file, m.Frames, m.Centre, m.Size);
    }
  }
  // The cab's own textures; the drive pictures among them are the pages' (model_pages).
  int k = 0;
  for (const TChs8CabFile& f : Chs8CabTextureFiles()) {
    ++k;
    if (!f.CabFolder) continue;
    const std::string name = f.File;
    const fs::path file = DataFile(Root, CabFile(f, LocNum));
    if (name == "\\chs8.bmp")
      SavePicture(ItemPicture(256, 256, "ЧС8", Steel, false), file);
    else if (name == "\\inside.bmp")
      continue;  // the walls' picture, written with them
    else if (name == "\\cab_pult.tga")
      SavePicture(ItemPicture(256, 256, "", Dark, false), file);
    else
      SavePicture(ItemPicture(32, 32, "", k % 3 == 0 ? Red : k % 3 == 1 ? Green : Amber, false), file);
  }
}

TModelPages Pages() {
  TModelPages pages{Chs8Load, ResetChs8State, {}, true};
  // The energy meter whose reading the block 850 pages write, its face light under a dark reading
  // and dark under a light one (the panel's grey is neither).
  for (const TChs8EnergyCounter& c : Chs8EnergyCounters) {
    const int ink = (c.Colour & 0xFF) + (c.Colour >> 8 & 0xFF) + (c.Colour >> 16 & 0xFF);
    const Rgba face = ink < 3 * 128 ? Rgba{238, 238, 230, 255} : Rgba{24, 26, 30, 255};
    pages.Readouts.push_back({c.Page, {c.X - 6, c.Y - 3, c.X + 76, c.Y + 21, "счётчик энергии, кВт·ч"}, face});
  }
  return pages;
}

}  // namespace

Canvas RenderChs8Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet) {
  return RenderTwinSheet(Layout, Sheet, Chs8SheetTwins());
}

void WriteChs8Sheets(const std::filesystem::path& Root) {
  WriteTwinSheets(Root, Chs8SheetLayout(), Chs8SheetRows(), Chs8SheetTwins());
}

void WriteChs8Data(const fs::path& Root, const std::string& LocNum) {
  WriteCab(Root, LocNum);
  WriteModelPages(Root, Pages());
  SaveSoundTones(Root, Chs8SoundRows());
}

std::vector<std::pair<std::string, TPageDrawing>> Chs8PageDrawings() { return ModelPageDrawings(Pages()); }

std::vector<TBoardItem> Chs8BoardItems() {
  const TBoard b = Board();
  std::vector<TBoardItem> items;
  for (const TDial& d : b.Dials) items.push_back(DialFaceItem(d));
  for (TBoardItem& l : LampItems({BoardBottom, BoardTop, b.Dials, b.Lamps})) items.push_back(std::move(l));
  return items;
}

}  // namespace sample
