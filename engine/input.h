// Keyboard and mouse state by Windows virtual-key code. The platform layer gathers input into a
// TInputState of its own and publishes it before each process tick, the keys and buttons as they
// stood at that tick's time (engine/input_timeline.h), and at each event pump, the cursor; the
// queries read the published copy from any thread (the simulation thread asks too), each value
// whole.
#pragma once

#include <bitset>
#include <cstdint>

struct TInputState {
  std::bitset<256> Keys;  // indexed by virtual-key code
  int32_t MouseX = 0, MouseY = 0;
  bool LeftButton = false, RightButton = false;
  bool MouseMoved = false;  // the cursor moved since the previous pump
};

void PublishInput(const TInputState& state);
void ResetInput();

// The combined codes a query may ask for: Shift, Ctrl and Alt from either side, the mouse buttons
// from their flags.
void SetCombinedKeys(TInputState& state);

// Virtual-key codes the engine itself refers to.
namespace Vk {
inline constexpr int LeftButton = 0x01, RightButton = 0x02, MiddleButton = 0x04;
inline constexpr int Backspace = 0x08, Tab = 0x09, Enter = 0x0D, Shift = 0x10, Control = 0x11,
                     Menu = 0x12, Escape = 0x1B, Space = 0x20;
inline constexpr int Oem3 = 0xC0;  // the key above Tab
}  // namespace Vk
