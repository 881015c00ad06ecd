// The VL82's electrical netlist: section 1's circuits and the elements that exist once as constant
// rows, section 2 expanded from them by the twin rule with its listed differences, three numbered
// element ranges, and the four schematic sheets laid out from the rows (sheets 2 and 4 repeat
// sheets 1 and 3 on the section-2 twins). Built first of all by the VL82 load hook on the engine
// thread: it names the return node 999 before the first element, so every link into 999 is stored
// one-way, and element 100 takes index 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "locos/common/netlist_rows.h"
#include "locos/common/sheet_layout.h"

// Sets GroundId to 999 and registers the netlist with its shapes.
void Vl82BuildCircuit();
// Registers the four schematic sheets, in their order (the load skips it on a weak computer).
void Vl82AddSchemePages();

// A section-2 element that does not follow the twin rule: it hangs on Parent instead of its
// twin's parent's twin, or (Plain) it is a plain closed contact where its twin has a control.
struct TVl82TwinDifference {
  int32_t Id = 0;
  int32_t Parent = 0;  // 0: as the rule gives it
  bool Plain = false;
};

// The rows as written ("twins a/b ..." rows stand for section 2), the twin differences, the control
// of each section-2 twin ("a/b" pairs), and the rows with section 2 expanded.
std::span<const char* const> Vl82NetlistRowTexts();
std::span<const TVl82TwinDifference> Vl82TwinDifferences();
const char* Vl82TwinControls();
std::vector<std::string> Vl82NetlistRows();

// Expands every "twins a/b c/d ..." row into the rows of the section-2 elements b, d, ...: each is
// its section-1 twin's row with the element, its parent, coils and link ends replaced by their
// twins (the relation is mutual; an id without a twin stays), its control by the control's twin,
// its sheets 1 and 3 by 2 and 4; then Differences apply. A pair that is malformed or names an id
// without a row adds a load error and is skipped. Shared with the tests through this header only.
std::vector<std::string> ExpandVl82Twins(std::span<const char* const> Rows,
                                         std::span<const TVl82TwinDifference> Differences,
                                         const char* Controls);

// The twin pairs of all "twins" rows, section-1 id first, in row order.
std::vector<std::pair<int32_t, int32_t>> Vl82TwinPairs();

// The sheets and the twin copies, for the layout, the tests and the sheet pictures.
std::span<const TSheetRow> Vl82SheetRows();
std::span<const TSheetTwin> Vl82SheetTwins();
// The netlist read from its expanded rows and its sheets laid out (what the build registers).
TNetlist Vl82Netlist();
TSheetLayout Vl82SheetLayout();
