#include "tests/drivers/m62_driver.h"

#include <optional>
#include <string>

#include "locos/m62/m62_cab.h"
#include "locos/m62/m62_state.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 8;
constexpr int TicksPerSecond = 40;
// A tap: long enough for the program to see it, shorter than a key's repeat (a quarter second),
// so that it steps a control once; the short-press latch keeps a tap made during the repeat.
constexpr int TapTicks = 6, StepTicks = 10;
// The cab shows nothing of the fuel pressure nor of the diesel: the guide's times. The pump
// builds the pressure in about nine seconds, the start is held about a second until the diesel
// fires, and it runs up in three more.
constexpr int FuelPressureSeconds = 10, StartSeconds = 2, RunUpSeconds = 4;
// The locomotive's brake valve No. 254 steps a position a repeat (six ticks) while its key is held:
// a second takes it from train to fully applied (a longer hold leaves it there).
constexpr int Valve254ApplyTicks = TicksPerSecond;
// The speed recorder of the 150 km/h dial.
constexpr uint8_t SpeedRecorderKind = 0;
constexpr int TopPosition = 15;
// How long a control's key is held at most until the cab shows it moved: a frame may be long in
// coming where the frames are drawn by the wall clock (the hour benchmark), and holding on at the
// control's end does nothing more.
constexpr int ShowsBoundTicks = TicksPerSecond * 60;

// What the cab shows, read through its own tables (locos/m62/m62_cab.h): the handles' turns, the
// fuel pump's toggle, the speed recorder.
std::optional<double> Steps(const TM62Handle& H) {
  const auto turn = DrawnTurnZAt(DrawnParts(), H.X, H.Y, H.Z);
  if (!turn) return std::nullopt;
  return *turn / H.PerStep;
}
// The controller's position as its handle shows it; nothing seen: nullopt.
std::optional<double> ControllerShown() { return Steps(M62ControllerHandle); }
bool ReverserForward() { return Steps(M62ReverserHandle).value_or(0) > 0.5; }
bool FuelPumpOn() {
  const TM62Handle& t = M62FuelPumpToggle;
  const auto turn = DrawnTurnXAt(DrawnParts(), t.X, t.Y, t.Z);
  return turn && *turn > M62FuelPumpOff + t.PerStep / 2;
}
auto ControllerAtLeast(double Position) {
  return [Position] { return ControllerShown().value_or(0) > Position - 0.5; };
}

}  // namespace

bool M62DieselRunning() { return M62.DieselState == 1.0f; }

void M62ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  // The driver's brake valve's cock is drawn in the shared valve, not at a place of the desk's: a tap.
  D.Wait(15).Hold({VkShift, 'L'}, TapTicks).Wait(15);
  LocomotiveBrakeReleased(D);
  D.Wait(15)
      .HoldUntil({VkShift, 'P'}, FuelPumpOn, ShowsBoundTicks, "fuel pump on")
      .Wait(TicksPerSecond * FuelPressureSeconds)
      .Hold({'K'}, TicksPerSecond * StartSeconds)
      .Wait(TicksPerSecond * RunUpSeconds)
      .Mark("diesel running")
      // The safety device's key shows nothing on the desk: a tap.
      .Hold({VkShift, 'N'}, TapTicks)
      .Wait(15)
      .HoldUntil({'W'}, ReverserForward, ShowsBoundTicks, "reverser forward")
      .Wait(15);
}

void M62NotchUpTo(TDriver& D, int Position) {
  // A tap a position (its handle lags behind the controller, so it is not watched tap by tap),
  // then the handle looked at until it shows the position.
  D.Mark("notching up");
  for (int p = 1; p <= Position; ++p) D.Hold({'A'}, TapTicks).Wait(StepTicks - TapTicks);
  D.WaitUntil(ControllerAtLeast(Position), ShowsBoundTicks, "controller position");
}

void M62BrakeToAStop(TDriver& D) {
  D.Mark("notching down")
      .HoldUntil({'E'}, [] { return ControllerShown().value_or(1) < 0.5; }, ShowsBoundTicks, "controller at 0");
  ServiceReductionThenLap(D, ServiceSeconds);
  // The No. 254's handle turns inside the valve's own drawing, at no place of the desk's: held a
  // second, as the guide has it.
  D.Hold({VkRightBracket}, Valve254ApplyTicks);
  WaitStanding(D);
}

void M62StopDiesel(TDriver& D) {
  // The pump off stops the diesel; the toggle shows it off.
  D.HoldUntil({'P'}, [] { return !FuelPumpOn(); }, ShowsBoundTicks, "fuel pump off").Wait(TicksPerSecond);
}

TDriver::TPolicy M62KeepSpeed(double LowKmh, double HighKmh) {
  constexpr int PressTicks = 4;  // one step: shorter than the controller's repeat
  return [=](int64_t Tick) -> std::vector<uint8_t> {
    // A look every KeepSpeedLookTicks, one position at most after it.
    if (Tick % KeepSpeedLookTicks >= PressTicks) return {};
    const auto speed = DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind);
    const auto controller = ControllerShown();
    if (!speed || !controller) return {};  // nothing seen: nothing done
    if (*speed < LowKmh && *controller < TopPosition - 0.5) return {'A'};
    if (*speed > HighKmh && *controller > 0.5) return {'D'};
    return {};
  };
}

}  // namespace drivers
