#include "tests/drivers/chs8_driver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cab_tables.h"
#include "locos/chs8/chs8_cab.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

// The toggles the driver reads on the desk (by their controls in the cab's table).
constexpr int32_t MainSwitchToggle = 3681;
constexpr int32_t Compressor1 = 4181, Compressor2 = 4191;  // position 1: under the governor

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
// A key tapped, as the guide has it: one press of A is one position, of E the controller to -2,
// of Shift and a toggle's key one step of the toggle.
constexpr int TapTicks = 6;
// The tap changers' positions, one notch each.
constexpr int NotchesToTheTop = 32;
// The brake pipe charged enough to move off, bar.
constexpr double ChargedBrakePipe = 4.5;
// Motor 1's current below which the next notch is taken, A.
constexpr double GentleCurrent = 900.0;
// After a notch the drives come to rest and the notching enable relays pick up again; the cab has
// no lamp for them, so the driver gives them a second before he watches the ammeter.
constexpr int EnableRelaysSeconds = 1;

// What the cab shows, read through the cab's own tables (locos/chs8/chs8_cab.h): the brake pipe's
// gauge ("ТМ" on its dial), motor 1's ammeter ("ТЭД 1, А"), the 225 km/h speed recorder, the two
// main switches' dials, the two tap-position readouts and the desk toggles.
constexpr int32_t BrakePipeGauge = 2, MotorAmmeter = 12;
constexpr uint8_t SpeedRecorderKind = chs8_cab::SpeedRecorderKind;
// A main switch's dial on: turned past most of the way to its on mark (it eases there).
constexpr double MainSwitchDialTolerance = 10;
// A readout lit enough to be read.
constexpr int32_t ReadableAlpha = 100;

std::optional<double> Pressure(int32_t Gauge) {
  for (const chs8_cab::TGaugeNeedle& n : chs8_cab::GaugeNeedles)
    if (n.Gauge == Gauge) return DrawnDialReading(DrawnParts(), n.X, n.Y, n.Z, chs8_cab::GaugeNeedleBase, n.K);
  return std::nullopt;
}
std::optional<double> Meter(int32_t Gauge) {
  for (const chs8_cab::TMeter& m : chs8_cab::Meters)
    if (m.Value == chs8_cab::mvGauge && m.Gauge == Gauge)
      return DrawnDialReading(DrawnParts(), chs8_cab::MeterNeedleX, m.Y, m.Z, m.Base, m.Factor);
  return std::nullopt;
}
std::optional<double> MotorCurrent() { return Meter(MotorAmmeter); }
std::optional<double> SpeedKmh() { return DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind); }
bool BrakePipeCharged() { return Pressure(BrakePipeGauge).value_or(0) > ChargedBrakePipe; }
bool MainSwitchesClosed() {
  for (const double y : chs8_cab::MainSwitchDialYs) {
    const auto turn = DrawnTurnZAt(DrawnParts(), chs8_cab::MainSwitchDialX, y, chs8_cab::MainSwitchDialZ);
    if (!turn || *turn < chs8_cab::MainSwitchDialOn - MainSwitchDialTolerance) return false;
  }
  return true;
}
// The tap position section Section (1 or 2) shows on its readout; nullopt: dark or not seen.
std::optional<int> TapShown(int Section) {
  const double y = chs8_cab::TapReadoutYs[Section - 1];
  const auto alpha = DrawnAlphaAt(DrawnParts(), chs8_cab::TapReadoutX, y, chs8_cab::TapReadoutZ);
  const auto text = DrawnTextAt(DrawnParts(), chs8_cab::TapReadoutX, y, chs8_cab::TapReadoutZ);
  if (!alpha || *alpha < ReadableAlpha || !text || text->empty()) return std::nullopt;
  try {
    return std::stoi(*text);
  } catch (...) {
    return std::nullopt;
  }
}
bool TapChangersAtZero() { return TapShown(1) == 0 && TapShown(2) == 0; }
// A desk toggle drawn at its place with the frame of position P (the toggles whose frame is their
// position).
bool ToggleShows(int32_t Control, int32_t P) {
  for (const chs8_cab::TToggleRow& row : chs8_cab::Toggles)
    for (const chs8_cab::TToggle& t : row.Toggles)
      if (t.Control == Control && t.Frame == chs8_cab::tfPosition)
        return DrawnFrameAt(DrawnParts(), row.X, t.Y, row.Z) == P;
  return false;
}
// Shift and the toggle's key tapped (held, it steps on past 1), then the toggle looked at until
// it shows on.
void ToggleOn(TDriver& D, uint8_t Key, int32_t Control, const char* What) {
  D.Hold({VkShift, Key}, TapTicks)
      .WaitUntil([Control] { return ToggleShows(Control, 1); }, TicksPerSecond * 2, What)
      .Wait(10);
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
  D.Hold({'E'}, TapTicks)  // the controller to -2: it stays there
      .WaitUntil(TapChangersAtZero, TicksPerSecond * 30, "tap changers at zero");
}

}  // namespace

void Chs8ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY);
  BrakesCutIn(D);
  D.Wait(10);
  PantographsUp(D, PantographRiseSeconds);
  // With the reverser handle in neutral the controller keys are idle: the drives run down to
  // zero on their own.
  D.WaitUntil(TapChangersAtZero, TicksPerSecond * 30, "tap changers at zero");
  ResetBlock850(D);
  D.Wait(20);
  ToggleOn(D, 'P', MainSwitchToggle, "main-switch toggle on");
  // The switch-on button held until both main switches' dials show them on.
  D.HoldUntil({'K'}, MainSwitchesClosed, TicksPerSecond * 10, "main switches closed").Wait(10);
  // Both compressors under their governors: a long train's brake pipe takes more air than the
  // main reservoir holds.
  ToggleOn(D, 'R', Compressor1, "compressor 1 under its governor");
  ToggleOn(D, 'C', Compressor2, "compressor 2 under its governor");
  ReadyToMoveOff(D, BrakePipeCharged);
}

void Chs8NotchUp(TDriver& D, int Ticks) { D.Mark("notching up").Hold({'A'}, Ticks); }

void Chs8NotchUpTo(TDriver& D, double Kmh, int MaxTicks) {
  // One notch at a time with a tap of A, each taken once motor 1's ammeter has eased below the
  // gentle current: Q held from a standstill overloads the motors and block 850 drops the main
  // switches.
  const auto reached = [Kmh] { return SpeedKmh().value_or(0) > Kmh; };
  const auto target = std::make_shared<int>(0);
  D.Mark("notching up");
  for (int notch = 0; notch < NotchesToTheTop; ++notch) {
    D.Do([target] { *target = TapShown(1).value_or(0) + 1; })
        // A tapped, unless the recorder already shows the speed.
        .HoldUntil({'A'}, [reached, held = std::make_shared<int>(0)] { return reached() || ++*held > TapTicks; },
                   TapTicks + 1, "notch")
        // Section 1's readout shows the notch taken.
        .WaitUntil([reached, target] { return reached() || TapShown(1).value_or(0) >= *target; },
                   TicksPerSecond * 5, "notch taken")
        .Wait(TicksPerSecond * EnableRelaysSeconds)
        .WaitUntil([reached] { return reached() || MotorCurrent().value_or(GentleCurrent) < GentleCurrent; },
                   MaxTicks, "current eased");
  }
}

void Chs8BrakeToAStop(TDriver& D) {
  D.Mark("notching down");
  RunTapChangersToZero(D);
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

bool Chs8BrakePipeVented() { return Pressure(BrakePipeGauge).value_or(ChargedBrakePipe) < 2.5; }

void Chs8SafetyDeviceWayBack(TDriver& D) {
  // The wall behind the cab of section 1 on the plan, and the two breakers of the supply there.
  constexpr int32_t WallX = 137, WallY = 216, BreakerY = 338;
  constexpr int32_t BreakerXs[] = {508, 531};
  D.Hold({'E'}, TapTicks).Wait(10);
  D.Click(PlanX, PlanY, TButton::Right).Wait(15).Click(WallX, WallY, TButton::Left).Wait(15).Look();
  for (const int32_t x : BreakerXs) {
    // Off and on again, half a second apart, only the one drawn tripped.
    auto tripped = std::make_shared<bool>(false);
    D.Do([tripped, x] { *tripped = DrawnTrippedAt(x, BreakerY); })
        .ClickIf(x, BreakerY, TButton::Left, [tripped] { return *tripped; }, TapTicks)
        .Wait(20)
        .ClickIf(x, BreakerY, TButton::Left, [tripped] { return *tripped; }, TapTicks)
        .Wait(15);
  }
  D.StopLooking().Click(PlanX, PlanY, TButton::Right).Wait(15).Click(PlanX, PlanY, TButton::Right).Wait(15);
  D.Press({'N'}).Wait(40 * 5).Press({VkShift, 'N'}).Press({'M'});
  D.WaitUntil(BrakePipeCharged, 40 * 90, "the brake pipe charged again after the way back");
}

TDriver::TPolicy Chs8KeepSpeed(double LowKmh, double HighKmh) {
  // Notching up is one tap of A at a look (Q held a second runs the tap changers up several
  // positions and the motors' overload trips block 850); while a main switch is off, E until both
  // readouts show 0, then the switch-on button for four ticks of every second, so that a stage B
  // sees it.
  constexpr int SwitchOnTicks = 4;
  return KeepSpeedWithTheTapChanger(LowKmh, HighKmh, MainSwitchesClosed, TapChangersAtZero, SpeedKmh, MotorCurrent,
                                    {'K'}, SwitchOnTicks, KeepSpeedLookTicks, 'A', TapTicks);
}

std::optional<double> Chs8BrakePipeShown() { return Pressure(BrakePipeGauge); }

}  // namespace drivers
