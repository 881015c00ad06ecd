// The instructor's keys as any sequence of held-key sets: each input byte is a held virtual key, a
// line end ends a process tick (0x0A is no key). The events, the fault entry on the numpad and the key rest run as
// in a run.
#include <bitset>

#include "base/load_errors.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "core/world_state.h"

namespace {
std::bitset<256> HeldKeys;
int32_t Pressed(int32_t Key) { return Key >= 0 && Key < 256 && HeldKeys[static_cast<size_t>(Key)] ? 1 : 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  IsKeyPressed = &Pressed;
  ResetWorldState();
  ResetTrainState();
  ResetInstructorKeys();
  ClearLoadErrors();
  RegisterInstructorEvents();
  HeldKeys.reset();
  for (size_t i = 0; i < Size && i < 4096; ++i) {
    if (Data[i] == '\n') {
      ProcessInstructorKeys();
      HeldKeys.reset();
    } else {
      HeldKeys.set(Data[i]);
    }
  }
  ProcessInstructorKeys();
  return 0;
}
