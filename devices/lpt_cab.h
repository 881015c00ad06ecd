// The cab panel on the parallel port: 40 switch inputs read as eight rows of five, and two lamps.
// Everything here runs on the engine thread (F6/F7 in the input step, the scan in the process
// tick) except the reads of `LptInputs`, which model steps on the simulation thread make too.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/shared_value.h"

inline constexpr int LptInputCount = 40;

struct TLptCabState {
  uint8_t LptLatch = 0;    // last value written to the data register: row in bits 0-2, lamps 3 and 4
  uint8_t LptControl = 0;  // written to the control register at start
  uint8_t LptFailed = 0;   // 1 after a start whose connection was not ready
  std::string LptReadyError;  // "Error! LPT port isn't ready!" after a failed start
  std::array<int32_t, 6> LptLineState{};  // In1..In5 of the last valid status byte (0 unused)
  // Input k (1..5) of row (j + 1) mod 8 is LptInputs[8 (k - 1) + j]; 0 or 1.
  std::array<TShared<uint8_t>, LptInputCount> LptInputs{};
  std::array<uint8_t, 11> LptOutputState{};  // 4, 5: lamp lines; 9, 10: ChS4 lamps 3781, 3782
};

extern TLptCabState LptCab;

// Starts the panel (or reuses a held connection): `LptCabActive` becomes 1 only when it is ready;
// a failed start sets `LptReadyError` and `LptFailed`. Returns whether the panel is ready.
bool InitLptCab();
// Every fourth process tick while the panel is active: the 40 inputs into `LptInputs`.
void ScanLptCab();
// Lamp output line 4 (lamp A) or 5 (lamp B) on or off.
void SetLptOutput(int32_t Line, int32_t State);
// At exit: lamps off and the connection closed.
void FreeLptCab();
// Start-of-run state: no connection, all inputs 0.
void ResetLptCab();
