#include "tests/drivers/chs8_driver.h"

#include <algorithm>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_requests.h"
#include "core/train_state.h"

namespace drivers {

namespace {

// Controls and cocks of the cab.
constexpr int32_t Controller = 340211, Reverser = 34031;
constexpr int32_t MainSwitchToggle = 3681, Pantograph1 = 3961, Pantograph2 = 3971;
constexpr int32_t SafetyDevice = 1505;
constexpr int32_t BrakeValveCock = 9841;
// Elements: the two sections' main switches.
constexpr int32_t MainSwitch1 = 60001, MainSwitch2 = 60002;

// The plan's end cock (screen pixels).
constexpr int32_t EndCockX = 1016, EndCockY = 707;
// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 6;
constexpr int TicksPerSecond = 40;

int32_t Position(int32_t Control) { return SwitchById(Control).Position; }
auto At(int32_t Control, int32_t P) {
  return [Control, P] { return Position(Control) == P; };
}
bool MainSwitchesClosed() {
  return ElementById(MainSwitch1).Closed == 1 && ElementById(MainSwitch2).Closed == 1;
}
bool TapChangersAtZero() {
  return Gear.Sections[1].TapPosition == 0.0f && Gear.Sections[2].TapPosition == 0.0f;
}

void RunTapChangersToZero(TDriver& D) {
  D.HoldUntil({'E'}, At(Controller, -2), 10, "controller to -2")
      .WaitUntil(TapChangersAtZero, TicksPerSecond * 30, "tap changers at zero");
}

}  // namespace

void Chs8ReadyToRun(TDriver& D, const TChs8Drive& Drive) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, Drive.EndCockOnThePlan, EndCockX, EndCockY);
  BrakesCutIn(D, BrakeValveCock, SafetyDevice);
  D.Wait(10);
  PantographsUp(D, Pantograph1, Pantograph2, [] {
    return std::min<double>(Gear.Sections[1].Pantograph1Position, Gear.Sections[2].Pantograph1Position) > 0.9;
  });
  RunTapChangersToZero(D);
  D.Wait(20)
      .HoldUntil({VkShift, 'P'}, At(MainSwitchToggle, 1), 10, "main-switch toggle on")
      .Wait(10)
      // The switch-on button held until both main switches close.
      .HoldUntil({'K'}, MainSwitchesClosed, TicksPerSecond * 10, "main switches closed")
      .Wait(10);
  ReadyToMoveOff(D, Reverser);
}

void Chs8NotchUp(TDriver& D, int Ticks) { D.Mark("notching up").Hold({'A'}, Ticks); }

void Chs8NotchUpTo(TDriver& D, double Kmh, int MaxTicks) {
  D.Mark("notching up").HoldUntil({'Q'}, [Kmh] { return Train.SpeedKmh > Kmh; }, MaxTicks, "speed reached");
}

void Chs8BrakeToAStop(TDriver& D) {
  D.Mark("notching down");
  RunTapChangersToZero(D);
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

TDriver::TPolicy Chs8KeepSpeed(double LowKmh, double HighKmh) {
  // The switch-on button held four ticks, so that a stage B sees it.
  return KeepSpeedWithTheTapChanger(LowKmh, HighKmh, MainSwitchesClosed, TapChangersAtZero, {'K'}, 4);
}

}  // namespace drivers
