// The VL82 cab console on the serial port, as far as the core uses it: whether it is active, its
// port, the last input frame, and the one decoder of the frame's bytes that the core's input step
// reads (the brake-valve handles). The frames themselves belong to the VL82 model.
//
// `ConsoleActive` is switched by the input step (engine thread) and read by the VL82 apparatus step
// (simulation thread), which also fills `ConsoleInput`; both are `TShared`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/shared_value.h"
#include "devices/comm_port.h"

inline constexpr int32_t ConsoleInputSize = 12;

struct TVl82Console {
  // Set by the input step on F6 (port opened), cleared on F7 (port closed and freed).
  TShared<uint8_t> ConsoleActive = 0;
  std::shared_ptr<TCommPort> ConsolePort;
  // The last complete input frame, filled by the VL82 apparatus step; all 0 before the first.
  std::array<TShared<uint8_t>, ConsoleInputSize> ConsoleInput{};
};

extern TVl82Console Vl82Console;

// Back to the start of a run: inactive, no port, an empty frame.
void ResetVl82Console();

// Whether byte Index of a frame holds a value the console can send: byte 0 0..39, byte 1 1..6,
// byte 2 0..2, byte 5's low seven bits 1..6, byte 6 1..7. Other bytes are not checked.
bool ConsoleByteValid(int32_t Index, uint8_t Value);

// The brake-valve handles of a frame. A value whose byte is out of range (the all-zero frame before
// the first one included) is not given, so the caller keeps its last good value.
struct TConsoleValves {
  bool Has254 = false;
  int32_t Valve254Position = 0;  // -1..4: byte 5's low seven bits minus 2 (bit 7 is another flag)
  bool Has395 = false;
  int32_t Valve395Handle = 0;  // 0..6: byte 6 minus 1
};
TConsoleValves DecodeConsoleValves();

// The console switched on (F6) and off (F7) by the input step. On: a port is made and opened on
// COM3 at 115200 baud when none is held, and the console is active (a port that fails to open is
// retried by the VL82's stage). Off: inactive, the port closed and freed; the next switch-on makes a new one.
void SwitchConsoleOn();
void SwitchConsoleOff();

// Stage B, in the apparatus step: sends the output frame while the console is active.
void Vl82ConsoleSend();
// Stage B, last in the apparatus step: takes a complete input frame while the console is active and its port open.
void Vl82ConsoleReceive();
