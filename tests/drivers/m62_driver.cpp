#include "tests/drivers/m62_driver.h"

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "locos/m62/m62_state.h"

namespace drivers {

namespace {

// Controls and cocks of the cab.
constexpr int32_t FuelPump = 1, SafetyKey = 1505;
constexpr int32_t BrakeValveCock = 1;
// The diesel starts once the fuel pressure is above this.
constexpr float StartFuelPressure = 9.0f;
// The locomotive's brake valve No. 254 fully applied.
constexpr int32_t Valve254Applied = 4;
// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 8;
constexpr int TicksPerSecond = 40;

int32_t Position(int32_t Control) { return SwitchById(Control).Position; }
float Controller() { return Gear.Sections[1].TapPosition; }

}  // namespace

bool M62DieselRunning() { return M62.DieselState == 1.0f; }

void M62ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(15)
      .HoldUntil({VkShift, 'L'}, [] { return CockById(BrakeValveCock).Position == 1; }, 10, "brake valve cut in")
      .Wait(15);
  LocomotiveBrakeReleased(D);
  D.Wait(15)
      .HoldUntil({VkShift, 'P'}, [] { return Position(FuelPump) == 1; }, 10, "fuel pump on")
      .WaitUntil([] { return M62.M62FuelPressure > StartFuelPressure; }, TicksPerSecond * 20, "fuel pressure up")
      // The start held until the diesel fires (it is looked at once a second).
      .HoldUntil({'K'}, [] { return M62.DieselState > 0.0f; }, TicksPerSecond * 3, "diesel started")
      .WaitUntil(M62DieselRunning, TicksPerSecond * 8, "diesel running")
      .Mark("diesel running")
      .HoldUntil({VkShift, 'N'}, [] { return Position(SafetyKey) == 1; }, 10, "safety-device key on")
      .Wait(15)
      .HoldUntil({'W'}, [] { return Gear.Bogies[1].Direction == 1; }, TicksPerSecond, "reverser forward")
      .Wait(15);
}

void M62NotchUpTo(TDriver& D, int Position) {
  D.Mark("notching up")
      .HoldUntil({'A'}, [Position] { return Controller() >= static_cast<float>(Position); },
                 TicksPerSecond * Position / 4 + TicksPerSecond, "controller position");
}

void M62BrakeToAStop(TDriver& D) {
  D.Mark("notching down").HoldUntil({'E'}, [] { return Controller() == 0.0f; }, TicksPerSecond, "controller at 0");
  ServiceReductionThenLap(D, ServiceSeconds);
  D.HoldUntil({VkRightBracket}, [] { return CabControls.Valve254Position == Valve254Applied; }, TicksPerSecond * 2,
              "locomotive's brake applied");
  WaitStanding(D);
}

void M62StopDiesel(TDriver& D) {
  D.HoldUntil({'P'}, [] { return M62.DieselState == 0.0f; }, TicksPerSecond, "diesel stopped");
}

TDriver::TPolicy M62KeepSpeed(double LowKmh, double HighKmh) {
  return [LowKmh, HighKmh](int64_t Tick) -> std::vector<uint8_t> {
    if (M62.DieselState == 0.0f) {
      if (Position(FuelPump) != 1) return {VkShift, 'P'};
      if (M62.M62FuelPressure > StartFuelPressure) return {'K'};
      return {};
    }
    if (!M62DieselRunning() || Tick % TicksPerSecond != 0) return {};
    const double speed = Train.SpeedKmh;
    if (speed < LowKmh && Controller() < 15.0f) return {'A'};
    if (speed > HighKmh && Controller() > 0.0f) return {'D'};
    return {};
  };
}

}  // namespace drivers
