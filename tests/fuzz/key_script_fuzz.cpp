// A headless key script as any text: parsed, then the input state walked over its first ticks.
#include <sstream>

#include "engine/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(Data), Size));
  TKeyScript script;
  std::string error;
  if (!ParseKeyScript(in, script, error)) return 0;
  TInputState state{};
  std::vector<std::string> typed;
  for (int64_t tick = 1; tick <= 64; ++tick) state = script.StateAt(tick, state, typed);
  return 0;
}
