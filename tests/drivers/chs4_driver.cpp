#include "tests/drivers/chs4_driver.h"

#include <algorithm>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"

namespace drivers {

namespace {

// Controls and cocks of the cab.
constexpr int32_t Controller = 34021, Reverser = 3401, MainSwitchControl = 368;
constexpr int32_t Pantograph1 = 396, Pantograph2 = 402, Compressor2 = 418, Compressor1 = 420, Fans = 414;
constexpr int32_t SafetyDevice = 1505;
constexpr int32_t BrakeValveCock = 9721;
// Elements.
constexpr int32_t MainSwitch = 6;

// The plan's end cock (screen pixels).
constexpr int32_t EndCockX = 1010, EndCockY = 494;
// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 6;
constexpr int TicksPerSecond = 40;

int32_t Position(int32_t Control) { return SwitchById(Control).Position; }
auto At(int32_t Control, int32_t P) {
  return [Control, P] { return Position(Control) == P; };
}

}  // namespace

void Chs4ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY);
  BrakesCutIn(D, BrakeValveCock, SafetyDevice);
  D.Wait(10);
  PantographsUp(D, Pantograph1, Pantograph2, [] {
    const TSection& s = Gear.Sections[1];
    return std::min<double>(s.Pantograph1Position, s.Pantograph2Position) > 0.9;
  });
  D.Hold({'E'}, 1)  // the controller to -2: the tap changer runs down to zero
      .WaitUntil([] { return Gear.Sections[1].TapPosition == 0.0f; }, TicksPerSecond * 30, "tap changer at zero")
      .Wait(20)
      .HoldUntil({VkShift, 'P'}, At(MainSwitchControl, 1), 10, "main-switch control on")
      .Wait(10)
      // Switch-on held until the main switch closes (released, the control springs back to on).
      .HoldUntil({VkShift, 'P'}, [] { return ElementById(MainSwitch).Closed == 1; }, TicksPerSecond * 10,
                 "main switch closed")
      .Wait(10)
      .HoldUntil({VkShift, 'C'}, At(Compressor2, 1), 10, "compressor 2 switch")
      .Wait(10)
      .HoldUntil({VkShift, 'R'}, At(Compressor1, 1), 10, "compressor 1 switch")
      .Wait(10)
      .HoldUntil({VkShift, 'F'}, At(Fans, 1), 10, "fans switch")
      .Wait(10);
  ReadyToMoveOff(D, Reverser);
}

void Chs4NotchUp(TDriver& D, int Ticks) { D.Mark("notching up").Hold({'Q'}, Ticks); }

void Chs4NotchUpTo(TDriver& D, double Kmh, int MaxTicks) {
  D.Mark("notching up").HoldUntil({'Q'}, [Kmh] { return Train.SpeedKmh > Kmh; }, MaxTicks, "speed reached");
}

void Chs4BrakeToAStop(TDriver& D) {
  D.Mark("notching down")
      .HoldUntil({'E'}, At(Controller, -2), 10, "controller to -2")
      .WaitUntil([] { return Gear.Sections[1].TapPosition == 0.0f; }, TicksPerSecond * 30, "tap changer at zero");
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

TDriver::TPolicy Chs4KeepSpeed(double LowKmh, double HighKmh) {
  return KeepSpeedWithTheTapChanger(
      LowKmh, HighKmh, [] { return ElementById(MainSwitch).Closed == 1; },
      [] { return Gear.Sections[1].TapPosition <= 0.0f; }, {VkShift, 'P'}, 1);
}

}  // namespace drivers
