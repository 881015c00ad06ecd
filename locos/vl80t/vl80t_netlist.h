// The VL80t's electrical netlist: the power circuits of both sections and the two control blocks
// (the first with the cab and the train wires, the second hanging section 2 on those wires) as
// constant rows, and its four schematic sheets laid out from them. Built once by the VL80t load
// hook on the engine thread, first of all, so the elements take the indexes 1..969 in row order.
#pragma once

#include <span>

#include "locos/common/sheet_layout.h"

inline constexpr int32_t Vl80tGroundId = 999;  // no element carries it: the zero record is the return node

// Sets the return node's id, then registers the elements, their links, shapes and the two relay
// delays.
void Vl80tBuildCircuit();

// The rows, the sheets and the copy of the power sheet for section 2, for the layout, the tests
// and the sheet pictures.
std::span<const char* const> Vl80tNetlistRowTexts();
std::span<const TSheetRow> Vl80tSheetRows();
std::span<const TSheetTwin> Vl80tSheetTwins();
// The titles of the four sheets, in the order of Vl80tSheetRows.
std::span<const char* const> Vl80tSheetTitles();
// The netlist read from its rows and its sheets laid out (what the build registers).
TNetlist Vl80tNetlist();
TSheetLayout Vl80tSheetLayout();
