#include "tests/drivers/chs4_driver.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "locos/chs4/chs4_load.h"
#include "locos/chs4kvr/chs4kvr_load.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

// The plan's end cock (screen pixels).
constexpr int32_t EndCockX = 1010, EndCockY = 494;
// The motor current below which the next notch is taken, A, and the notching rounds allowed for
// (the tap changer's 32 positions, one and a half a round).
constexpr double HighCurrent = 1300.0;
constexpr int NotchingRounds = 32;
// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 6;
constexpr int TicksPerSecond = 40;

// What the cab shows, read through the cab's own dial tables (locos/chs4/chs4_load.h).
// The brake pipe's gauge ("ТМ" on its dial).
constexpr int32_t BrakePipeGauge = 4;
// The speed recorder of the 225 km/h dial.
constexpr uint8_t SpeedRecorderKind = Chs4SpeedRecorderKind;
// The lamp that lights with the tap changer at zero ("0 ПС"), by its picture.
constexpr std::string_view TapAtZeroLamp = "lamp_0ps.bmp";
// The frame the main switch's dial shows it closed.
constexpr int32_t MainSwitchDialClosed = 2;
// The brake pipe charged enough to move off, bar.
constexpr double ChargedBrakePipe = 4.5;

std::optional<double> Pressure(int32_t Gauge) {
  for (const TChs4PressureNeedle& n : Chs4PressureNeedles) {
    if (n.Gauge == Gauge) return DrawnDialReading(DrawnParts(), Chs4NeedleX, n.Y, Chs4NeedleZ, Chs4GaugeBase, n.PerBar);
  }
  return std::nullopt;
}
// The two variants' cabs differ in where their meters and lamps stand: the one drawn is read.
const TChs4Variant* const Variants[] = {&Chs4Variant(), &Chs4kvrVariant()};

std::optional<double> Meter(TChs4MeterValue Value) {
  for (const TChs4Variant* v : Variants)
    for (const TChs4Meter& m : v->Cab.Meters) {
      if (m.Value != Value) continue;
      if (const auto reading = DrawnDialReading(DrawnParts(), Chs4NeedleX, m.Y, m.Z, m.Base, m.Factor)) return reading;
    }
  return std::nullopt;
}
bool LampLit(std::string_view Picture) {
  for (const TChs4Variant* v : Variants)
    for (size_t t = 0; t < v->LampTextures.size(); ++t) {
      if (!std::string_view(v->LampTextures[t]).ends_with(Picture)) continue;
      for (const std::span<const TChs4LampPart> block : v->Cab.LampParts)
        for (const TChs4LampPart& l : block) {
          if (l.Texture != static_cast<int8_t>(t)) continue;
          const auto alpha = DrawnAlphaAt(DrawnParts(), l.X, l.Y, l.Z);
          if (alpha) return *alpha > 127;
        }
    }
  return false;
}
bool BrakePipeCharged() { return Pressure(BrakePipeGauge).value_or(0) > ChargedBrakePipe; }
bool TapAtZero() { return LampLit(TapAtZeroLamp); }
constexpr int TapTicks = 6;
constexpr int32_t PlanX = 500, PlanY = 300;
bool MainSwitchClosed() {
  return DrawnFrameAt(DrawnParts(), Chs4MainSwitchDialX, Chs4MainSwitchDialY, Chs4MainSwitchDialZ) ==
         MainSwitchDialClosed;
}
std::optional<double> SpeedKmh() { return DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind); }

}  // namespace

void Chs4ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY);
  BrakesCutIn(D);
  D.Wait(10);
  PantographsUp(D, PantographRiseSeconds);
  D.Hold({'E'}, 1)  // the controller to -2: the tap changer runs down to zero
      .WaitUntil(TapAtZero, TicksPerSecond * 30, "tap changer at zero")
      .Wait(20)
      .Press({VkShift, 'P'})  // the main switch's control on
      // Switch-on held until the main switch closes (released, the control springs back to on).
      .HoldUntil({VkShift, 'P'}, MainSwitchClosed, TicksPerSecond * 10, "main switch closed")
      .Wait(10)
      .Press({VkShift, 'C'})  // compressor 2
      .Press({VkShift, 'R'})  // compressor 1
      .Press({VkShift, 'F'});  // the fans
  ReadyToMoveOff(D, BrakePipeCharged);
}

void Chs4NotchUp(TDriver& D, int Ticks) { D.Mark("notching up").Hold({'Q'}, Ticks); }

void Chs4NotchUpTo(TDriver& D, double Kmh, int MaxTicks) {
  // As the guide has it: Q for a second, then both ammeters watched until they have fallen back,
  // again until the recorder shows the speed.
  const auto reached = [Kmh] { return SpeedKmh().value_or(0) > Kmh; };
  const auto eased = [reached] {
    return reached() || (Meter(mvGauge8).value_or(HighCurrent) < HighCurrent &&
                         Meter(mvGauge9).value_or(HighCurrent) < HighCurrent);
  };
  D.Mark("notching up");
  for (int round = 0; round < NotchingRounds; ++round)
    D.HoldUntil({'Q'}, [reached, seen = std::make_shared<int>(0)] { return reached() || ++*seen > TicksPerSecond; },
                TicksPerSecond + 1, "notch")
        .WaitUntil(eased, MaxTicks, "ammeters fallen back");
  D.WaitUntil(reached, 1, "speed reached");
}

void Chs4BrakeToAStop(TDriver& D) {
  D.Mark("notching down")
      .Press({'E'}, TicksPerSecond / 2)  // the controller to -2
      .WaitUntil(TapAtZero, TicksPerSecond * 30, "tap changer at zero");
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

bool Chs4BrakePipeVented() { return Pressure(BrakePipeGauge).value_or(ChargedBrakePipe) < 2.5; }

void Chs4SafetyDeviceWayBack(TDriver& D, bool Kvr) {
  // The wall behind cab 1 on the plan, and the two breakers of the supply there.
  const int32_t wallY = Kvr ? 380 : 365, breakerY = Kvr ? 178 : 351;
  const std::vector<int32_t> breakerXs = Kvr ? std::vector<int32_t>{740, 769} : std::vector<int32_t>{954, 1002};
  D.Press({'E'});
  D.Click(PlanX, PlanY, TButton::Right).Wait(15).Click(114, wallY, TButton::Left).Wait(15).Look();
  for (const int32_t x : breakerXs) {
    auto tripped = std::make_shared<bool>(false);
    D.Do([tripped, x, breakerY] { *tripped = DrawnTrippedAt(x, breakerY); })
        .ClickIf(x, breakerY, TButton::Left, [tripped] { return *tripped; }, TapTicks)
        .Wait(20);
    // The ChS4's breaker keeps its handle on when it trips: off, then on again.
    if (!Kvr) D.ClickIf(x, breakerY, TButton::Left, [tripped] { return *tripped; }, TapTicks).Wait(15);
  }
  D.StopLooking().Click(PlanX, PlanY, TButton::Right).Wait(15).Click(PlanX, PlanY, TButton::Right).Wait(15);
  D.Press({'N'}).Wait(TicksPerSecond * 5).Press({VkShift, 'N'}).Press({'M'});
  D.WaitUntil(BrakePipeCharged, TicksPerSecond * 90, "the brake pipe charged again after the way back");
}

TDriver::TPolicy Chs4KeepSpeed(double LowKmh, double HighKmh) {
  return KeepSpeedWithTheTapChanger(LowKmh, HighKmh, MainSwitchClosed, TapAtZero, SpeedKmh,
                                    [] { return Meter(mvGauge8); }, {VkShift, 'P'}, 1, KeepSpeedLookTicks);
}

std::optional<double> Chs4BrakePipeShown() { return Pressure(BrakePipeGauge); }

}  // namespace drivers
