// The VL82's netlist and its schematic sheets (engine thread, once, from the load hook): the
// netlist first of all, so every later registration binds to its element ids; the four sheets in
// their place among the pages.
#pragma once

void Vl82BuildCircuit();
void Vl82AddSchemePages();
