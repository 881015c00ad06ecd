#include "tests/drivers/m62_driver.h"

#include <memory>
#include <optional>

#include "locos/m62/m62_cab.h"
#include "locos/m62/m62_state.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

constexpr int TicksPerSecond = 40;
// The machine room's end cock "кран 3", at the room's right end once → has been held two seconds
// (screen pixels).
constexpr int32_t EndCockX = 874, EndCockY = 375;
constexpr int EndCockScrollTicks = TicksPerSecond * 2;
// The fuel pump builds the pressure the start needs in about nine seconds; the cab has no gauge for
// it, so the guide's ten.
constexpr int FuelPressureSeconds = 10;
// The cab shows nothing of the diesel either (no tachometer, no lamp): K held the guide's two
// seconds, until it has fired, and the guide's four for its run-up.
constexpr int StartSeconds = 2, RunUpSeconds = 4;
// The brake pipe and the cars' brakes charge and release in about half a minute (the desk shows the
// locomotive's pipe, not the cars').
constexpr int ChargeSeconds = 30;
// The brake pipe charged enough to move off, bar.
constexpr double ChargedBrakePipe = 4.5;
// How long the driver's brake valve stays at service before it goes to lap.
constexpr int ServiceSeconds = 6;
// The controller climbs a position a quarter second while A is held; E takes it down one a tick.
constexpr int PositionTicks = 10;
constexpr int ToZeroTicks = TicksPerSecond;
constexpr int TopPosition = 15;
// The locomotive's brake valve No. 254 steps a position every six ticks while its key is held: a
// second takes it from the train position to fully applied.
constexpr int Valve254ApplyTicks = TicksPerSecond;
// How long a handle is looked at until it shows where its key has put it (a glance a second).
constexpr int HandleShowsTicks = TicksPerSecond * 3;
// The speed recorder's 150 km/h dial.
constexpr uint8_t SpeedRecorderKind = M62SpeedRecorderKind;
// The desk's gauges (their rows in M62Needles).
constexpr int32_t BrakePipeGauge = 2;

// What the cab shows, read through its own tables (locos/m62/m62_cab.h).
std::optional<double> Pressure(int32_t Gauge) {
  for (const TM62Needle& n : M62Needles)
    if (n.Gauge == Gauge) {
      const auto turn = DrawnTurnYAt(DrawnParts(), n.X, n.Y, n.Z);
      if (!turn) return std::nullopt;
      return (n.Base - *turn) / n.PerBar;
    }
  return std::nullopt;
}
// The position a handle shows (it eases toward its key's position frame by frame).
std::optional<double> HandleShows(const TM62Handle& H) {
  const auto turn = DrawnTurnZAt(DrawnParts(), H.X, H.Y, H.Z);
  if (!turn) return std::nullopt;
  return *turn / H.PerStep;
}
std::optional<double> ControllerShows() { return HandleShows(M62ControllerHandle); }
bool ControllerShowsAbout(double Position) {
  const auto shown = ControllerShows();
  return shown && *shown > Position - 0.5 && *shown < Position + 0.5;
}
bool ReverserShowsForward() { return HandleShows(M62ReverserHandle).value_or(0) > 0.5; }
// The fuel pump's toggle, turned about X from its off place.
std::optional<bool> FuelPumpShowsOn() {
  const TM62Handle& t = M62FuelPumpToggle;
  const auto turn = DrawnTurnXAt(DrawnParts(), t.X, t.Y, t.Z);
  if (!turn) return std::nullopt;
  return *turn > M62FuelPumpOff + t.PerStep / 2;
}
bool BrakePipeCharged() { return Pressure(BrakePipeGauge).value_or(0) > ChargedBrakePipe; }

}  // namespace

// The tests' look at the run (the driver's waits never read it).
bool M62DieselRunning() { return M62.DieselState == 1.0f; }

void M62ReadyToRun(TDriver& D, bool CoupleTrain) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20).Press({VkShift, 'L'});  // the driver's brake valve cut in
  if (CoupleTrain) CoupleTrainBrakePipe(D, EndCockX, EndCockY, EndCockScrollTicks);
  LocomotiveBrakeReleased(D);
  D.Press({VkShift, 'P'})
      .WaitUntil([] { return FuelPumpShowsOn().value_or(false); }, HandleShowsTicks, "fuel pump shows on")
      .Wait(TicksPerSecond * FuelPressureSeconds)
      .Hold({'K'}, TicksPerSecond * StartSeconds)
      .Wait(TicksPerSecond * RunUpSeconds)
      .Mark("diesel running")
      .Press({VkShift, 'N'})  // the safety device's key: traction needs it
      .Press({'W'})
      .WaitUntil(ReverserShowsForward, HandleShowsTicks, "reverser forward")
      .Wait(TicksPerSecond * ChargeSeconds)
      .WaitUntil(BrakePipeCharged, TicksPerSecond * 60, "brake pipe charged");
}

void M62NotchUpTo(TDriver& D, int Position) {
  D.Mark("notching up")
      .Hold({'A'}, PositionTicks * Position)
      .WaitUntil([Position] { return ControllerShowsAbout(Position); }, HandleShowsTicks, "controller position");
}

void M62WaitForSpeed(TDriver& D, double Kmh, int MaxTicks) {
  D.WaitUntil([Kmh] { return DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind).value_or(0) > Kmh; }, MaxTicks,
              "speed reached");
}

void M62BrakeToAStop(TDriver& D) {
  D.Mark("notching down")
      .Hold({'E'}, ToZeroTicks)
      .WaitUntil([] { return ControllerShowsAbout(0); }, HandleShowsTicks, "controller at 0");
  ServiceReductionThenLap(D, ServiceSeconds);
  D.Wait(10).Hold({VkRightBracket}, Valve254ApplyTicks);
  WaitStanding(D);
}

void M62StopDiesel(TDriver& D) {
  D.Press({'P'}).WaitUntil([] { return !FuelPumpShowsOn().value_or(true); }, HandleShowsTicks, "fuel pump shows off");
}

TDriver::TPolicy M62KeepSpeed(double LowKmh, double HighKmh) {
  // A look every KeepSpeedLookTicks: the controller's handle and the speed recorder; A or D tapped
  // once after it. The fuel pump's toggle shown off (the diesel stopped with it): Shift+P tapped,
  // and at the next look, the fuel pressure built, K held as the guide has it.
  constexpr int TapTicks = 6, StartTicks = TicksPerSecond * 2;
  struct TKeeping {
    std::vector<uint8_t> Keys;
    int64_t Until = 0;
    bool PumpJustOn = false;
  };
  auto keeping = std::make_shared<TKeeping>();
  return [=](int64_t Tick) -> std::vector<uint8_t> {
    TKeeping& k = *keeping;
    if (Tick % KeepSpeedLookTicks == 0) {
      k.Keys.clear();
      const auto pump = FuelPumpShowsOn();
      const auto speed = DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind);
      const auto controller = ControllerShows();
      if (pump == false) {
        k = {{VkShift, 'P'}, Tick + TapTicks, true};
      } else if (pump && k.PumpJustOn) {
        k = {{'K'}, Tick + StartTicks, false};
      } else if (speed && controller) {
        if (*speed < LowKmh && *controller < TopPosition - 0.5) k.Keys = {'A'};
        else if (*speed > HighKmh && *controller > 0.5) k.Keys = {'D'};
        k.Until = Tick + TapTicks;
      }
    }
    return Tick < k.Until ? k.Keys : std::vector<uint8_t>{};
  };
}

std::optional<double> M62BrakePipeShown() { return Pressure(BrakePipeGauge); }

}  // namespace drivers
