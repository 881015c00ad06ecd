// The VL80t's controls hook, on the engine thread once per process tick after the cab's own keys.
//
// It moves what has no hot key of its own: the brake-valve cock 31 on L, the driver's controller
// 1214 on A and D and the reverser and field handle 1212 on W and S, both paced by the cab's one
// control countdown (CabControls.ControlRepeatDelay, lowered by the input step before this hook), so a move
// of either holds the other back. Then the reverser's position goes to the direction byte of all
// four bogies, which the traction takes its sign and field factor from. Each row acts on what the
// rows before it left.
//
// Control positions, cock 31 and the bogies' direction bytes are single bytes that the stages only
// read: they are written here directly.
#include <cstdint>

#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/cab_controls.h"
#include "core/key_presses.h"
#include "locos/common/cab_keys.h"
#include "locos/vl80t/vl80t_hooks.h"

namespace {

constexpr int32_t BrakeValveCock = 31;
constexpr int32_t ControllerId = 1214;  // -1 (momentary), 0, 1..5, 6 (momentary)
constexpr int32_t ReverserId = 1212;    // -1 back, 0 off, 1 forward, 2..4 field weakening
constexpr int32_t ControllerTop = 6;
constexpr int32_t ReverserBottom = -1, ReverserTop = 4;
constexpr int32_t ControllerRepeatTicks = 8, ReverserRepeatTicks = 10;
constexpr int32_t DrivenBogies = 4;

// A and D step the controller while the reverser is off 0; D at 0 holds it at -1 whatever the
// reverser, and 6 lasts only while A is held.
void ControllerKeys() {
  TSwitch& controller = SwitchById(ControllerId);
  // A short press that meets the countdown steps once it is out (core/key_presses.h); the
  // momentary -1 and 6 last only while the key is held.
  const bool a = KeyDown('A'), d = KeyDown('D');
  const bool reverserSet = SwitchById(ReverserId).Position != 0;
  const int32_t before = controller.Position;
  int32_t p = NotchControllerKeys(before, a && reverserSet, d && reverserSet, KeyHeld('D'), ControllerTop,
                                  ControllerRepeatTicks);
  if (p > before) TakePress('A');
  if (p < before && p >= 0) TakePress('D');
  if (!KeyHeld('A') && p == ControllerTop) p = ControllerTop - 1;
  controller.Position = static_cast<int8_t>(p);
}

// W and S step the reverser within -1..4 whatever the controller; S sees the countdown W restarted.
void ReverserKeys() {
  TSwitch& reverser = SwitchById(ReverserId);
  int32_t& delay = CabControls.ControlRepeatDelay;
  const auto step = [&](int32_t By) {
    reverser.Position = static_cast<int8_t>(reverser.Position + By);
    delay = ReverserRepeatTicks;
  };
  if (KeyDown('W') && reverser.Position < ReverserTop && delay == 0) {
    step(+1);
    TakePress('W');
  }
  if (KeyDown('S') && reverser.Position > ReverserBottom && delay == 0) {
    step(-1);
    TakePress('S');
  }
}

}  // namespace

void Vl80tProcessControls() {
  BrakeValveCockKeys(BrakeValveCock);
  ControllerKeys();
  ReverserKeys();
  const int8_t direction = SwitchById(ReverserId).Position;
  for (int32_t b = 1; b <= DrivenBogies; ++b) Gear.Bogies[b].Direction = direction;
}
