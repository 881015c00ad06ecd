// The ChS8's electrical netlist: its elements, links, relay delays and numbered element ranges as
// constant rows, and its eight schematic sheets laid out from them (sheet 8 repeats sheet 7 bound
// to the section-2 twins). Built once by the ChS8 load hook on the engine thread, first of all
// circuit registrations, so the elements take their indexes in row order: 100 is index 1, 999
// index 2.
#pragma once

#include <span>

#include "locos/common/netlist_rows.h"
#include "locos/common/sheet_layout.h"

// Registers the netlist with its shapes. The load sets GroundId to 999 afterwards.
void Chs8BuildCircuit();
// Registers the eight schematic sheets, in their order (the load skips it on a weak computer).
void Chs8AddSchemePages();

// The rows, the sheets and the twin copy, for the layout, the tests and the sheet pictures.
std::span<const char* const> Chs8NetlistRowTexts();
std::span<const TSheetRow> Chs8SheetRows();
std::span<const TSheetTwin> Chs8SheetTwins();
// The netlist read from its rows and its sheets laid out (what the build registers).
TNetlist Chs8Netlist();
TSheetLayout Chs8SheetLayout();
