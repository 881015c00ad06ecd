#include "tests/drivers/chs4_driver.h"

#include <algorithm>
#include <cmath>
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

// The keys of the locomotive's brake valve No. 254: apply, release.
constexpr uint8_t VkCloseBracket254 = 0xDD, VkOpenBracket254 = 0xDB;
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

namespace {

// The plan's boxes of the four pages with breakers (screen pixels, the cursor shows the page's
// name) and the page each opens: the wall behind cab 1, the rear walls of cabs 1 and 2, PR3.
struct TBreakerPage {
  int32_t X, Y;
  uint8_t Page;
};
constexpr TBreakerPage BreakerPages[] = {{114, 365, 4}, {92, 408, 3}, {926, 408, 12}, {163, 400, 5}};
// A breaker's picture box is 64 x 159 pixels times its scale; the driver clicks its middle.
constexpr double BreakerWidth = 64, BreakerHeight = 159;
// How long the main switch may stand open with the tap changer at 0 (the policy's switch-on
// pressed every second) before the driver looks for why.
constexpr int OpenTicksBeforeLooking = TicksPerSecond * 5;

}  // namespace

TDriver::TState Chs4MainSwitchLost() {
  // Counted in the reads, one before each tick while the policy drives.
  return [openFor = std::make_shared<int>(0)] {
    if (MainSwitchClosed() || !TapAtZero()) {
      *openFor = 0;
      return false;
    }
    if (++*openFor < OpenTicksBeforeLooking) return false;
    *openFor = 0;
    return true;
  };
}

TDriver::TState Chs4TapPointerStill(const TDriver& D) {
  struct TCount {
    std::optional<double> Turn;  // the pointer at the last glance
    int64_t Serial = -1;
    int HeldTicks = 0;  // Q held since it last turned
  };
  constexpr double MovedDegrees = 0.5;
  constexpr int StillTicks = 3 * TicksPerSecond;
  return [&D, count = std::make_shared<TCount>()] {
    TCount& c = *count;
    if (D.KeyHeld('Q')) ++c.HeldTicks;
    if (DrawnLogSerial() != c.Serial) {
      c.Serial = DrawnLogSerial();
      std::optional<double> turn;
      for (const TChs4Variant* v : Variants)
        if (!turn) turn = DrawnTurnXAt(DrawnParts(), Chs4PointerX, v->Cab.PointerY, Chs4NeedleZ);
      if (turn && (!c.Turn || std::fabs(*turn - *c.Turn) > MovedDegrees)) c.HeldTicks = 0;
      if (turn) c.Turn = turn;
    }
    if (c.HeldTicks < StillTicks) return false;
    c = {};
    return true;
  };
}

void Chs4WayBack(TDriver& D, bool Kvr) {
  // The controller to -2, and the locomotive's brake (valve No. 254) holds the train meanwhile:
  // on a grade it would roll off, backwards too. A second first, as a trainee takes to see it: an
  // E in the very ticks Q is let go catches the tap changer between two positions, where it stays
  // (the main switch drops, "0 ПС" stays dark) until Q or A moves it on.
  D.Wait(TicksPerSecond).Press({'E'}).Press({VkCloseBracket254}, TicksPerSecond);
  for (const TBreakerPage& page : BreakerPages) {
    D.Click(PlanX, PlanY, TButton::Right).Wait(15).Click(page.X, page.Y, TButton::Left).Wait(15).Look();
    // A glance over the page, and a click on every breaker it draws tripped: on the ChS4 the one
    // with the tripped mark clicked off and, half a second later, on again (it is drawn with its
    // handle down between), on the ChS4KVR the one with its handle down clicked once.
    const uint8_t shown = page.Page;
    const auto tripped = [shown] {
      std::vector<std::pair<int32_t, int32_t>> points;
      for (int32_t b = 1; b <= Cab.Breakers.Count(); ++b) {
        const TBreaker& breaker = Cab.Breakers[b];
        if (breaker.Page != shown) continue;
        const int32_t x = breaker.X + static_cast<int32_t>(BreakerWidth * breaker.Scale / 2);
        const int32_t y = breaker.Y + static_cast<int32_t>(BreakerHeight * breaker.Scale / 2);
        if (DrawnTrippedAt(x, y)) points.emplace_back(x, y);
      }
      return points;
    };
    D.ClickEach(tripped, TButton::Left, TapTicks, 20);
    if (!Kvr) D.ClickEach(tripped, TButton::Left, TapTicks, 15);
    D.StopLooking();
  }
  D.Click(PlanX, PlanY, TButton::Right).Wait(15).Click(PlanX, PlanY, TButton::Right).Wait(15);
  // The safety device answered only where it vented the pipe.
  auto vented = std::make_shared<bool>(false);
  D.Do([vented] { *vented = !BrakePipeCharged(); });
  const auto ifVented = [vented] { return *vented; };
  D.HoldIf({'N'}, ifVented, TapTicks).Wait(TicksPerSecond * 5).HoldIf({VkShift, 'N'}, ifVented, TapTicks).Wait(10);
  D.HoldIf({'M'}, ifVented, TapTicks).Wait(10);
  D.WaitUntil(TapAtZero, TicksPerSecond * 30, "tap changer at zero after the way back")
      .Press({VkShift, 'P'})  // switch-on at once: the compressors run only with it closed
      .Wait(TicksPerSecond * 3);
  // Still open: the main switch's reservoir ran down with the main reservoir; the auxiliary
  // compressor fills it (the four-position switch to 0, where it stays: its governor stops it).
  auto open = std::make_shared<bool>(false);
  D.Do([open] { *open = !MainSwitchClosed(); })
      .HoldIf({'G'}, [open] { return *open; }, TapTicks)
      .Wait(TicksPerSecond * 20)
      .HoldIf({VkShift, 'P'}, [open] { return *open; }, TapTicks)
      .Wait(10);
  D.WaitUntil(BrakePipeCharged, TicksPerSecond * 120, "the brake pipe charged again after the way back")
      .Press({VkOpenBracket254}, TicksPerSecond);  // valve No. 254 back to the train position
}

TDriver::TPolicy Chs4KeepSpeed(double LowKmh, double HighKmh) {
  return KeepSpeedWithTheTapChanger(LowKmh, HighKmh, MainSwitchClosed, TapAtZero, SpeedKmh,
                                    [] { return Meter(mvGauge8); }, {VkShift, 'P'}, 1, KeepSpeedLookTicks);
}

std::optional<double> Chs4BrakePipeShown() { return Pressure(BrakePipeGauge); }

}  // namespace drivers
