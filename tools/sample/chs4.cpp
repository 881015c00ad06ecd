#include "tools/sample/chs4.h"

#include <algorithm>
#include <map>
#include <set>

#include "locos/chs4/chs4_load.h"
#include "base/load_errors.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "locos/chs4/chs4_state.h"
#include "locos/chs4kvr/chs4kvr_load.h"
#include "locos/chs4kvr/chs4kvr_state.h"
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

// --- The model loaded into the shared tables, to draw its pages from the records ---------------

// What the load asked the engine for, by handle (handle k is entry k - 1): file and colour key.
struct TAsked {
  std::string File;
  int32_t ColourKey = -1;
};
std::vector<TAsked> Asked;

uint32_t Ask(const char* File, int32_t ColourKey) {
  Asked.push_back({File, ColourKey});
  return static_cast<uint32_t>(Asked.size());
}

const TAsked* AskedFor(uint32_t Handle) {
  return Handle >= 1 && Handle <= Asked.size() ? &Asked[Handle - 1] : nullptr;
}

template <class F>
struct TQuiet;
template <class R, class... A>
struct TQuiet<R (*)(A...)> {
  static R Call(A...) { return R(); }
};

// Runs the model's own load into the shared tables with an engine that does nothing but hand out
// handles and keep the names asked for; the engine's entry points are put back afterwards.
void LoadRecorded(const TChs4Model& M) {
#define SAMPLE_SAVE(ret, name, params) const auto saved_##name = name;
  TESSAROTH_ENTRY_POINTS(SAMPLE_SAVE)
#undef SAMPLE_SAVE
#define SAMPLE_QUIET(ret, name, params) name = &TQuiet<decltype(name)>::Call;
  TESSAROTH_ENTRY_POINTS(SAMPLE_QUIET)
#undef SAMPLE_QUIET
  LoadTextureFromFile = [](const char* File, int32_t, int32_t Key) -> uint32_t { return Ask(File, Key); };
  LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t { return Ask(File, -1); };
  LoadTGATexture = [](const char* File, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = Ask(File, -1);
    return 1;
  };
  Asked.clear();
  ResetModelTables();
  Chs4LoadModel(M);
  ClearLoadErrors();  // the files are what this writer is about to write
#define SAMPLE_RESTORE(ret, name, params) name = saved_##name;
  TESSAROTH_ENTRY_POINTS(SAMPLE_RESTORE)
#undef SAMPLE_RESTORE
}

// The page's marks from the registered records: every control with a page, indicator, breaker,
// cock, valve, door, terminal and, on page 1, the hot spots of the other pages and the machines.
std::map<int, std::vector<TPageMark>> PageMarks() {
  std::map<int, std::vector<TPageMark>> marks;
  auto box = [&](int Page, int X, int Y, double W, double H, std::string Label) {
    marks[Page].push_back({X, Y, X + static_cast<int>(W), Y + static_cast<int>(H), std::move(Label)});
  };
  for (const TWalkPage& p : Cab.WalkPages)
    if (p.ParentPage > 0) marks[p.ParentPage].push_back({p.HotX1, p.HotY1, p.HotX2, p.HotY2, p.Title});
  for (const TSwitch& c : Cab.Switches)
    if (c.Page > 0) box(c.Page, c.X, c.Y, 64 * c.Scale, 96 * c.Scale, std::to_string(c.Id));
  for (const TIndicator& i : Cab.Indicators)
    box(i.Page, i.X, i.Y, 64 * i.Scale, 64 * i.Scale, std::to_string(i.ElementId));
  for (const TBreaker& b : Cab.Breakers)
    box(b.Page, b.X, b.Y, 64 * b.Scale, 159 * b.Scale, "А" + std::to_string(b.ElementId));
  for (const TCock& c : Air.Cocks)
    box(c.Page, c.X - 32 * c.Scale, c.Y - 32 * c.Scale, 64 * c.Scale, 64 * c.Scale,
        "кран " + std::to_string(c.Id));
  for (const TAirPipe& v : Air.AirPipes)
    if (v.Page > 0) box(v.Page, v.X, v.Y, 40 * v.Scale, 40 * v.Scale, "ЭПВ " + std::to_string(v.Id));
  for (const TDoor& d : Cab.Doors) marks[d.Page].push_back({d.X1, d.Y1, d.X2, d.Y2, ""});
  for (const TMachine& m : Cab.Machines) marks[1].push_back({m.X1, m.Y1, m.X2, m.Y2, ""});
  for (const TTerminal& t : Cab.Terminals)
    marks[t.Page].push_back({t.X - t.Radius, t.Y - t.Radius, t.X + t.Radius, t.Y + t.Radius, ""});
  return marks;
}

// Each walk page whose picture is its own, drawn with the page's marks.
void WritePages(const fs::path& Root) {
  const std::map<int, std::vector<TPageMark>> marks = PageMarks();
  uint16_t previous = 0;
  for (int32_t p = 1; p <= Cab.WalkPages.Count(); ++p) {
    const TWalkPage& page = Cab.WalkPages[p];
    const TAsked* asked = AskedFor(page.Picture);
    if (asked == nullptr || page.Picture == previous) continue;
    previous = page.Picture;
    const auto it = marks.find(p);
    Save(RenderPage(page.Title, it != marks.end() ? it->second : std::vector<TPageMark>{}),
         DataFile(Root, asked->File));
  }
}

// Every picture the records show: drive pictures, machine frames, control and indicator
// pictures, doors and the running gear's.
void WritePictures(const fs::path& Root) {
  std::set<std::string> done;
  auto item = [&](uint32_t Handle, int W, int H, const std::string& Label, Rgba Face) {
    const TAsked* asked = AskedFor(Handle);
    if (asked == nullptr || !done.insert(asked->File).second) return;
    Save(ItemPicture(W, H, Label, Face, asked->ColourKey != -1), DataFile(Root, asked->File));
  };
  for (int32_t k = 1; k <= Res.CabTextures.Count(); ++k)
    item(Res.CabTextures[k], 160, 120, "ПС " + std::to_string(5 * k + 5), Steel);
  for (const TAuxMachine& m : Cab.AuxMachines)
    for (int k = 1; k <= 3; ++k) {
      const TAsked* asked = AskedFor(m.Frames[k]);
      if (asked == nullptr || !done.insert(asked->File).second) continue;
      Save(ItemPicture(128, 128, std::to_string(k), k == 2 ? Steel : Dark, true), DataFile(Root, asked->File));
    }
  for (const TSwitch& c : Cab.Switches)
    for (int p = 0; p <= 9; ++p) item(c.Pictures[p], 64, 96, std::to_string(p), p == 0 ? Dark : Green);
  for (const TIndicator& i : Cab.Indicators)
    for (int s = -2; s <= 2; ++s)
      item(i.Pictures[s], 64, 64, std::to_string(s), s >= 1 ? Green : s == 0 ? Red : Dark);
  for (const TDoor& d : Cab.Doors) {
    const TAsked* asked = AskedFor(d.Picture);
    if (asked == nullptr || !done.insert(asked->File).second) continue;
    // A TGA door keeps its alpha: a half-see-through panel with an opaque frame.
    Canvas c = ItemPicture(d.X2 - d.X1, d.Y2 - d.Y1, "дверь", Steel, false);
    if (IsTga(asked->File)) {
      c.Fill({150, 155, 160, 160});
      c.Frame(0, 0, c.Width(), c.Height(), 8, Dark);
    }
    Save(c, DataFile(Root, asked->File));
  }
  for (const TBogie& b : Gear.Bogies) item(b.Picture, 400, 96, "тележка", Dark);
  for (const TWheelset& w : Gear.Wheelsets) item(w.Picture, 128, 128, "", Dark);
  for (const THandBrake& h : Gear.HandBrakes) {
    item(h.Pictures[0], 48, 96, "0", Dark);
    item(h.Pictures[1], 48, 96, "1", Red);
  }
}

void WriteModel(const fs::path& Root, const TChs4Model& M, const std::string& LocNum,
                const std::string& Name) {
  WriteCab(Root, M.Variant, LocNum, Name);
  LoadRecorded(M);
  WritePages(Root);
  WritePictures(Root);
  ResetModelTables();
  ResetChs4State(M.State);
  WriteSounds(Root, M.Variant);
}

}  // namespace

void WriteChs4Data(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4Model(), LocNum, "ЧС4");
}

void WriteChs4kvrData(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4kvrModel(), LocNum, "ЧС4КВР");
}

}  // namespace sample
