#include "locos/vl82/vl82_console.h"

TVl82Console Vl82Console;

void ResetVl82Console() {
  Vl82Console.ConsoleActive = 0;
  Vl82Console.ConsolePort.reset();
  Vl82Console.ConsoleInput.fill(0);
}
