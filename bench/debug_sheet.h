// The 4,600-line debug sheet the frame benchmarks draw on sheet 1 of the cab test locomotive: every
// shape kind, bound to its three elements, in the four live wire colours (the solver does not run
// in the benchmarks, so the colours stay as set here), and 120 hover areas.
#pragma once

#include <cstdint>

#include "core/circuit_tables.h"

inline void AddDebugSheetLines() {
  constexpr int32_t colours[] = {0, 0xFF5555, 0xFF, 0xAA00};  // dead, supplied, load, return
  for (int i = 0; i < 4600; ++i) {
    const auto x = static_cast<int16_t>(20 + (i * 37) % 1100), y = static_cast<int16_t>(20 + (i * 53) % 800);
    AddSchemeLine(1 + i % 3, 1, x, y, static_cast<int16_t>(x + 30), static_cast<int16_t>(y + 20),
                  static_cast<uint8_t>(i % 7));
    Circuit.SchemeLines[Circuit.SchemeLines.Count()].Colour = colours[i % 4];
  }
  for (int i = 0; i < 120; ++i)
    AddHoverArea(1, static_cast<int16_t>(i * 9), 0, static_cast<int16_t>(i * 9 + 40), 900, "Аппарат");
}
