#include "tools/sample/chs4.h"

#include <algorithm>
#include <map>
#include <set>

#include "locos/chs4/chs4_load.h"
#include "locos/chs4kvr/chs4kvr_load.h"
#include "tools/sample/media.h"
#include "tools/sample/pages.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

const Rgba Steel{150, 155, 160, 255}, Dark{50, 52, 56, 255}, Red{210, 40, 30, 255},
    Green{40, 180, 70, 255}, Amber{240, 170, 30, 255}, White{240, 240, 235, 255};

// Frames of the cab models, in the handle order of the model table: as many as the cab draws
// (the needles, pointer, lamps and scale light are drawn at frame 1).
constexpr int CabModelFrames[] = {1, 2, 2, 2, 8, 3, 3, 2, 2, 2, 1, 1, 2};

bool IsTga(const std::string& File) {
  return File.size() >= 4 && File.compare(File.size() - 4, 4, ".tga") == 0;
}

void Save(const Canvas& C, const fs::path& File) {
  fs::create_directories(File.parent_path());
  if (IsTga(File.string()))
    C.SaveTga(File);
  else
    C.SaveBmp(File);
}

// A box model of Frames frames, each a little turned so the frames differ.
void SaveModel(const fs::path& File, int Frames, Vec3 Centre, Vec3 Size) {
  Model m;
  for (int f = 0; f < Frames; ++f) {
    m.BeginFrame("frame" + std::to_string(f + 1));
    m.Box({Centre.X + 0.01 * f, Centre.Y, Centre.Z}, Size);
  }
  fs::create_directories(File.parent_path());
  m.Save(File);
}

// The cab frame: X ahead, Y to the left, Z up, the eye near the origin. The walls are the back
// and the two sides behind the windscreen, so the line ahead stays in view.
void SaveWalls(const fs::path& File) {
  Model m;
  m.BeginFrame("walls");
  m.Quad({-1.2, 1.3, -1.5}, {-1.2, -1.3, -1.5}, {-1.2, -1.3, 1.2}, {-1.2, 1.3, 1.2});
  m.Quad({-1.2, -1.3, -1.5}, {0.2, -1.3, -1.5}, {0.2, -1.3, 1.2}, {-1.2, -1.3, 1.2});
  m.Quad({0.2, 1.3, -1.5}, {-1.2, 1.3, -1.5}, {-1.2, 1.3, 1.2}, {0.2, 1.3, 1.2});
  fs::create_directories(File.parent_path());
  m.Save(File);
}

void WriteCab(const fs::path& Root, const TChs4Variant& V, const std::string& LocNum,
              const std::string& Name) {
  const std::string folder = std::string(V.CabFolderWord) + LocNum;
  // The console low ahead, the handles and needles small on it; the body far behind.
  const Vec3 centres[] = {{0, 0, 0},          {1.1, 0, -0.75},      {0.05, 0, 0},       {0.02, 0, 0},
                          {0.02, 0, 0},       {0.02, 0, 0},         {0.02, 0, 0},       {0.02, 0, 0},
                          {0.02, 0, 0},       {0, 0, 0},            {0, 0, -2},         {1.05, 0.5, -0.45},
                          {1.05, 0.5, -0.45}};
  const Vec3 sizes[] = {{0, 0, 0},          {0.3, 1.6, 0.2},       {0.1, 0.02, 0.02}, {0.04, 0.004, 0.002},
                        {0.04, 0.03, 0.03}, {0.06, 0.06, 0.01},    {0.1, 0.02, 0.02}, {0.03, 0.003, 0.002},
                        {0.04, 0.004, 0.002}, {0.02, 0.02, 0.02},  {16, 3, 0.5},      {0.01, 0.12, 0.03},
                        {0.01, 0.12, 0.03}};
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
      SaveModel(file, 2, {0, 0, 0}, {0.01, 0.05, 0.02});
    } else if (f.Handle == &H::Walls) {
      SaveWalls(file);
    } else if (f.Kind == cfModel) {
      const size_t k = static_cast<size_t>(std::find(std::begin(handles), std::end(handles), f.Handle) - std::begin(handles));
      SaveModel(file, CabModelFrames[k], centres[k], sizes[k]);
    } else {
      const bool body = f.Handle == &H::BodyTexture, console = f.Handle == &H::ConsoleTexture;
      Save(ItemPicture(256, 256, body ? Name : console ? "пульт" : "кабина", console ? Dark : Steel, false), file);
    }
  }
  for (size_t k = 0; k < V.LampTextures.size(); ++k) {
    const bool last = k + 1 == V.LampTextures.size();
    Save(ItemPicture(32, 32, "", k % 3 == 0 ? Red : k % 3 == 1 ? Green : Amber, last),
         DataFile(Root, folder + V.LampTextures[k]));
  }
}

void WriteSounds(const fs::path& Root, const TChs4Variant& V) {
  double frequency = 110;
  for (const TChs4SoundRow& row : Chs4Tables(V).Sounds) {
    Sound s;
    s.Tone(0, 0.5, frequency, 0.3, 3);
    s.Envelope(0, 0.5, 0.01, 0.2);
    const fs::path file = DataFile(Root, row.File);
    fs::create_directories(file.parent_path());
    s.Save(file);
    frequency *= 1.25;
  }
}

// The page's marks from the tables: every control with pictures, indicator, breaker, cock, valve,
// door, terminal block and, on page 1, the hot spots of the other pages and the machines.
std::map<int, std::vector<TPageMark>> PageMarks(const TChs4Variant& V) {
  const TChs4Tables T = Chs4Tables(V);
  std::map<int, std::vector<TPageMark>> marks;
  auto box = [&](int Page, int X, int Y, double W, double H, std::string Label) {
    marks[Page].push_back({X, Y, X + static_cast<int>(W), Y + static_cast<int>(H), std::move(Label)});
  };
  for (size_t p = 1; p < V.Pages.size(); ++p) {
    const TChs4PageRow& r = V.Pages[p];
    marks[1].push_back({r.HotX1, r.HotY1, r.HotX2, r.HotY2, r.Title});
  }
  for (const TChs4ControlRow& c : T.Controls)
    if (c.Page > 0) box(c.Page, c.X, c.Y, 64 * c.Scale, 96 * c.Scale, std::to_string(c.Id));
  for (const TChs4IndicatorRow& i : T.Indicators)
    box(i.Page, i.X, i.Y, 64 * i.Scale, 64 * i.Scale, std::to_string(std::abs(i.Element)));
  for (const TChs4BreakerRow& b : V.Breakers)
    box(b.Page, b.X, b.Y, 64 * b.Scale, 159 * b.Scale, "А" + std::to_string(b.Element));
  for (const TChs4CockRow& c : V.Cocks)
    box(c.Page, c.X - 32 * c.Scale, c.Y - 32 * c.Scale, 64 * c.Scale, 64 * c.Scale,
        "кран " + std::to_string(c.Id));
  for (const TChs4ValveRow& v : V.Valves)
    box(v.Page, v.X, v.Y, 40 * v.Scale, 40 * v.Scale, "ЭПВ " + std::to_string(v.Id));
  for (const TChs4DoorRow& d : T.Doors) marks[d.Page].push_back({d.X1, d.Y1, d.X2, d.Y2, ""});
  for (const TChs4MachineRow& m : V.Machines)
    marks[1].push_back({m.X1, m.Y1, m.X2, m.Y2, ""});
  auto terminal = [&](int Page, int X, int Y, int R) {
    marks[Page].push_back({X - R, Y - R, X + R, Y + R, ""});
  };
  for (const TChs4TerminalRun& run : V.TerminalRuns) {
    if (const TChs4TerminalGrid* g = run.Grid)
      for (int16_t x : g->Xs)
        for (int16_t y : g->Ys) terminal(g->Page, x, y, g->Radius);
    for (const TChs4TerminalRow& t : run.Rows) terminal(t.Page, t.X, t.Y, t.Radius);
    if (const TChs4SwapGroup* g = run.Swap)
      for (size_t k = 0; k < g->Xs.size(); ++k) terminal(g->Page, g->Xs[k], g->Ys[k], g->Radius);
  }
  return marks;
}

void WritePages(const fs::path& Root, const TChs4Variant& V) {
  const std::map<int, std::vector<TPageMark>> marks = PageMarks(V);
  for (size_t p = 0; p < V.Pages.size(); ++p) {
    const TChs4PageRow& r = V.Pages[p];
    if (r.Picture[0] == '\0') continue;
    const auto it = marks.find(static_cast<int>(p) + 1);
    Save(RenderPage(r.Title, it != marks.end() ? it->second : std::vector<TPageMark>{}),
         DataFile(Root, Chs4Picture(V, r.Picture)));
  }
}

void WritePictures(const fs::path& Root, const TChs4Variant& V) {
  std::set<std::string> done;
  // A picture of the model, from its folder (Chs4Picture) unless it keeps the ChS4's.
  auto item = [&](const char* File, int W, int H, const std::string& Label, Rgba Face, bool Keyed,
                  bool BaseFolder = false) {
    if (File == nullptr || File[0] == '\0') return;
    const std::string file = BaseFolder ? std::string(File) : Chs4Picture(V, File);
    if (!done.insert(file).second) return;
    Save(ItemPicture(W, H, Label, Face, Keyed), DataFile(Root, file));
  };
  for (size_t k = 0; k < V.DrivePictures.size(); ++k)
    item(V.DrivePictures[k], 160, 120, "ПС " + std::to_string(5 * (k + 1) + 5), Steel, false);
  for (const TChs4AuxMachineRow& m : V.AuxMachines)
    if (m.Frames[0] != '\0')
      for (int k = 1; k <= 3; ++k)
        item((std::string(m.Frames) + std::to_string(k) + ".bmp").c_str(), 128, 128,
             std::to_string(k), k == 2 ? Steel : Dark, true);
  const TChs4Tables T = Chs4Tables(V);
  for (const TChs4ControlRow& c : T.Controls)
    for (int p = 0; p < 3; ++p)
      item(c.Pictures[p], 64, 96, std::to_string(p), p == 0 ? Dark : Green, c.ColourKey != -1);
  for (const TChs4IndicatorGroup& g : T.IndicatorGroups)
    for (int s = 0; s < 5; ++s)
      item(g.Pictures[s], 64, 64, std::to_string(s - 2), s >= 3 ? Green : s == 2 ? Red : Dark,
           g.ColourKey != -1, g.BaseFolder);
  for (const TChs4DoorRow& d : T.Doors) {
    const std::string picture = Chs4Picture(V, d.Picture);
    if (picture.empty() || !done.insert(picture).second) continue;
    // A TGA door keeps its alpha: a half-see-through panel with an opaque frame.
    Canvas c = ItemPicture(d.X2 - d.X1, d.Y2 - d.Y1, "дверь", Steel, false);
    if (IsTga(picture)) {
      c.Fill({150, 155, 160, 160});
      c.Frame(0, 0, c.Width(), c.Height(), 8, Dark);
    }
    Save(c, DataFile(Root, picture));
  }
  item(V.BogiePicture, 400, 96, "тележка", Dark, true);
  item(V.WheelPicture, 128, 128, "", Dark, true);
  item(V.HandBrakePictures[0], 48, 96, "0", Dark, false);
  item(V.HandBrakePictures[1], 48, 96, "1", Red, false);
}

void WriteModel(const fs::path& Root, const TChs4Variant& V, const std::string& LocNum,
                const std::string& Name) {
  WriteCab(Root, V, LocNum, Name);
  WritePages(Root, V);
  WritePictures(Root, V);
  WriteSounds(Root, V);
}

}  // namespace

void WriteChs4Data(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4Variant(), LocNum, "ЧС4");
}

void WriteChs4kvrData(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4kvrVariant(), LocNum, "ЧС4КВР");
}

}  // namespace sample
