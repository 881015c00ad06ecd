#include "tools/sample/model_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "base/load_errors.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "core/cab_controls.h"
#include "locos/common/load_rows.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

const Rgba Steel{150, 155, 160, 255}, Dark{50, 52, 56, 255}, Red{210, 40, 30, 255}, Green{40, 180, 70, 255},
    Amber{240, 170, 30, 255}, White{240, 240, 235, 255};

bool IsTga(const std::string& File) {
  return File.size() >= 4 && File.compare(File.size() - 4, 4, ".tga") == 0;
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

}  // namespace

void LoadRecorded(const std::function<void()>& Load) {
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
  Load();
  ClearLoadErrors();  // the files are what the writer is about to write
#define SAMPLE_RESTORE(ret, name, params) name = saved_##name;
  TESSAROTH_ENTRY_POINTS(SAMPLE_RESTORE)
#undef SAMPLE_RESTORE
}

std::string RecordedFile(uint32_t Handle) {
  const TAsked* asked = AskedFor(Handle);
  return asked != nullptr ? asked->File : std::string();
}

void SavePicture(const Canvas& C, const fs::path& File) {
  fs::create_directories(File.parent_path());
  if (IsTga(File.string()))
    C.SaveTga(File);
  else
    C.SaveBmp(File);
}

// A wheel seen from the side: tyre, spokes and hub on the colour key, so its turning shows.
Canvas WheelPicture(int Side) {
  Canvas c(Side, Side, {0, 0, 255, 255});
  const double m = Side / 2.0, r = Side / 2.0 - 1;
  c.FillCircle(m, m, r, Dark);
  c.Ring(m, m, r - r / 10, r / 10, Steel);
  for (int k = 0; k < 4; ++k) {
    const double a = k * 3.14159265358979 / 4;
    c.Line(m - r * 0.8 * std::cos(a), m - r * 0.8 * std::sin(a), m + r * 0.8 * std::cos(a), m + r * 0.8 * std::sin(a),
           r / 10, Steel);
  }
  c.FillCircle(m, m, r / 5, Red);
  return c;
}

namespace {

// --- Picture sizes from the page layout ------------------------------------------------------

// A picture's natural size before the layout trims it.
struct TSize {
  int W = 0, H = 0;
};
// Controls and indicators no larger than the bounds their models' jumper points keep clear of.
constexpr TSize SwitchSize{ControlPictureBound.W, ControlPictureBound.H},
    IndicatorSize{IndicatorPictureBound.W, IndicatorPictureBound.H}, HandBrakeSize{32, 96}, AuxMachineSize{128, 128};
constexpr int MinSide = 10, Gap = 2;
// The running gear's pictures: a bogie frame and a wheel's side.
constexpr int BogieWidth = 400, BogieHeight = 96;

// A side in whole pixels, to the nearest.
int Side(double Pixels) { return static_cast<int>(std::lround(Pixels)); }

// Where one picture is shown: its page, top-left corner and scale.
struct TPlacement {
  int Page = 0;
  double X = 0, Y = 0, Scale = 1;
};

// The top-left corners of everything clicked on a page: a picture stops short of the next one to
// its right and below, so neighbours on a panel never cover each other.
std::map<int, std::vector<std::pair<double, double>>> Corners() {
  std::map<int, std::vector<std::pair<double, double>>> corners;
  for (const TSwitch& c : Cab.Switches) corners[c.Page].push_back({c.X, c.Y});
  for (const TIndicator& i : Cab.Indicators) corners[i.Page].push_back({i.X, i.Y});
  for (const TBreaker& b : Cab.Breakers) corners[b.Page].push_back({b.X, b.Y});
  for (const TCock& c : Air.Cocks) corners[c.Page].push_back({c.X - 32.0 * c.Scale, c.Y - 32.0 * c.Scale});
  for (const TAirPipe& v : Air.AirPipes) corners[v.Page].push_back({v.X, v.Y});
  for (const THandBrake& h : Gear.HandBrakes) corners[h.Page].push_back({h.X, h.Y});
  for (const TAuxMachine& m : Cab.AuxMachines) corners[m.Page].push_back({m.X, m.Y});
  return corners;
}

// The largest size up to Natural that every placement of one picture leaves on its page and short
// of its neighbours: a neighbour on the same row limits the width, one in the same column the
// height (a neighbour within half the picture's height or width). Items registered at the same point are alternatives (one shows at a time).
// A page's picture is the screen's size, or, where a record lies beyond it, as large as holds every
// record with room for its picture (the page then scrolls).
constexpr int BeyondRoom = 160;
using TPageSizes = std::map<int, TSize>;
TPageSizes PageSizes(const std::map<int, std::vector<std::pair<double, double>>>& Corners) {
  TPageSizes sizes;
  auto reach = [&](int Page, double X, double Y) {
    TSize& s = sizes.try_emplace(Page, TSize{PageWidth, PageHeight}).first->second;
    if (X >= PageWidth) s.W = std::max(s.W, Side(X) + BeyondRoom);
    if (Y >= PageHeight) s.H = std::max(s.H, Side(Y) + BeyondRoom);
  };
  for (const auto& [page, corners] : Corners)
    for (const auto& [x, y] : corners) reach(page, x, y);
  for (const TTerminal& t : Cab.Terminals) reach(t.Page, t.X + t.Radius, t.Y + t.Radius);
  for (const TDoor& d : Cab.Doors) reach(d.Page, d.X2, d.Y2);
  for (const TWalkPage& p : Cab.WalkPages)
    if (p.ParentPage > 0) reach(p.ParentPage, p.HotX2, p.HotY2);
  return sizes;
}

TSize PageSize(const TPageSizes& Sizes, int Page) {
  const auto it = Sizes.find(Page);
  return it != Sizes.end() ? it->second : TSize{PageWidth, PageHeight};
}

TSize FitSize(TSize Natural, const std::vector<TPlacement>& Places,
              const std::map<int, std::vector<std::pair<double, double>>>& Corners, const TPageSizes& Pages) {
  TSize fit = Natural;
  for (const TPlacement& p : Places) {
    double w = fit.W * p.Scale, h = fit.H * p.Scale;
    const TSize page = PageSize(Pages, p.Page);
    w = std::min(w, page.W - p.X);
    h = std::min(h, page.H - p.Y);
    const auto it = Corners.find(p.Page);
    if (it != Corners.end())
      for (const auto& [x, y] : it->second) {
        if (x == p.X && y == p.Y) continue;
        if (x > p.X && std::abs(y - p.Y) < h / 2) w = std::min(w, x - p.X - Gap);
      }
    if (it != Corners.end())
      for (const auto& [x, y] : it->second) {
        if (x == p.X && y == p.Y) continue;
        if (y > p.Y && std::abs(x - p.X) < w / 2) h = std::min(h, y - p.Y - Gap);
      }
    fit.W = std::max(MinSide, std::min(fit.W, static_cast<int>(w / p.Scale + 1e-6)));
    fit.H = std::max(MinSide, std::min(fit.H, static_cast<int>(h / p.Scale + 1e-6)));
  }
  return fit;
}

// The size of each picture file the pages show, fitted to all its placements (a file loaded more
// than once is one picture).
using TSizes = std::map<std::string, TSize>;
TSizes PictureSizes() {
  std::map<std::string, std::pair<TSize, std::vector<TPlacement>>> uses;
  auto use = [&](uint32_t Handle, TSize Natural, TPlacement Place) {
    const TAsked* asked = AskedFor(Handle);
    if (asked == nullptr) return;
    auto& u = uses[asked->File];
    u.first = Natural;
    u.second.push_back(Place);
  };
  for (const TSwitch& c : Cab.Switches)
    for (int p = 0; p <= 9; ++p) use(c.Pictures[p], SwitchSize, {c.Page, double(c.X), double(c.Y), c.Scale});
  for (const TIndicator& i : Cab.Indicators)
    for (int s = -2; s <= 2; ++s) use(i.Pictures[s], IndicatorSize, {i.Page, double(i.X), double(i.Y), i.Scale});
  for (const THandBrake& h : Gear.HandBrakes)
    for (int s = 0; s <= 1; ++s) use(h.Pictures[s], HandBrakeSize, {h.Page, double(h.X), double(h.Y), h.Scale});
  const auto corners = Corners();
  const TPageSizes pages = PageSizes(corners);
  for (const TAuxMachine& m : Cab.AuxMachines) {
    // A fan alone on its page fills it, centred; a machine on the plan fills its hot spot.
    TSize natural = AuxMachineSize;
    const TSize page = PageSize(pages, m.Page);
    const bool alone = std::none_of(Cab.Switches.begin(), Cab.Switches.end(),
                                    [&](const TSwitch& c) { return c.Page == m.Page; }) &&
                       std::none_of(Air.Cocks.begin(), Air.Cocks.end(), [&](const TCock& c) { return c.Page == m.Page; });
    if (alone && m.Page > 1)
      natural = {Side((page.W - 2 * m.X) / m.Scale), Side((page.H - 2 * m.Y) / m.Scale)};
    for (const TMachine& hot : Cab.Machines)
      if (hot.ElementId == m.ElementId && m.Page == 1)
        natural = {Side((hot.X2 - hot.X1) / m.Scale), Side((hot.Y2 - hot.Y1) / m.Scale)};
    for (int k = 1; k <= 3; ++k) use(m.Frames[k], natural, {m.Page, double(m.X), double(m.Y), m.Scale});
  }
  TSizes sizes;
  for (const auto& [file, u] : uses) sizes[file] = FitSize(u.first, u.second, corners, pages);
  return sizes;
}

// The pictures the models written so far into a world have written, by world and file, at their
// sizes: a picture that several models show (as data\loc\tumb1b.bmp) is written once, by the
// first, and the later ones outline it at that size, so every page shows it as it is clicked.
std::map<std::pair<std::string, std::string>, TSize> Written;
std::string WorldRoot;  // the world being written; "" while only drawing

// Whether an earlier model wrote File into the world at Root (and it is still there).
bool WrittenBefore(const fs::path& Root, const std::string& File) {
  return !WorldRoot.empty() && Written.count({WorldRoot, File}) > 0 && fs::exists(DataFile(Root, File));
}

// Takes the size a picture already written into this world has.
void KeepWrittenSizes(const fs::path& Root, TSizes& Sizes) {
  for (auto& [file, size] : Sizes)
    if (WrittenBefore(Root, file)) size = Written[{WorldRoot, file}];
}

TSize SizeOf(const TSizes& Sizes, uint32_t Handle, TSize Natural) {
  const TAsked* asked = AskedFor(Handle);
  const auto it = asked != nullptr ? Sizes.find(asked->File) : Sizes.end();
  return it != Sizes.end() ? it->second : Natural;
}

// The name the model's sheets give an element (the first hover row that lists it), else its id.
std::span<const THoverRow> NameRows;
bool TerminalWires = false;
std::span<const char* const> PageNames;
std::vector<TPageReadout> Readouts;

// A page's title, or where it has none the name the model gives it.
std::string PageName(int32_t Page) {
  const std::string& title = Cab.WalkPages[Page].Title;
  const size_t k = static_cast<size_t>(Page - 1);
  return title.empty() && Page >= 1 && k < PageNames.size() ? std::string(PageNames[k]) : title;
}
std::string ElementName(int32_t Id) {
  for (const THoverRow& row : NameRows) {
    std::istringstream ids(row.Elements);
    for (int64_t id = 0; ids >> id;)
      if (id == Id) return row.Name;
  }
  return std::to_string(Id);
}

// The page's marks from the registered records: every control with a page, indicator, breaker,
// cock, valve, door, terminal and, on page 1, the hot spots of the other pages and the machines
// (one mark for machines that share a box, named after each of them once).
std::map<int, std::vector<TPageMark>> PageMarks(const TSizes& Sizes) {
  std::map<int, std::vector<TPageMark>> marks;
  auto box = [&](int Page, int X, int Y, double W, double H, std::string Label) {
    marks[Page].push_back({X, Y, X + static_cast<int>(W), Y + static_cast<int>(H), std::move(Label)});
  };
  for (int32_t k = 1; k <= Cab.WalkPages.Count(); ++k) {
    const TWalkPage& p = Cab.WalkPages[k];
    if (p.ParentPage > 0) marks[p.ParentPage].push_back({p.HotX1, p.HotY1, p.HotX2, p.HotY2, PageName(k)});
  }
  // The plan's ways back into the cab and out of the locomotive.
  for (const auto& [area, label] : {std::pair{CabControls.ReturnToCabArea, "В кабину"}, {CabControls.StepOutArea, "Выход"}})
    if (area.Right > area.Left) marks[1].push_back({area.Left, area.Top, area.Right, area.Bottom, label});
  for (const TSwitch& c : Cab.Switches) {
    const TSize s = SizeOf(Sizes, c.Pictures[c.Position], SwitchSize);
    if (c.Page > 0) box(c.Page, c.X, c.Y, s.W * c.Scale, s.H * c.Scale, ElementName(c.Id));
  }
  for (const TIndicator& i : Cab.Indicators) {
    uint32_t picture = 0;
    for (int s = -2; s <= 2 && picture == 0; ++s) picture = i.Pictures[s];
    const TSize s = SizeOf(Sizes, picture, IndicatorSize);
    box(i.Page, i.X, i.Y, s.W * i.Scale, s.H * i.Scale, ElementName(i.ElementId));
  }
  // A breaker's name (its sheets' name, else "А" and its number) goes beside it: the cab draws the
  // breaker's picture over its box.
  for (const TBreaker& b : Cab.Breakers) {
    const std::string name = ElementName(b.ElementId);
    box(b.Page, b.X, b.Y, 64 * b.Scale, 159 * b.Scale, name == std::to_string(b.ElementId) ? "А" + name : name);
  }
  for (const TCock& c : Air.Cocks)
    box(c.Page, c.X - 32 * c.Scale, c.Y - 32 * c.Scale, 64 * c.Scale, 64 * c.Scale,
        "кран " + std::to_string(c.Id));
  for (const TAirPipe& v : Air.AirPipes)
    if (v.Page > 0) box(v.Page, v.X, v.Y, 40 * v.Scale, 40 * v.Scale, "ЭПВ " + std::to_string(v.Id));
  for (const TDoor& d : Cab.Doors) marks[d.Page].push_back({d.X1, d.Y1, d.X2, d.Y2, ""});
  const size_t firstMachine = marks[1].size();
  for (const TMachine& m : Cab.Machines) {
    const std::string name = ElementName(m.ElementId);
    auto& page = marks[m.Page];
    const auto same = std::find_if(page.begin() + static_cast<std::ptrdiff_t>(firstMachine), page.end(),
                                   [&](const TPageMark& k) {
                                     return k.X1 == m.X1 && k.Y1 == m.Y1 && k.X2 == m.X2 && k.Y2 == m.Y2;
                                   });
    if (same == page.end())
      page.push_back({m.X1, m.Y1, m.X2, m.Y2, name});
    else if (same->Label != name && same->Label.find(name) == std::string::npos)
      same->Label += ", " + name;
  }
  for (const TTerminal& t : Cab.Terminals)
    marks[t.Page].push_back({t.X - t.Radius, t.Y - t.Radius, t.X + t.Radius, t.Y + t.Radius,
                             TerminalWires ? std::to_string(t.WireId) : ""});
  return marks;
}

// What the cab draws over page Page's picture: its animated machines and hand brakes and, on the
// plan, the running gear and the pantographs.
std::vector<TPageBox> Covered(int Page, const TSizes& Sizes) {
  std::vector<TPageBox> covered;
  auto box = [&](double X, double Y, double W, double H) {
    covered.push_back({static_cast<int>(X), static_cast<int>(Y), static_cast<int>(std::ceil(X + W)),
                       static_cast<int>(std::ceil(Y + H))});
  };
  for (const TAuxMachine& m : Cab.AuxMachines)
    if (m.Page == Page) {
      const TSize s = SizeOf(Sizes, m.Frames[1], AuxMachineSize);
      box(m.X, m.Y, s.W * m.Scale, s.H * m.Scale);
    }
  for (const TBreaker& b : Cab.Breakers)
    if (b.Page == Page) box(b.X, b.Y, 64 * b.Scale, 159 * b.Scale);
  for (const THandBrake& h : Gear.HandBrakes)
    if (h.Page == Page) {
      const TSize s = SizeOf(Sizes, h.Pictures[0], HandBrakeSize);
      box(h.X, h.Y, s.W * h.Scale, s.H * h.Scale);
    }
  if (Page != 1) return covered;
  for (const TBogie& b : Gear.Bogies) box(b.X, b.Y, BogieWidth, BogieHeight);
  for (const TWheelset& w : Gear.Wheelsets) box(w.X - WheelSide * w.Scale / 2, w.Y - WheelSide * w.Scale / 2, WheelSide * w.Scale, WheelSide * w.Scale);
  // A raised pantograph reaches 60 scaled pixels above its foot, 30 left and 70 right of it.
  for (const TSection& s : Gear.Sections) {
    if (s.Pantograph1X != 0)
      box(s.Pantograph1X - 30 * s.Pantograph1Scale, s.Pantograph1Y - 60 * s.Pantograph1Scale,
          100 * s.Pantograph1Scale, 65 * s.Pantograph1Scale);
    if (s.Pantograph2X != 0)
      box(s.Pantograph2X - 30 * s.Pantograph2Scale, s.Pantograph2Y - 60 * s.Pantograph2Scale,
          100 * s.Pantograph2Scale, 65 * s.Pantograph2Scale);
  }
  return covered;
}

// The machines a page opens onto: those whose box on the plan lies just below the page's hot spot,
// in its column (the hot spot is the apparatus's lid: a cabinet over the rectifier it holds).
std::vector<std::string> MachinesUnder(const TWalkPage& P) {
  constexpr int Below = 20;
  std::vector<std::string> names;
  for (const TMachine& m : Cab.Machines) {
    const int overlap = std::min<int>(m.X2, P.HotX2) - std::max<int>(m.X1, P.HotX1);
    const int narrower = std::min<int>(m.X2 - m.X1, P.HotX2 - P.HotX1);
    const int gap = m.Y1 - P.HotY2;
    if (m.Page == P.ParentPage && overlap * 4 >= narrower * 3 && gap >= 0 && gap <= Below) {
      const std::string name = ElementName(m.ElementId);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

// Each walk page whose picture is its own, as it is drawn: its marks, what the cab covers and, on a
// page with nothing of its own to click or watch, the machines that it and the pages sharing its
// picture open onto.
std::vector<std::pair<std::string, TPageDrawing>> PageDrawings(const TSizes& Sizes) {
  const std::map<int, std::vector<TPageMark>> marks = PageMarks(Sizes);
  auto empty = [&](int32_t Page) {
    const auto it = marks.find(Page);
    return (it == marks.end() || it->second.empty()) &&
           std::none_of(Cab.AuxMachines.begin(), Cab.AuxMachines.end(), [&](const TAuxMachine& m) { return m.Page == Page; });
  };
  const TPageSizes pageSizes = PageSizes(Corners());
  std::vector<std::pair<std::string, TPageDrawing>> drawings;
  for (int32_t p = 1; p <= Cab.WalkPages.Count(); ++p) {
    const TWalkPage& page = Cab.WalkPages[p];
    const TAsked* asked = AskedFor(page.Picture);
    if (asked == nullptr || (p > 1 && page.Picture == Cab.WalkPages[p - 1].Picture)) continue;
    // Pages that load one file each (the two sections' pages of a pair) share one picture: the
    // first page's drawing, as large as every page showing it needs.
    const auto sameFile = [&](int32_t q) {
      const TAsked* other = AskedFor(Cab.WalkPages[q].Picture);
      return other != nullptr && other->File == asked->File;
    };
    bool drawn = false;
    for (int32_t q = 1; q < p && !drawn; ++q) drawn = sameFile(q);
    if (drawn) continue;
    TPageDrawing d;
    d.Title = PageName(p);
    for (int32_t q = p; q <= Cab.WalkPages.Count(); ++q) {
      if (!sameFile(q)) continue;
      const TSize size = PageSize(pageSizes, q);
      d.Width = std::max(d.Width, size.W);
      d.Height = std::max(d.Height, size.H);
    }
    if (const auto it = marks.find(p); it != marks.end()) d.Marks = it->second;
    d.Covered = Covered(p, Sizes);
    // A reading's box takes no label inside: the overlay's number goes there.
    for (const TPageReadout& r : Readouts)
      if (r.Page == p) {
        d.Marks.push_back(r.Mark);
        d.Covered.push_back({r.Mark.X1, r.Mark.Y1, r.Mark.X2, r.Mark.Y2});
        if (r.Face.A != 0) d.Faces.push_back({{r.Mark.X1, r.Mark.Y1, r.Mark.X2, r.Mark.Y2}, r.Face});
      }
    for (int32_t q = p; q <= Cab.WalkPages.Count() && Cab.WalkPages[q].Picture == page.Picture; ++q)
      if (q > 1 && empty(q))
        for (const std::string& name : MachinesUnder(Cab.WalkPages[q]))
          if (std::find(d.Apparatus.begin(), d.Apparatus.end(), name) == d.Apparatus.end()) d.Apparatus.push_back(name);
    drawings.push_back({asked->File, std::move(d)});
  }
  return drawings;
}

void WritePages(const fs::path& Root, const TSizes& Sizes) {
  for (const auto& [file, drawing] : PageDrawings(Sizes)) SavePicture(RenderPage(drawing), DataFile(Root, file));
}

// One frame of a fan or compressor: a wheel of blades turned a third of a blade per frame.
Canvas MachineFrame(TSize Size, int Frame) {
  Canvas c(Size.W, Size.H, {0, 0, 255, 255});
  const double cx = Size.W / 2.0, cy = Size.H / 2.0, r = std::min(Size.W, Size.H) / 2.0 - 2;
  c.FillCircle(cx, cy, r, Dark);
  c.Ring(cx, cy, r, std::max(2.0, r / 12), Steel);
  for (int b = 0; b < 6; ++b) {
    const double a = (b + Frame / 3.0) * 3.14159265358979 / 3;
    c.Line(cx, cy, cx + 0.9 * r * std::cos(a), cy + 0.9 * r * std::sin(a), std::max(2.0, r / 6), Steel);
  }
  c.FillCircle(cx, cy, std::max(2.0, r / 6), White);
  return c;
}

// A bogie's side frame on the colour key: the beam above the wheels, the axle boxes and springs
// between them, so the wheelsets drawn underneath stay in view.
Canvas BogiePicture(int W, int H, const std::vector<int>& Axles) {
  Canvas c(W, H, {0, 0, 255, 255});
  c.FillRect(4, 4, W - 8, H / 5, Dark);
  c.TextCentred(W / 2.0, 4 + H / 10.0, "тележка", H / 7.0, White);
  for (const int x : Axles) c.FillRect(x - 12, 4 + H / 5, 24, H / 4, Steel);
  return c;
}

// A drive picture: the pneumatic drive's crank at the phase's angle.
Canvas DrivePicture(int W, int H, int Phase) {
  Canvas c(W, H, Dark);
  c.Frame(0, 0, W, H, 2, Steel);
  const double cx = W / 2.0, cy = H / 2.0 + 4, r = std::min(W, H) / 2.0 - 10;
  c.Ring(cx, cy, r, 2, Steel);
  const double a = (Phase - 10) / 40.0 * 2 * 3.14159265358979;
  c.Line(cx, cy, cx + r * std::sin(a), cy - r * std::cos(a), 4, Amber);
  c.Text(4, 2, std::to_string(Phase), 12, White);
  return c;
}

// Below the pages' titles (drawn at y 8, 22 pixels high).
constexpr int TitleBottom = 44;

// The drive pictures fill the hand drive's two click zones, 86 x 80 pixels on every model.
constexpr int DriveWidth = 86, DriveHeight = 80;

// Every picture the records show: drive pictures, machine frames, control and indicator
// pictures, doors and the running gear's.
void WritePictures(const fs::path& Root, const TSizes& Sizes, const std::vector<std::string>& Kept) {
  std::set<std::string> done(Kept.begin(), Kept.end());
  auto item = [&](uint32_t Handle, TSize Natural, const std::string& Label, Rgba Face) {
    const TAsked* asked = AskedFor(Handle);
    if (asked == nullptr || !done.insert(asked->File).second) return;
    const TSize s = SizeOf(Sizes, Handle, Natural);
    SavePicture(ItemPicture(s.W, s.H, Label, Face, asked->ColourKey != -1), DataFile(Root, asked->File));
  };
  // The cab textures that are drive pictures, named by their phase ("p157_25.bmp").
  for (int32_t k = 1; k <= Res.CabTextures.Count(); ++k) {
    const TAsked* asked = AskedFor(Res.CabTextures[k]);
    const size_t at = asked != nullptr ? asked->File.rfind("p157_") : std::string::npos;
    if (at == std::string::npos || !done.insert(asked->File).second) continue;
    SavePicture(DrivePicture(DriveWidth, DriveHeight, std::atoi(asked->File.c_str() + at + 5)),
                DataFile(Root, asked->File));
  }
  // What an earlier model wrote into this world stays as it is.
  for (const auto& [file, size] : Sizes)
    if (WrittenBefore(Root, file)) done.insert(file);
  for (const TAuxMachine& m : Cab.AuxMachines)
    for (int k = 1; k <= 3; ++k) {
      const TAsked* asked = AskedFor(m.Frames[k]);
      if (asked == nullptr || !done.insert(asked->File).second) continue;
      SavePicture(MachineFrame(SizeOf(Sizes, m.Frames[k], AuxMachineSize), k), DataFile(Root, asked->File));
    }
  for (const TSwitch& c : Cab.Switches)
    for (int p = 0; p <= 9; ++p) item(c.Pictures[p], SwitchSize, std::to_string(p), p == 0 ? Dark : Green);
  for (const TIndicator& i : Cab.Indicators)
    for (int s = -2; s <= 2; ++s)
      item(i.Pictures[s], IndicatorSize, std::to_string(s), s >= 1 ? Green : s == 0 ? Red : Dark);
  for (const TDoor& d : Cab.Doors) {
    const TAsked* asked = AskedFor(d.Picture);
    if (asked == nullptr || !done.insert(asked->File).second) continue;
    // A TGA door keeps its alpha: a half-see-through panel with an opaque frame.
    const int w = d.X2 - d.X1, h = d.Y2 - d.Y1;
    if (w >= 1000 && h >= 700) {
      // A door over the whole page (the high-voltage chamber's) is a grille: the page shows
      // through between its bars, and its top rail stands below the page's title.
      Canvas c(w, h, Rgba{0, 0, 0, 0});
      c.FillRect(0, TitleBottom, w, 12, Steel);
      c.FillRect(0, TitleBottom, 14, h - TitleBottom, Steel);
      c.FillRect(w - 14, TitleBottom, 14, h - TitleBottom, Steel);
      c.FillRect(0, h - 14, w, 14, Steel);
      for (int x = 96; x < w - 48; x += 96) c.FillRect(x, TitleBottom, 4, h - TitleBottom, Steel);
      c.FillRect(w - 60, h / 2 - 40, 16, 80, Dark);  // the handle
      fs::create_directories(DataFile(Root, asked->File).parent_path());
      c.SaveBmpWithAlpha(DataFile(Root, asked->File));
      continue;
    }
    Canvas c = ItemPicture(w, h, "дверь", Steel, false);
    if (IsTga(asked->File)) {
      c.Fill({150, 155, 160, 160});
      c.Frame(0, 0, c.Width(), c.Height(), 8, Dark);
    }
    SavePicture(c, DataFile(Root, asked->File));
  }
  for (const TBogie& b : Gear.Bogies) {
    const TAsked* asked = AskedFor(b.Picture);
    if (asked == nullptr || !done.insert(asked->File).second) continue;
    std::vector<int> axles;  // the axle boxes over the wheelsets of the first bogie drawn with it
    for (const TWheelset& w : Gear.Wheelsets)
      if (w.Bogie == 1) axles.push_back(w.X - b.X);
    SavePicture(BogiePicture(BogieWidth, BogieHeight, axles), DataFile(Root, asked->File));
  }
  for (const TWheelset& w : Gear.Wheelsets) {
    const TAsked* asked = AskedFor(w.Picture);
    if (asked == nullptr || !done.insert(asked->File).second) continue;
    // As large as every wheel it shows, centred on its wheelset, leaves on the plan.
    int side = WheelSide;
    for (const TWheelset& other : Gear.Wheelsets) {
      if (AskedFor(other.Picture) != asked || other.Scale <= 0) continue;
      const double room = std::min({double(other.X), PageWidth - double(other.X), double(other.Y),
                                    PageHeight - double(other.Y)});
      side = std::max(MinSide, std::min(side, static_cast<int>(2 * room / other.Scale)));
    }
    SavePicture(WheelPicture(side), DataFile(Root, asked->File));
  }
  for (const THandBrake& h : Gear.HandBrakes) {
    item(h.Pictures[0], HandBrakeSize, "0", Dark);
    item(h.Pictures[1], HandBrakeSize, "1", Red);
  }
}

}  // namespace

std::vector<std::pair<std::string, TPageDrawing>> ModelPageDrawings(const TModelPages& Model) {
  LoadRecorded(Model.Load);
  NameRows = Model.ElementNames;
  TerminalWires = Model.TerminalWires;
  PageNames = Model.PageNames;
  Readouts = Model.Readouts;
  auto drawings = PageDrawings(PictureSizes());
  ResetModelTables();
  Model.ResetState();
  return drawings;
}

void SaveSharedPicture(const fs::path& Root, const std::string& File, const Canvas& C) {
  const std::string root = fs::absolute(Root).lexically_normal().string();
  if (Written.count({root, File}) > 0 && fs::exists(DataFile(Root, File))) return;
  SavePicture(C, DataFile(Root, File));
  Written[{root, File}] = {C.Width(), C.Height()};
}

void WriteModelPages(const fs::path& Root, const TModelPages& Model) {
  LoadRecorded(Model.Load);
  NameRows = Model.ElementNames;
  TerminalWires = Model.TerminalWires;
  PageNames = Model.PageNames;
  Readouts = Model.Readouts;
  WorldRoot = fs::absolute(Root).lexically_normal().string();
  TSizes sizes = PictureSizes();
  KeepWrittenSizes(Root, sizes);
  WritePages(Root, sizes);
  WritePictures(Root, sizes, Model.KeptFiles);
  for (const auto& [file, size] : sizes) Written[{WorldRoot, file}] = size;
  WorldRoot.clear();
  ResetModelTables();
  Model.ResetState();
}

}  // namespace sample
