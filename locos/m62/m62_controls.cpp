// The M62's controls hook, every process tick on the engine thread: from the keyboard (brake-valve
// cock, headlight, reverser, controller) or, while the parallel-port panel is in use, from the
// panel's inputs (reverser, diesel, traction cut-outs, controller, auxiliary brake) with its two
// blinking lamps. The fuel pump, start, whistle, typhon and safety-device key are the core's
// button step's.
#include <array>
#include <cmath>
#include <cstdint>

#include "base/pascal.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/gear_tables.h"
#include "core/stage_requests.h"
#include "core/cab_controls.h"
#include "core/key_presses.h"
#include "core/world_state.h"
#include "devices/lpt_cab.h"
#include "locos/common/cab_keys.h"
#include "locos/m62/m62_controls.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"

void (*M62LampOutput)(int32_t Line, int32_t State) = SetLptOutput;

namespace {

constexpr int32_t KeyShift = 0x10;
constexpr int32_t RepeatTicks = 10;

float Controller() { return Gear.Sections[1].TapPosition; }
void SetController(double Position) { Gear.Sections[1].TapPosition = static_cast<float>(Position); }
int8_t Reverser() { return Gear.Bogies[1].Direction; }
void SetReverser(int32_t Direction) {
  Gear.Bogies[1].Direction = static_cast<int8_t>(Direction);
  Gear.Bogies[2].Direction = static_cast<int8_t>(Direction);
}

// A key that steps a value once per repeat delay (Once) or on every tick it is held.
struct TStepKey {
  int32_t VirtualKey;
  int32_t Step;
  bool Once;
};
constexpr TStepKey ReverserKeys[] = {{'W', +1, true}, {'S', -1, true}};
constexpr TStepKey ControllerKeys[] = {{'A', +1, true}, {'Q', +1, false}, {'D', -1, true}, {'E', -1, false}};

// A short press of a once-per-delay key that meets the countdown steps once it is out
// (core/key_presses.h); the step takes the press.
bool StepAllowed(const TStepKey& K, double Value, double Low, double High) {
  const bool down = K.Once ? KeyDown(K.VirtualKey) : KeyHeld(K.VirtualKey);
  if (!down || (K.Once && CabControls.KeyRepeatDelay != 0)) return false;
  return K.Step > 0 ? Value < High : Value > Low;
}

void KeyboardControls() {
  const bool shift = KeyHeld(KeyShift);
  BrakeValveCockKeys(1);
  if (shift && KeyHeld('H')) CabIndications.HeadlightTarget = 0.25;
  if (!shift && KeyHeld('H')) CabIndications.HeadlightTarget = 0;
  for (const TStepKey& k : ReverserKeys)
    if (StepAllowed(k, Reverser(), -1, 1)) {
      Gear.Bogies[1].Direction = static_cast<int8_t>(Reverser() + k.Step);
      CabControls.KeyRepeatDelay = RepeatTicks;
      TakePress(k.VirtualKey);
    }
  Gear.Bogies[2].Direction = Reverser();
  for (const TStepKey& k : ControllerKeys)
    if (StepAllowed(k, Controller(), 0, 15)) {
      SetController(Controller() + k.Step);
      CabControls.KeyRepeatDelay = RepeatTicks;
      TakePress(k.VirtualKey);
    }
}

uint8_t In(int32_t K) { return LptCab.LptInputs[K]; }

// The controller code of inputs 17, 20, 16, 22, first matching row wins; no match leaves 1.
struct TCodeRow {
  uint8_t In17, In20, In16, In22;
  int32_t Position;
};
constexpr TCodeRow ControllerCodes[] = {
    {1, 1, 0, 0, 2},  {1, 0, 0, 0, 3},  {0, 1, 1, 0, 4},  {0, 0, 1, 0, 5},  {1, 1, 1, 0, 6},
    {1, 0, 1, 0, 7},  {0, 1, 0, 1, 8},  {0, 0, 0, 1, 9},  {1, 1, 0, 1, 10}, {1, 0, 0, 1, 11},
    {0, 1, 1, 1, 12}, {0, 0, 1, 1, 13}, {1, 1, 1, 1, 14}, {1, 0, 1, 1, 15},
};
// The panel input that cuts out the traction of wheelsets 1..6.
constexpr std::array<int32_t, 6> CutOutInputs{0, 1, 3, 4, 5, 19};

// Auxiliary brake: later rows win.
struct TBrakeRow {
  std::array<int32_t, 3> Inputs;  // all must be 1; -1 unused
  float Pressure;
};
constexpr TBrakeRow AuxBrakeRows[] = {{{10, -1, -1}, 1.2f}, {{14, -1, -1}, 2.4f}, {{8, 14, 10}, 3.5f}};

// Lamp A: a cycle of 20 calls, lit for the first calls by the cab-signal code.
constexpr int32_t LampACycle = 20;
constexpr std::array<int32_t, 4> LampALitCalls{0, 3, 5, 8};  // code 0..3
constexpr int32_t LampBCycle = 40;

// One whole call further in a lamp's cycle; the call that passes the end starts it at 0.
int32_t AdvanceLamp(double& Timer, int32_t Cycle) {
  int32_t calls = static_cast<int32_t>(Round(Timer * 10)) + 1;
  if (calls >= Cycle) calls = 0;
  Timer = calls / 10.0;
  return calls;
}

// The traction enables are stage A's (it sets them from the keys); with the panel they change at
// the start of the next stage B, before the traction step reads them.
void SetTractionEnable(int32_t Wheelset, int32_t Enable) {
  if (Gear.Wheelsets[Wheelset].MotorElement == Enable) return;
  PostStageRequest(TStageQueue::B, [Wheelset, Enable] { Gear.Wheelsets[Wheelset].MotorElement = Enable; });
}

void PanelControls() {
  if (In(2) == 1) SetReverser(1);
  if (In(6) == 1) SetReverser(-1);
  M62.DieselState = static_cast<float>(In(18));
  int32_t controller = 0;
  if (M62.DieselState == 1) {
    int32_t sum = 0;
    for (int32_t i = 0; i < 6; ++i) {
      const int32_t enable = 1 - In(CutOutInputs[i]);
      SetTractionEnable(i + 1, enable);
      sum += enable;
    }
    if (sum > 0) {
      controller = 1;
      for (const TCodeRow& r : ControllerCodes)
        if (In(17) == r.In17 && In(20) == r.In20 && In(16) == r.In16 && In(22) == r.In22) {
          controller = r.Position;
          break;
        }
    }
  }
  SetController(controller);

  float pressure = 0;
  for (const TBrakeRow& r : AuxBrakeRows) {
    bool all = true;
    for (int32_t k : r.Inputs) all = all && (k < 0 || In(k) == 1);
    if (all) pressure = r.Pressure;
  }
  // The stage B writes this pressure too (the cars' brakes): the stage applies it.
  PostStageRequest(TStageQueue::B, [pressure] { Air.TrainAirDistributor.BrakeCylinder.Pressure = pressure; });

  const int32_t a = AdvanceLamp(M62.M62LampTimers[0], LampACycle);
  const int32_t code = World.AlsnCode;
  const int32_t litCalls = code >= 1 && code <= 3 ? LampALitCalls[code] : 0;
  M62LampOutput(4, a < litCalls ? 1 : 0);

  const int32_t b = AdvanceLamp(M62.M62LampTimers[1], LampBCycle);
  const double v = std::fabs(static_cast<double>(Gear.Wheelsets[1].WheelSpeedKmh));
  double m = v >= 3 ? v : 0;
  if (m < 25) m = m + (25 - m) * 6 / 25;
  if (m > 25) m = m - (m - 25) * 19 / 95;
  if (controller > 0) m = m + 4;
  M62LampOutput(5, v > 3 && b / 10.0 <= 0.03333 * m ? 1 : 0);
}

}  // namespace

void M62ProcessControls() {
  if (CabControls.LptCabActive == 0) KeyboardControls();
  else if (CabControls.LptCabActive == 1) PanelControls();
}
