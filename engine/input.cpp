/*
 * Holds the last published input in atomics: one for each key, and one each for the cursor, the
 * buttons and the movement flag. PublishInput writes them and the exported queries read them
 * without a lock, so a reader may meet a publication half way and see new keys beside the old
 * cursor.
 */
#include "engine/input.h"

#include <array>
#include <atomic>

#include "engine/console.h"
#include "engine/exports.h"

namespace {

std::array<std::atomic<uint8_t>, 256> Keys{};
std::atomic<uint64_t> MousePosition{0};  // x in the low half, y in the high half: read in one go
std::atomic<uint8_t> Buttons{0};         // bit 0 left, bit 1 right
std::atomic<bool> Moving{false};

// The unsigned 32-bit casts keep a negative x out of y's half: x = -1, y = 2 gives
// 0x00000002FFFFFFFF, and GetMousePos casts each half back.
uint64_t Pack(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) | (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
}

}  // namespace

void PublishInput(const TInputState& state) {
  for (size_t k = 0; k < Keys.size(); ++k) Keys[k].store(state.Keys[k], std::memory_order_relaxed);
  MousePosition.store(Pack(state.MouseX, state.MouseY), std::memory_order_relaxed);
  Buttons.store((state.LeftButton ? 1 : 0) | (state.RightButton ? 2 : 0), std::memory_order_relaxed);
  Moving.store(state.MouseMoved, std::memory_order_relaxed);
}

void ResetInput() { PublishInput(TInputState{}); }

// Each combined code is overwritten, not added to, so it clears once both sides are up. Queries
// see the result only if this runs before the state is published.
void SetCombinedKeys(TInputState& state) {
  auto& k = state.Keys;
  k.set(Vk::Shift, k[0xA0] || k[0xA1]);
  k.set(Vk::Control, k[0xA2] || k[0xA3]);
  k.set(Vk::Menu, k[0xA4] || k[0xA5]);
  k.set(Vk::LeftButton, state.LeftButton);
  k.set(Vk::RightButton, state.RightButton);
}

TESSAROTH_EXPORT int32_t IsKeyPressed(int32_t VirtualKey) {
  if (VirtualKey < 0 || VirtualKey > 255) return 0;
  // Typing into the console must not work the cab controls.
  const bool mouseButton = VirtualKey < Vk::Backspace;
  if (!mouseButton && ConsoleIsOpen()) return 0;
  return Keys[VirtualKey].load(std::memory_order_relaxed);
}

TESSAROTH_EXPORT void GetMousePos(int32_t* X, int32_t* Y) {
  const uint64_t p = MousePosition.load(std::memory_order_relaxed);
  if (X != nullptr) *X = static_cast<int32_t>(static_cast<uint32_t>(p));
  if (Y != nullptr) *Y = static_cast<int32_t>(static_cast<uint32_t>(p >> 32));
}

TESSAROTH_EXPORT int32_t IsLeftMouseButtonPressed() {
  return Buttons.load(std::memory_order_relaxed) & 1;
}

TESSAROTH_EXPORT int32_t IsRightMouseButtonPressed() {
  return (Buttons.load(std::memory_order_relaxed) >> 1) & 1;
}

TESSAROTH_EXPORT int32_t IsMouseMoveing() { return Moving.load(std::memory_order_relaxed) ? 1 : 0; }
