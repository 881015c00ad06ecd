#include "core/key_presses.h"

#include <array>

#include "base/tessaroth_header.h"
#include "base/virtual_keys.h"

namespace {

struct TKeyPress {
  bool Held = false;     // held at the last read
  bool Waiting = false;  // pressed, step not yet taken, within PressWaitTicks
  bool Taken = false;    // taken this tick: the wait ends at the next read
  bool Shift = false;    // Shift as last seen with the key held
  bool Ctrl = false;     // Ctrl seen at any tick of the key's press
  int32_t Age = 0;       // ticks since the press began
};

std::array<TKeyPress, 256> Keys;

bool Physical(int32_t Key) { return IsKeyPressed && IsKeyPressed(Key) != 0; }

bool InRange(int32_t Key) { return Key > 0 && Key < static_cast<int32_t>(Keys.size()); }

}  // namespace

void ReadKeyPresses() {
  const bool shift = Physical(VkShift), ctrl = Physical(VkCtrl);
  for (int32_t k = 1; k < static_cast<int32_t>(Keys.size()); ++k) {
    TKeyPress& p = Keys[static_cast<size_t>(k)];
    const bool held = Physical(k);
    if (p.Taken) p.Waiting = p.Taken = false;
    if (held && !p.Held) {
      p.Waiting = true;
      p.Age = 0;
      p.Ctrl = false;
    } else if (p.Waiting && ++p.Age >= PressWaitTicks) {
      p.Waiting = false;
    }
    if (held) {
      p.Shift = shift;
      p.Ctrl = p.Ctrl || ctrl;
    }
    p.Held = held;
  }
}

// Held now; otherwise its press still waits.
bool KeyDown(int32_t Key) {
  if (!InRange(Key)) return false;
  return Physical(Key) || Keys[static_cast<size_t>(Key)].Waiting;
}

// As Shift is while the key is held; as it was with the key's waiting press once the key is let go.
bool ShiftWith(int32_t Key) {
  if (InRange(Key) && !Physical(Key) && Keys[static_cast<size_t>(Key)].Waiting)
    return Keys[static_cast<size_t>(Key)].Shift;
  return Physical(VkShift);
}

// While the key's press waits for its step: whether Ctrl was down at any tick of that press (a
// quick Ctrl+Insert often lets Ctrl go first); afterwards, as Ctrl is.
bool CtrlWith(int32_t Key) {
  if (InRange(Key) && Keys[static_cast<size_t>(Key)].Waiting && Keys[static_cast<size_t>(Key)].Ctrl) return true;
  return Physical(VkCtrl);
}

bool PressWaits(int32_t Key) {
  return InRange(Key) && Keys[static_cast<size_t>(Key)].Waiting && !Keys[static_cast<size_t>(Key)].Taken;
}

void TakePress(int32_t Key) {
  if (InRange(Key)) Keys[static_cast<size_t>(Key)].Taken = true;
}

void ResetKeyPresses() { Keys = {}; }
