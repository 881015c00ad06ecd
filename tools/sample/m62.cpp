#include "tools/sample/m62.h"

#include <string>
#include <vector>

#include "locos/m62/m62_cab.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_load.h"
#include "locos/m62/m62_state.h"
#include "tools/sample/cab_dials.h"
#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"

namespace sample {

namespace {

namespace fs = std::filesystem;

// The gauges of the desk as the cab turns their needles: a dial behind each black needle (the
// brake pipe's red one shares the main reservoir's), with its range and name.
std::vector<TDial> GaugeDials() {
  const struct {
    int32_t Gauge;
    double Max;
    const char* Name;
  } faces[] = {{4, 6, "ТЦ, кгс/см²"}, {3, 12, "ГР/ТМ, кгс/см²"}, {1, 8, "УР, кгс/см²"}};
  std::vector<TDial> dials;
  for (const auto& f : faces)
    for (const TM62Needle& n : M62Needles) {
      if (n.Gauge != f.Gauge) continue;
      TNeedlePlace place{{n.X, n.Y, n.Z}, 0, 0, 0.04, 1.4};
      place.TurnsAboutY = true, place.AngleX = M62NeedleTilt;
      TDialScale s;
      s.Base = n.Base, s.PerUnit = n.PerBar, s.Max = f.Max, s.Step = 0.5, s.Numbered = 4, s.Name = f.Name;
      dials.push_back({place, s});
    }
  return dials;
}

// One mesh per model. Handles, the toggle and the needles pivot at the origin, where the cab
// drawing places and turns them.
void WriteModels(const fs::path& Folder) {
  const struct {
    const char* File;
    Vec3 Centre, Size;
  } parts[] = {
      {"cab_pult.dmd", {0.75, 7.7, 2.5}, {1.3, 0.5, 0.35}},         // the desk below the handles
      {"kuzov.dmd", {0.0, 7.0, 1.8}, {3.0, 0.05, 2.4}},             // the front wall of the cab
      {"kontroller.dmd", {0.0, 0.0, 0.06}, {0.015, 0.015, 0.12}},   // controller handle
      {"reversivka.dmd", {0.0, 0.0, 0.05}, {0.012, 0.012, 0.1}},    // reverser handle
      {"tumb.dmd", {0.0, 0.0, 0.015}, {0.006, 0.006, 0.03}},        // fuel-pump toggle
      {"strelka_black.dmd", {0.0, 0.0, 0.02}, {0.003, 0.001, 0.04}},  // black needle
      {"strelka_red.dmd", {0.0, 0.0, 0.02}, {0.003, 0.001, 0.04}},    // red needle
      {"pss.dmd", {0.0, 0.0, 0.0}, {0.03, 0.01, 0.03}},               // vigilance lamp
  };
  // The front wall carries the gauges' faces: its picture is the wall's colour with a dial in a
  // cell for each gauge.
  Canvas body(1024, 1024, Rgba{150, 160, 150, 255});
  body.Speckle(5000, 63);
  const std::vector<TDial> dials = GaugeDials();
  for (const auto& p : parts) {
    Model m;
    m.BeginFrame(p.File);
    if (std::string(p.File) == "kuzov.dmd") {
      m.Box(p.Centre, p.Size, 0.01, 0.2, 0.99, 0.8);  // a plain corner of the picture
      AddDialFaces(m, body, 256, dials);
    } else {
      m.Box(p.Centre, p.Size);
    }
    m.Save(Folder / p.File);
  }
  Canvas desk(64, 64, Rgba{70, 90, 80, 255});
  desk.Speckle(300, 62);
  desk.SaveTga(Folder / "cab_pult.tga");
  body.SaveTga(Folder / "kuzov.tga");
}

// Ten distinct tones, one per slot, by the load's sound table.
void WriteSounds(const fs::path& Root) {
  int k = 0;
  for (const TSoundRow& s : M62Sounds) {
    Sound wav;
    const double seconds = s.Looping ? 1.0 : 0.6;
    wav.Tone(0, seconds, 60.0 + 35.0 * k++, 0.3, 3);
    if (!s.Looping) wav.Envelope(0, seconds, 0.05, 0.4);
    wav.Save(DataFile(Root, s.File));
  }
}

}  // namespace

void WriteM62(const fs::path& Root) {
  const fs::path folder = DataFile(Root, "Data\\m62\\001\\");
  fs::create_directories(folder);
  WriteModels(folder);
  WriteSounds(Root);
  // The machine room and every picture its records show, drawn from what the load registers.
  WriteModelPages(Root, {M62Load, ResetM62State, {}});
}

std::vector<TBoardItem> M62BoardItems() {
  std::vector<TBoardItem> items;
  for (const TDial& d : GaugeDials()) items.push_back(DialFaceItem(d));
  return items;
}

}  // namespace sample
