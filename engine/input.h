// Keyboard and mouse state by Windows virtual-key code. The platform layer gathers input into a
// TInputState of its own and publishes it once per event pump; the queries read the published copy
// from any thread (the simulation thread asks too), each value whole.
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

// Presses that begin and end between two event pumps. The pump publishes the held state once per
// turn of the loop, so a key or button let go before the next pump would never be seen; the latch
// keeps every press and the pump publishes it as held until a process tick has run with it, so a
// tap shorter than a frame counts once at any frame rate.
class TInputLatch {
 public:
  void Press(int VirtualKey);  // a key went down (not an auto-repeat)
  void PressButton(bool Left);
  // Held with the latched presses added.
  TInputState Show(const TInputState& Held) const;
  void Clear();  // the presses were seen by a process tick

 private:
  std::bitset<256> Pressed;
  bool Left = false, Right = false;
};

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
