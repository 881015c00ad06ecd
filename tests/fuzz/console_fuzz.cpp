// The console as the instructor types into it: the input is typed character by character, with
// byte 1 as Backspace, byte 2 as Esc (close), a line end as Enter, and every line run against a
// value and a command registered as cabsim registers them.
#include "engine/console.h"
#include "engine/exports.h"

namespace {
int32_t Speed = 0, Hour = 10;
void Quit() {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool registered = [] {
    CreateConsole(0, 0.5, 0);
    RegisterCommandProcedure("quit", &Quit);
    RegisterCommandValue("speed", &Speed, 2000, -2000);
    RegisterCommandValue("hour", &Hour, 24, 1);
    return true;
  }();
  (void)registered;
  if (!ConsoleIsOpen()) ConsoleToggle();
  for (size_t i = 0; i < Size; ++i) {
    const char c = static_cast<char>(Data[i]);
    if (c == 1) {
      ConsoleBackspace();
    } else if (c == 2) {
      ConsoleClose();
      ConsoleToggle();
    } else if (c == '\n') {
      ConsoleEnter();
      ProcessConsole();
    } else {
      ConsoleType(std::string_view(&c, 1));
    }
  }
  ConsoleEnter();
  ProcessConsole();
  (void)ConsoleLines();
  if (Speed < -2000 || Speed > 2000 || Hour < 1 || Hour > 24) __builtin_trap();
  return 0;
}
