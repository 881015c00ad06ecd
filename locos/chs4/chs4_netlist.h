// The ChS4's electrical netlist: its elements, links, relay delays and element range as constant
// rows, and its two schematic sheets (1 power, 2 control) laid out from them with their hover
// areas. Built once by the ChS4 load hook on the engine thread, before anything else registers
// circuit elements, so the elements take the indexes 1..658 in row order.
#pragma once

#include <span>

#include "locos/common/sheet_layout.h"

// Registers the netlist, its shapes and hover areas; the generator is reseeded from the clock for
// the one random draw (the hold of relay 3710).
void Chs4BuildCircuit();
// The same with the reseed given, so that tests fix the draw.
void Chs4BuildCircuitWith(void (*Reseed)());

// The rows, the sheets and the hover areas, for the layout, the tests and the sheet pictures.
std::span<const char* const> Chs4NetlistRowTexts();
std::span<const TSheetRow> Chs4SheetRows();
std::span<const THoverRow> Chs4HoverRows();
// The netlist read from its rows and its sheets laid out (what the build registers).
TNetlist Chs4Netlist();
TSheetLayout Chs4SheetLayout();
// A netlist of the family laid out on the ChS4's sheets (a variant fills the places the ChS4's
// rows keep for it, so the hover areas stay the ChS4's).
TSheetLayout Chs4FamilyLayout(const TNetlist& Net);
