// The ChS4KVR's electrical netlist: the ChS4's rows with the KVR's train-heating circuit and its
// earth protection, two more contacts in the main-switch feed, the slow-rotation protection of the
// tap changer and the drawn hold supply of relay 3710, written as a delta over the ChS4's rows.
// Laid out on the ChS4's sheets, in the places the ChS4's rows keep for it. Built once by the
// ChS4KVR's load on the engine thread, before anything else registers circuit elements.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "locos/common/sheet_layout.h"

// Registers the netlist, its shapes and hover areas; the generator is reseeded from the clock
// before the draws of relay 3710.
void Chs4kvrBuildCircuit();
// The same with the reseed given, so that tests fix the draws.
void Chs4kvrBuildCircuitWith(void (*Reseed)());

// The KVR's rows (the ChS4's with the delta applied), read, and laid out.
std::vector<std::string> Chs4kvrNetlistRowTexts();
TNetlist Chs4kvrNetlist();
TSheetLayout Chs4kvrSheetLayout();
