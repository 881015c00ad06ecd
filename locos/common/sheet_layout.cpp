#include "locos/common/sheet_layout.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <map>

#include "core/circuit_tables.h"
#include "base/cp1251.h"
#include "base/load_errors.h"

namespace {

// The cell grid: each cell is a symbol part (indent, symbols, id) and a name part.
constexpr int CellHeight = 16;
constexpr int SymbolWidth = 16;  // one symbol and its gap
constexpr int IndentStep = 6;
constexpr int MaxIndent = 2;
constexpr int IdWidth = 36;
constexpr int NamePart = 4 + MaxIndent * IndentStep + 2 * SymbolWidth + 2 + IdWidth + 2;
// Text sizes (the font's pixel height): the default's cap height is about 6 px, the large one's
// about 10 px, filling the cell's height.
constexpr int TextSize = 10;
constexpr int LargeTextSize = 17;

struct TGrid {
  const TSheetRow* Row = nullptr;
  int X0 = 0, Y0 = 0, CellWidth = 0, Columns = 0, Rows = 0;
  int Used = 0;

  void Init(const TSheetRow& S) {
    Row = &S;
    // Everything stays inside both bounds of the sheet.
    X0 = std::max(S.X1, S.AreaX1) + 1;
    Y0 = std::max(S.Y1, S.AreaY1) + 12;  // leaves the top line to the fixed segments
    const int x2 = std::min(S.X2, S.AreaX2) - 1;
    const int y2 = std::min(S.Y2, S.AreaY2) - 1;
    Rows = std::max(1, (y2 - Y0 + 1) / CellHeight);
    Columns = std::max(1, (x2 - X0 + 1) / (NamePart + 90));
    CellWidth = (x2 - X0 + 1) / Columns;
  }
  int Capacity() const { return Columns * Rows; }
  int CellX(int Cell) const { return X0 + (Cell / Rows) * CellWidth; }
  int CellY(int Cell) const { return Y0 + (Cell % Rows) * CellHeight; }
  int Column(int Cell) const { return Cell / Rows; }
};

int16_t S16(int V) { return static_cast<int16_t>(std::clamp(V, -32768, 32767)); }

std::vector<int32_t> Ids(const char* Text) {
  std::vector<int32_t> out;
  const std::string_view t = Text;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    size_t j = i;
    while (j < t.size() && t[j] != ' ') ++j;
    int32_t v = 0;
    if (j > i) {
      const auto [end, ec] = std::from_chars(t.data() + i, t.data() + j, v);
      out.push_back(ec == std::errc{} && end == t.data() + j ? v : 0);
    }
    i = j;
  }
  return out;
}

// The sheets an element draws on, in the order its symbols name them.
std::vector<uint8_t> SheetsOf(const TNetElement& E) {
  std::vector<uint8_t> out;
  for (const TNetSymbol& s : E.Symbols) {
    if (std::find(out.begin(), out.end(), s.Sheet) == out.end()) out.push_back(s.Sheet);
  }
  return out;
}

// An element's cell on one sheet and its indent below its parent.
struct TPlace {
  uint8_t Sheet = 0;
  int Cell = 0;
  int Level = 0;
};

const TPlace& PlaceOf(const std::vector<std::vector<TPlace>>& Places, std::pair<size_t, size_t> At) {
  return Places[At.first][At.second];
}

// The twin of each listed element: "a/b" pairs separated by blanks.
std::map<int32_t, int32_t> TwinPairs(const char* Text) {
  std::map<int32_t, int32_t> out;
  const std::string_view t = Text ? Text : "";
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    size_t j = i;
    while (j < t.size() && t[j] != ' ') ++j;
    if (j > i) {
      const std::string_view pair = t.substr(i, j - i);
      const size_t slash = pair.find('/');
      int32_t a = 0, b = 0;
      const auto [ea, ca] = std::from_chars(pair.data(), pair.data() + std::min(slash, pair.size()), a);
      const bool ok = slash != std::string_view::npos && ca == std::errc{} && ea == pair.data() + slash &&
                      std::from_chars(pair.data() + slash + 1, pair.data() + pair.size(), b).ec == std::errc{};
      if (ok) {
        out[a] = b;
      } else {
        AddLoadError("Схема: пара двойников «" + std::string(pair) + "» не по форме «a/b»");
      }
    }
    i = j;
  }
  return out;
}

}  // namespace

TSheetLayout LayoutSheets(const TNetlist& Net, std::span<const TSheetRow> Sheets,
                          std::span<const THoverRow> Hovers, std::span<const TSheetTwin> Twins) {
  TSheetLayout out;
  out.ElementShapes.resize(Net.Elements.size());
  std::map<uint8_t, TGrid> grids;
  for (const TSheetRow& s : Sheets) grids[s.Sheet].Init(s);

  // Cells of the elements and slots, per sheet in build order: an element drawn on several sheets
  // takes a cell on each, holding the symbols of that sheet.
  std::vector<std::vector<TPlace>> places(Net.Elements.size());
  std::map<std::pair<uint8_t, int32_t>, std::pair<size_t, size_t>> placed;  // (sheet, id) -> place
  for (size_t i = 0; i < Net.Elements.size(); ++i) {
    const TNetElement& e = Net.Elements[i];
    for (const uint8_t sheet : SheetsOf(e)) {
      auto g = grids.find(sheet);
      if (g == grids.end()) continue;
      TPlace at{sheet, g->second.Used++, 0};
      const auto parent = placed.find({sheet, e.Parent});
      if (parent != placed.end() && Net.Elements[parent->second.first].Circuit == e.Circuit) {
        at.Level = std::min(MaxIndent, PlaceOf(places, parent->second).Level + 1);
      }
      placed[{sheet, e.Id}] = {i, places[i].size()};
      places[i].push_back(at);
    }
  }

  // Symbols, ids and the wire to the parent.
  std::vector<std::pair<uint8_t, int>> idCells;  // (sheet, cell) of each id
  for (size_t i = 0; i < Net.Elements.size(); ++i) {
    const TNetElement& e = Net.Elements[i];
    if (e.Slot) continue;
    for (const TPlace& at : places[i]) {
      const uint8_t sheet = at.Sheet;
      const TGrid& g = grids[sheet];
      const int x = g.CellX(at.Cell);
      const int cy = g.CellY(at.Cell) + CellHeight / 2;
      const int cx = x + 4 + at.Level * IndentStep;
      std::vector<TLayoutShape>& shapes = out.ElementShapes[i];
      const auto parent = placed.find({sheet, e.Parent});
      const TPlace* p = parent == placed.end() || Net.Elements[parent->second.first].Slot
                            ? nullptr
                            : &PlaceOf(places, parent->second);
      if (p && g.Column(p->Cell) == g.Column(at.Cell) && p->Cell < at.Cell) {
        const int px = g.CellX(p->Cell) + 4 + p->Level * IndentStep;
        const int py = g.CellY(p->Cell) + CellHeight / 2;
        shapes.push_back({sheet, lkWire, S16(px), S16(py + 1), S16(px), S16(cy)});
        if (cx > px) shapes.push_back({sheet, lkWire, S16(px), S16(cy), S16(cx), S16(cy)});
      } else {
        // A parent elsewhere (another column or sheet, or the contact wire): a lead-in stub.
        shapes.push_back({sheet, lkWire, S16(x), S16(cy), S16(cx), S16(cy)});
      }
      int sx = cx;
      for (size_t k = 0; k < e.Symbols.size(); ++k) {
        if (e.Symbols[k].Sheet != sheet) continue;
        const uint8_t kind = e.Symbols[k].Kind;
        switch (kind) {
          case lkShownOpen: shapes.push_back({sheet, kind, S16(sx), S16(cy), S16(sx + 13), S16(cy - 6)}); break;
          case lkShownClosed:
          case lkWire: shapes.push_back({sheet, kind, S16(sx), S16(cy), S16(sx + 14), S16(cy)}); break;
          case lkCrossedBox:
          case lkBox: shapes.push_back({sheet, kind, S16(sx), S16(cy - 5), S16(sx + 14), S16(cy + 5)}); break;
          default: shapes.push_back({sheet, kind, S16(sx), S16(cy - 6), S16(sx + 12), S16(cy + 6)}); break;
        }
        // Both blades of a contact share one place.
        const bool pair = k + 1 < e.Symbols.size() && kind == lkShownOpen &&
                          e.Symbols[k + 1].Kind == lkShownClosed && e.Symbols[k + 1].Sheet == sheet;
        if (!pair) sx += SymbolWidth;
      }
      if (g.Row->LargeText) {
        // To the cell's end; a name in the cell's name part takes its room back below.
        out.Ids.push_back({sheet, S16(sx + 2), S16(cy - CellHeight / 2), S16(x + g.CellWidth - 3 - (sx + 2)),
                           S16(CellHeight), std::to_string(e.Id), LargeTextSize});
      } else {
        out.Ids.push_back({sheet, S16(sx + 2), S16(cy - 6), S16(IdWidth), 12, std::to_string(e.Id), TextSize});
      }
      idCells.emplace_back(sheet, at.Cell);
    }
  }

  // Hover areas over the cells they name; picture-only apparatus in cells after the circuits.
  std::map<std::pair<uint8_t, int>, bool> labelled;  // (sheet, cell) whose name part is taken
  for (const THoverRow& h : Hovers) {
    auto g = grids.find(h.Sheet);
    if (g == grids.end()) {
      AddLoadError("Схема: область «" + std::string(h.Name) + "» на листе без описания");
      continue;
    }
    TGrid& grid = g->second;
    std::vector<int> cells;
    bool shapes = false;
    for (int32_t id : Ids(h.Elements)) {
      const auto at = placed.find({h.Sheet, id});
      if (at == placed.end()) {
        AddLoadError("Схема: область «" + std::string(h.Name) + "»: нет элемента " +
                     std::to_string(id) + " на листе " + std::to_string(h.Sheet));
        continue;
      }
      cells.push_back(PlaceOf(places, at->second).Cell);
      shapes = shapes || !Net.Elements[at->second.first].Slot;
    }
    if (cells.empty()) cells.push_back(grid.Used++);
    TLayoutArea a;
    a.Sheet = h.Sheet;
    a.Name = h.Name;
    a.PictureOnly = !shapes;
    int x1 = 32767, y1 = 32767, x2 = -32768, y2 = -32768;
    for (int c : cells) {
      x1 = std::min(x1, grid.CellX(c));
      y1 = std::min(y1, grid.CellY(c));
      x2 = std::max(x2, grid.CellX(c) + grid.CellWidth - 2);
      y2 = std::max(y2, grid.CellY(c) + CellHeight - 1);
    }
    a.X1 = S16(x1), a.Y1 = S16(y1), a.X2 = S16(x2), a.Y2 = S16(y2);
    int at = cells.front();
    for (int c : cells) {
      if (!labelled[{h.Sheet, c}]) {
        at = c;
        break;
      }
    }
    labelled[{h.Sheet, at}] = true;
    const int lx = grid.CellX(at);
    const int ly = grid.CellY(at);
    const bool large = grid.Row->LargeText;
    a.Label = {h.Sheet, S16(lx + NamePart), S16(large ? ly : ly + 2), S16(grid.CellWidth - NamePart - 3),
               S16(large ? CellHeight : CellHeight - 4), h.Name, S16(large ? LargeTextSize : TextSize)};
    if (a.PictureOnly) a.Box = {h.Sheet, lkBox, S16(lx + 4), S16(ly + 2), S16(lx + NamePart - 4), S16(ly + CellHeight - 3)};
    out.Areas.push_back(std::move(a));
  }
  for (size_t k = 0; k < out.Ids.size(); ++k) {
    if (labelled.find(idCells[k]) == labelled.end()) continue;
    TLayoutText& t = out.Ids[k];
    const int end = grids[t.Sheet].CellX(idCells[k].second) + NamePart - 2;
    t.W = S16(std::min<int>(t.W, end - t.X));
  }
  for (const auto& [sheet, g] : grids) {
    if (g.Used > g.Capacity()) {
      AddLoadError("Схема: на листе " + std::to_string(sheet) + " " + std::to_string(g.Used) +
                   " мест, а помещается " + std::to_string(g.Capacity()));
    }
  }

  for (const TNetPin& p : Net.Pins) out.Pins.push_back({p.Sheet, lkWire, p.X1, p.Y1, p.X2, p.Y2});
  for (const TSheetTwin& t : Twins) {
    const std::map<int32_t, int32_t> pairs = TwinPairs(t.Twins);
    std::map<int32_t, size_t> position;  // id -> its (last) element position
    for (size_t i = 0; i < Net.Elements.size(); ++i) {
      if (!Net.Elements[i].Slot) position[Net.Elements[i].Id] = i;
    }
    // Copies are gathered first, so that a twin's own copy never feeds a further one.
    std::vector<std::vector<TLayoutShape>> copies(out.ElementShapes.size());
    for (size_t i = 0; i < out.ElementShapes.size(); ++i) {
      size_t to = i;
      const auto twin = pairs.find(Net.Elements[i].Id);
      if (twin == pairs.end() && t.ListedOnly) continue;
      if (twin != pairs.end()) {
        const auto at = position.find(twin->second);
        if (at == position.end()) {
          AddLoadError("Схема: нет элемента-двойника " + std::to_string(twin->second) + " для " +
                       std::to_string(twin->first));
          continue;
        }
        to = at->second;
      }
      for (const TLayoutShape& s : out.ElementShapes[i]) {
        if (s.Sheet != t.FromSheet) continue;
        const bool stroke = s.Kind == lkShownOpen || s.Kind == lkShownClosed;
        if (t.AsKind >= 0 && !stroke) continue;
        TLayoutShape c = s;
        c.Sheet = t.ToSheet;
        c.X1 = S16(c.X1 + t.Dx), c.X2 = S16(c.X2 + t.Dx), c.Y1 = S16(c.Y1 + t.Dy), c.Y2 = S16(c.Y2 + t.Dy);
        if (t.AsKind >= 0) c.Kind = static_cast<uint8_t>(t.AsKind);
        copies[to].push_back(c);
        if (t.AsKind >= 0) break;
      }
    }
    for (size_t i = 0; i < copies.size(); ++i) {
      out.ElementShapes[i].insert(out.ElementShapes[i].end(), copies[i].begin(), copies[i].end());
    }
  }
  return out;
}
