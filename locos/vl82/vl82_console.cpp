#include "locos/vl82/vl82_console.h"

TVl82Console Vl82Console;

void ResetVl82Console() {
  Vl82Console.ConsoleActive = 0;
  Vl82Console.ConsolePort.reset();
  for (TShared<uint8_t>& b : Vl82Console.ConsoleInput) b = 0;
}

namespace {

struct TByteRange {
  int32_t Index;
  uint8_t Mask, Lo, Hi;
};

constexpr TByteRange ConsoleByteRanges[] = {
    {0, 0xFF, 0, 39}, {1, 0xFF, 1, 6}, {2, 0xFF, 0, 2}, {5, 0x7F, 1, 6}, {6, 0xFF, 1, 7},
};

}  // namespace

bool ConsoleByteValid(int32_t Index, uint8_t Value) {
  for (const TByteRange& r : ConsoleByteRanges) {
    if (r.Index != Index) continue;
    const uint8_t v = Value & r.Mask;
    return v >= r.Lo && v <= r.Hi;
  }
  return true;
}

TConsoleValves DecodeConsoleValves() {
  TConsoleValves v;
  const uint8_t b5 = Vl82Console.ConsoleInput[5];
  const uint8_t b6 = Vl82Console.ConsoleInput[6];
  if (ConsoleByteValid(5, b5)) {
    v.Has254 = true;
    v.Valve254Position = (b5 & 0x7F) - 2;
  }
  if (ConsoleByteValid(6, b6)) {
    v.Has395 = true;
    v.Valve395Handle = b6 - 1;
  }
  return v;
}

constexpr int32_t ConsoleComNumber = 3;  // the console's line, at 115200 baud

void SwitchConsoleOn() {
  if (!Vl82Console.ConsolePort) {
    auto port = std::make_shared<TCommPort>();
    port->SetBaudRate(cbr115200);
    port->SetComNumber(ConsoleComNumber);
    port->SetOpen(true);  // a port that does not open stays closed; the VL82's stage retries it
    Vl82Console.ConsolePort = std::move(port);
  }
  Vl82Console.ConsoleActive = 1;
}

void SwitchConsoleOff() {
  Vl82Console.ConsoleActive = 0;
  if (Vl82Console.ConsolePort) Vl82Console.ConsolePort->SetOpen(false);
  Vl82Console.ConsolePort.reset();
}
