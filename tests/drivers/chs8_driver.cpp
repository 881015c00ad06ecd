#include "tests/drivers/chs8_driver.h"

#include <algorithm>
#include <memory>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"

namespace drivers {

namespace {

// Controls and cocks of the cab.
constexpr int32_t Controller = 340211, Reverser = 34031;
constexpr int32_t MainSwitchToggle = 3681, Pantograph1 = 3961, Pantograph2 = 3971;
constexpr int32_t SafetyDevice = 1505;
constexpr int32_t Compressor1 = 4181, Compressor2 = 4191;  // position 1: under the governor
constexpr int32_t BrakeValveCock = 9841;
// Elements: the two sections' main switches.
constexpr int32_t MainSwitch1 = 60001, MainSwitch2 = 60002;
// The notching enable relays of the two sections.
constexpr int32_t EnableRelay1 = 35301, EnableRelay2 = 35302;

// The plan's end cock (screen pixels).
constexpr int32_t EndCockX = 1016, EndCockY = 707;
// Where the plan is clicked into and out of (screen pixels).
constexpr int32_t PlanX = 500, PlanY = 300;
// Each section's page of block 850 (its hot spot on the plan) and the block's reset button there
// (screen pixels, a little inside the button's picture).
struct TBlock850Page {
  int32_t PlanX, PlanY, ButtonX, ButtonY;
};
constexpr TBlock850Page Block850Pages[] = {{770, 165, 272, 307}, {248, 560, 272, 307}};
// Held long enough for two stage-B steps to see it.
constexpr int ResetButtonTicks = 12;
// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 6;
constexpr int TicksPerSecond = 40;
// The tap changers' positions, one notch each.
constexpr int NotchesToTheTop = 32;
// The brake pipe charged enough to move off, bar.
constexpr float ChargedBrakePipe = 4.5f;
// Motor 1's current below which the next notch is taken, A.
constexpr float GentleCurrent = 900.0f;

int32_t Position(int32_t Control) { return SwitchById(Control).Position; }
auto At(int32_t Control, int32_t P) {
  return [Control, P] { return Position(Control) == P; };
}
bool MainSwitchesClosed() {
  return ElementById(MainSwitch1).Closed == 1 && ElementById(MainSwitch2).Closed == 1;
}
// The notching enable relays of both sections carry current: both drives rest together.
bool EnableRelaysUp() {
  return ElementById(EnableRelay1).ReturnState == rsLoad && ElementById(EnableRelay2).ReturnState == rsLoad;
}
bool TapChangersAtZero() {
  return Gear.Sections[1].TapPosition == 0.0f && Gear.Sections[2].TapPosition == 0.0f;
}

// Block 850 latches the trips its overload feeds showed at the first solve, before the first
// traction step opened them; its signal relays keep the main switches' switch-on circuits open
// until the reset button of each section's block is pressed on its page.
void ResetBlock850(TDriver& D) {
  D.Mark("block 850 reset");
  D.Click(PlanX, PlanY, TButton::Right).Wait(15);  // onto the plan
  for (const TBlock850Page& p : Block850Pages) {
    D.Click(p.PlanX, p.PlanY, TButton::Left).Wait(15)                           // the block's page
        .Click(p.ButtonX, p.ButtonY, TButton::Left, ResetButtonTicks).Wait(15)  // its reset button
        .Click(PlanX, PlanY, TButton::Right).Wait(15);                          // back onto the plan
  }
  D.Click(PlanX, PlanY, TButton::Right).Wait(15);  // into the cab
}

void RunTapChangersToZero(TDriver& D) {
  D.HoldUntil({'E'}, At(Controller, -2), 10, "controller to -2")
      .WaitUntil(TapChangersAtZero, TicksPerSecond * 30, "tap changers at zero");
}

}  // namespace

void Chs8ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY);
  BrakesCutIn(D, BrakeValveCock, SafetyDevice);
  D.Wait(10);
  PantographsUp(D, Pantograph1, Pantograph2, [] {
    return std::min<double>(Gear.Sections[1].Pantograph1Position, Gear.Sections[2].Pantograph1Position) > 0.9;
  });
  // With the reverser handle in neutral the controller keys are idle: the drives run down to
  // zero on their own.
  D.WaitUntil(TapChangersAtZero, TicksPerSecond * 30, "tap changers at zero");
  ResetBlock850(D);
  D.Wait(20)
      .HoldUntil({VkShift, 'P'}, At(MainSwitchToggle, 1), 10, "main-switch toggle on")
      .Wait(10)
      // The switch-on button held until both main switches close.
      .HoldUntil({'K'}, MainSwitchesClosed, TicksPerSecond * 10, "main switches closed")
      .Wait(10)
      // Both compressors under their governors: a long train's brake pipe takes more air than
      // the main reservoir holds.
      .HoldUntil({VkShift, 'R'}, At(Compressor1, 1), 10, "compressor 1 under its governor")
      .Wait(10)
      .HoldUntil({VkShift, 'C'}, At(Compressor2, 1), 10, "compressor 2 under its governor")
      .Wait(10);
  ReadyToMoveOff(D, Reverser, [] { return Gear.Sections[1].AirDistributor.BrakePipe.Pressure > ChargedBrakePipe; });
}

void Chs8NotchUp(TDriver& D, int Ticks) { D.Mark("notching up").Hold({'A'}, Ticks); }

void Chs8NotchUpTo(TDriver& D, double Kmh, int MaxTicks) {
  // One notch at a time with A, each taken once motor 1's current has eased below the gentle
  // current: Q held from a standstill overloads the motors and block 850 drops the main switches.
  const auto reached = [Kmh] { return Train.SpeedKmh > Kmh; };
  const auto target = std::make_shared<float>(0.0f);
  D.Mark("notching up");
  for (int notch = 0; notch < NotchesToTheTop; ++notch) {
    D.Do([target] { *target = Gear.Sections[1].TapPosition + 1.0f; })
        .HoldUntil({'A'}, [reached, target] { return reached() || Gear.Sections[1].TapPosition >= *target; },
                   TicksPerSecond * 5, "notch taken")
        // The controller back at 0: both drives come to rest and the enable relays pick up again.
        .WaitUntil([reached] { return reached() || EnableRelaysUp(); }, TicksPerSecond * 5, "enable relays up")
        .WaitUntil([reached] { return reached() || Gear.Wheelsets[1].MotorCurrent < GentleCurrent; }, MaxTicks,
                   "current eased");
  }
}

void Chs8BrakeToAStop(TDriver& D) {
  D.Mark("notching down");
  RunTapChangersToZero(D);
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

TDriver::TPolicy Chs8KeepSpeed(double LowKmh, double HighKmh) {
  // The switch-on button held four ticks, so that a stage B sees it.
  return KeepSpeedWithTheTapChanger(
      LowKmh, HighKmh, MainSwitchesClosed, TapChangersAtZero, [] { return std::optional<double>(Train.SpeedKmh); },
      [] { return std::optional<double>(Gear.Wheelsets[1].MotorCurrent); }, {'K'}, 4, 1);
}

}  // namespace drivers
