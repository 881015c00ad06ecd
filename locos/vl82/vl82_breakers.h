// The VL82's breakers, jumper terminals and fault candidates: three tables registered right after
// the netlist by the VL82 load hook (engine thread, at init), in this order, with the air system
// between the terminals and the faults. They hold data only; the core heats and trips the
// breakers, draws and links the jumpers and draws and applies the faults.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "locos/common/load_rows.h"

// The 44 breakers of the two cab panels (pages 2 and 3, each drawing Random(10) at its turn) and of
// vestibule panel 216 (pages 4 and 5, off). Eleven name no element: they switch nothing.
void Vl82LoadBreakers();
// The 1528 jumper points of pages 2 to 13, in their page runs.
void Vl82LoadTerminals();
// The 77 random-fault candidates.
void Vl82RegisterFaults();

std::span<const TBreakerRow> Vl82BreakerRows();
std::span<const TFaultRow> Vl82FaultRows();

// A page pair of terminals: the section-1 page, its wires in order, and the range their points
// keep to. The section-2 page (Page + 1) repeats it point for point.
struct TVl82TerminalPair {
  uint8_t Page = 0;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  const char* Wires = "";  // "id" or "id xN", separated by commas
};
std::span<const TVl82TerminalPair> Vl82TerminalPairs();
// The terminals as registered, in order (the same rows the walker registers).
std::vector<TTerminalRow> Vl82TerminalRows();
// The wire of a section-2 page's terminal: a train wire (31...) and the return node 999 stay, a
// section wire ending in 1 ends in 2.
int32_t Vl82Section2Wire(int32_t Wire);
