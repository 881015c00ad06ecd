// The driving keys and panel rules that the models' controls hooks share, on the engine thread:
// the ChS4 family's and the ChS8's controller keys (A, Q, D, E, Shift+A, Shift+D), tap changer's
// shunting buttons (Ctrl+A, Ctrl+D) and reverser's W and S, the VL82's and the VL80t's notching
// controller on A and D, the brake-valve cock's L, the panel's controller codes and its controls
// set from inputs, and one step of a tap changer's hand drive.
#pragma once

#include <cstdint>
#include <span>

#include "base/shared_value.h"
#include "core/cab_tables.h"

// Whether the engine reports the key (a virtual-key code) held now.
bool KeyHeld(int32_t Key);

// Whether the parallel-port panel is in use, and whether its input Input (0..39) is set.
bool PanelInUse();
bool PanelInputSet(int32_t Input);

// A, Q, D hold the controller at 1, 2, -1 and released it returns to 0 except from -2; E leaves it
// at -2; Shift+A and Shift+D step the field weakening (5..9) every ten ticks. Nothing moves while
// the reverser is in neutral (ReverserSet false).
void ControllerKeys(TSwitch& Controller, bool ReverserSet);

// Two push buttons held by Ctrl+A and Ctrl+D.
void CtrlAAndCtrlDButtons(TSwitch& Up, TSwitch& Down);

// Shift+L opens the cock, L alone closes it.
void BrakeValveCockKeys(int32_t CockId);

// A notching controller on the shared control countdown (CabControls.ControlRepeatDelay), its rows in this
// order, each on what the rows before it left: Up raises it below Top and Down lowers it above 0,
// each only with the countdown out and restarting it at Ticks; D held at 0 takes it to -1 once the
// countdown is out, without restarting it; -1 springs back to 0 once D is released. Returns the new
// position.
int32_t NotchControllerKeys(int32_t Position, bool Up, bool Down, bool DHeld, int32_t Top, int32_t Ticks);

// W and S move the reverser within 0..2, only with the controller at 0 and the reverser's latch
// Latch carrying load current, once per eight ticks. Element states are read only while no solve
// is under way, so a press that comes while a solve runs is kept in Press and acts, or is refused,
// at the first tick the circuits are ready: a driver who pressed W expects the reverser to move if
// it can.
void ReverserKeys(TSwitch& Reverser, const TSwitch& Controller, int32_t Latch, int8_t& Press);

// A control the panel sets every tick: Base, then each listed input that is set gives its value
// (the later one wins).
struct TPanelControl {
  int32_t Control;
  int8_t Base;
  struct {
    int8_t Input, Value;  // Input -1: unused
  } Sets[3];
};
void SetFromPanel(const TPanelControl& Row);

// A controller position by the pattern of three panel inputs.
struct TControllerCode {
  uint8_t Bits[3];
  int8_t Position;
};
// The controller's notching code on inputs 0, 2, 4, as both models' panels send it.
inline constexpr int32_t NotchInputs[3] = {0, 2, 4};
inline constexpr TControllerCode NotchCodes[] = {
    {{0, 1, 1}, 0}, {{1, 1, 0}, 1}, {{1, 1, 1}, 2}, {{0, 0, 0}, -1}, {{0, 0, 1}, -2},
};
// True, with Position set, when the inputs form one of the codes.
bool MatchPanelCode(const int32_t (&Inputs)[3], std::span<const TControllerCode> Codes, int8_t& Position);

// One step of a tap changer by hand, posted for stage B: the position by 0.25 and the drive's phase
// by 5, wrapping within 10..45. A step past an end stop (0 and 32: the motor voltage divides by
// (32 - position) / 10 + 5, which a position beyond 32 would take through zero) is refused whole
// inside the stage, where the pneumatic drive's own steps are seen: position and phase stay.
void PostTapChangerStep(TShared<float>& Position, TShared<int32_t>& Phase, int32_t Direction);
