// The VL82's four schematic sheets: the power circuits on sheets 1 and 2 over one picture, the
// control circuits on sheets 3 and 4 over another. Sheets 1 and 3 are laid out from the rows;
// sheets 2 and 4 repeat them shape for shape on the section-2 twins, and only where the twin rule
// holds: an element that exists once stays on its sheet, unless it is drawn on both (the train
// wires of the control sheets). The sheets have no hover areas.
#include <set>
#include <string>

#include "core/circuit_tables.h"
#include "locos/vl82/vl82_netlist.h"

namespace {

// The shapes start below the sheet's title, which the sheet shows at its top left.
constexpr int16_t W = 1600, H = 1232, Top = 36;

constexpr TSheetRow Vl82Sheets[] = {
    {1, 4, Top, W - 5, H - 5, 4, Top, W - 5, H - 5, W, H, "data\\vl82\\sch_silov.bmp"},
    {3, 4, Top, W - 5, H - 5, 4, Top, W - 5, H - 5, W, H, "data\\vl82\\sch_cu.bmp"},
};

struct TPageRow {
  const char* Picture;
  const char* Title;
};
constexpr TPageRow Vl82Pages[] = {
    {"data\\vl82\\sch_silov.bmp", "1 секция"},
    {"", "2 секция"},
    {"data\\vl82\\sch_cu.bmp", "1 секция"},
    {"", "2 секция"},
};

// The twin pairs, then every element that is no twin and whose row draws it on To as well as on
// From, as its own twin.
std::string CopiedElements(uint8_t From, uint8_t To) {
  std::string out;
  std::set<int32_t> second;
  for (const auto& [a, b] : Vl82TwinPairs()) {
    out += std::to_string(a) + "/" + std::to_string(b) + " ";
    second.insert(b);
  }
  for (const TNetElement& e : Vl82Netlist().Elements) {
    bool from = false, to = false;
    for (const TNetSymbol& s : e.Symbols) from = from || s.Sheet == From, to = to || s.Sheet == To;
    if (from && to && !second.count(e.Id)) out += std::to_string(e.Id) + "/" + std::to_string(e.Id) + " ";
  }
  return out;
}

}  // namespace

std::span<const TSheetRow> Vl82SheetRows() { return Vl82Sheets; }

std::span<const TSheetTwin> Vl82SheetTwins() {
  static const std::string power = CopiedElements(1, 2);
  static const std::string control = CopiedElements(3, 4);
  static const TSheetTwin twins[] = {{1, 2, 0, 0, power.c_str(), true},
                                     {3, 4, 0, 0, control.c_str(), true}};
  return twins;
}

void Vl82AddSchemePages() {
  for (const TPageRow& p : Vl82Pages) AddSchemePage(p.Picture, p.Title);
}
