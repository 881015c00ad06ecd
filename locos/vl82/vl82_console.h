// The VL82 cab console on the serial port, as far as the core uses it: whether it is active, its
// port, and the last input frame, two bytes of which the core's input step reads (the brake-valve
// handles). The frames themselves belong to the VL82 model.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "devices/comm_port.h"

inline constexpr int32_t ConsoleInputSize = 12;

struct TVl82Console {
  // Set by the input step on F6 (port opened), cleared on F7 (port closed).
  uint8_t ConsoleActive = 0;
  std::shared_ptr<TCommPort> ConsolePort;
  // The last complete input frame, filled by the VL82 apparatus step; all 0 before the first.
  std::array<uint8_t, ConsoleInputSize> ConsoleInput{};
};

extern TVl82Console Vl82Console;

// Back to the start of a run: inactive, no port, an empty frame.
void ResetVl82Console();
