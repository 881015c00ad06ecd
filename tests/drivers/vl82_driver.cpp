#include "tests/drivers/vl82_driver.h"

#include <optional>
#include <string>
#include <vector>

#include "locos/vl82/vl82_cab.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

// The end cock on the plan, screen pixels.
constexpr int32_t EndCockX = 937, EndCockY = 682;
// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 8;
constexpr int TicksPerSecond = 40;
// The guide's waits and holds: five seconds for the pantographs after their switches (the cab shows
// nothing of them until the main switch closes: the AC voltmeter reads behind it; the hold toggle
// and the reverser take the rest); K and Y held about two seconds each, as the switch-on and the
// phase splitter's start take.
constexpr int Vl82PantographWaitSeconds = 5;
constexpr int SwitchOnTicks = TicksPerSecond * 2, SplitterStartTicks = TicksPerSecond * 2;
constexpr float ChargedBrakePipe = 4.5f;
// The motor current below which the driver takes the next position, A.
constexpr float NotchingCurrent = 450.0f;
constexpr int32_t TopPosition = 38;
// The DC voltmeter's reading once the DC relays carry current under the 3 kV wire, kV.
constexpr double DcLineSeen = 1.5;
// Where the driver runs the controller down before the neutral section: its 38 positions come
// down in under eight seconds, about 170 m at 80 km/h, and the distance he reckons from the
// recorder falls short of the distance run (by some 75 m over the sample route's 1.4 km, its
// needle lagging the speed as the train gathers it).
constexpr double NotchDownBeforeSectionMetres = 250.0;

// What the cab shows, read through the cab's own tables (locos/vl82/vl82_cab.h): the brake pipe's
// gauge ("ТМ" on its dial), motor 1's ammeter ("ТЭД 1, А"), the DC voltmeter, the 150 km/h speed
// recorder, and the controller's position written at the top of the cab view ("КМЭ 12").
constexpr int32_t BrakePipeGauge = 2, MotorAmmeter = 7, DcVoltmeter = 9;
constexpr uint8_t SpeedRecorderKind = Vl82SpeedRecorderKind;
std::optional<double> Pressure(int32_t Gauge) {
  for (const TVl82PressureNeedle& n : Vl82PressureNeedles) {
    if (n.Gauge == Gauge)
      return DrawnDialReading(DrawnParts(), Vl82PressureNeedleX, n.Y, Vl82PressureNeedleZ, Vl82PressureNeedleBase, n.K);
  }
  return std::nullopt;
}
std::optional<double> Meter(int32_t Gauge) {
  for (const TVl82MeterNeedle& n : Vl82MeterNeedles) {
    if (n.Gauge == Gauge)
      return DrawnDialReading(DrawnParts(), Vl82MeterNeedleX, n.Y, Vl82MeterNeedleZ, Vl82MeterNeedleBase, n.K);
  }
  return std::nullopt;
}
bool BrakePipeCharged() { return Pressure(BrakePipeGauge).value_or(0) > ChargedBrakePipe; }
bool CurrentBelowNotching() { return Meter(MotorAmmeter).value_or(NotchingCurrent) < NotchingCurrent; }
bool OnDcLine() { return Meter(DcVoltmeter).value_or(0) > DcLineSeen; }
// The controller's position as the cab view writes it; nullopt: not shown (the plan is open) or
// not read.
std::optional<int> ControllerShown() {
  const auto text = DrawnScreenTextAt(Vl82ControllerTextX, Vl82ControllerTextY);
  const std::string prefix = Vl82ControllerTextPrefix;
  if (!text || text->compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  try {
    return std::stoi(text->substr(prefix.size()));
  } catch (...) {
    return std::nullopt;
  }
}
bool ControllerShownAtOrBelow0() { return ControllerShown().value_or(1) <= 0; }

// The distance the driver reckons from the speed recorder since the train stood ready to run: the
// recorder's reading times the time between his looks, added up (the waits of the notching and of
// the approach read it, so the looks come at least once a second while he notches and coasts).
// Engine thread only, as the waits; each drive starts it afresh when it is ready to run.
struct TReckoning {
  int64_t LastTick = 0;
  double LastKmh = 0;
  double Metres = 0;
};
TReckoning Reckoning;
double ReckonedMetres(const TDriver& D) {
  const int64_t now = D.Ticks();
  const double kmh = DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind).value_or(Reckoning.LastKmh);
  Reckoning.Metres += (Reckoning.LastKmh + kmh) / 2 / 3.6 * static_cast<double>(now - Reckoning.LastTick) / TicksPerSecond;
  Reckoning.LastTick = now;
  Reckoning.LastKmh = kmh;
  return Reckoning.Metres;
}

}  // namespace

void Vl82ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY);
  BrakesCutIn(D);
  D.Wait(10);
  // The desk toggles each take one press of Shift and their key, as the guide has it.
  D.Press({VkShift, 'U'});  // the pantographs' train wire
  PantographsUp(D, Vl82PantographWaitSeconds);
  // The hold toggle, then the reverser forward: W once (it moves only with the controller at 0).
  D.Press({VkShift, 'P'}).Press({'W'});
  // The switch-on button held: the main switch 41 and the line contactor group 811 close and hold.
  D.Press({'K'}, SwitchOnTicks);
  // The auxiliary machines' supply: its toggle on, then the start button held while the phase
  // splitter starts; the fans, the compressors, the toggles J and 5.
  D.Press({VkShift, 'T'}).Press({'Y'}, SplitterStartTicks);
  for (const uint8_t key : {'F', 'R', 'C', 'J', '5'}) D.Press({VkShift, key});
  D.WaitUntil(BrakePipeCharged, TicksPerSecond * 60, "brake pipe charged")
      .Hold({'Z'}, 4)
      .Wait(30)
      // The train stands: the driver reckons the distance run from here.
      .Do([&D] { Reckoning = {D.Ticks(), 0, 0}; });
}

void Vl82NotchUpTo(TDriver& D, int Position) {
  D.Mark("notching up");
  // One position at a time with a tap of A, the next once the readout shows it taken and motor
  // 1's ammeter, a look later, has settled below the notching limit, so that the motors' overload
  // relays (600 A) never open the line contactors' hold circuit.
  for (int p = 1; p <= Position; ++p) {
    const auto taken = [&D, p] {
      ReckonedMetres(D);
      return ControllerShown().value_or(0) >= p;
    };
    const auto settled = [&D] {
      ReckonedMetres(D);
      return CurrentBelowNotching();
    };
    D.Press({'A'})
        .WaitUntil(taken, TicksPerSecond * 2, "controller at " + std::to_string(p))
        .Wait(TicksPerSecond)
        .WaitUntil(settled, TicksPerSecond * 20, "motor current settled at " + std::to_string(p));
  }
}

void Vl82BrakeToAStop(TDriver& D) {
  D.Mark("notching down")
      .HoldUntil({'D'}, ControllerShownAtOrBelow0, TicksPerSecond * 20, "controller at 0")
      .Wait(20);
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

void Vl82CrossIntoDc(TDriver& D, double SectionMetres, int Position) {
  D.WaitUntil([&D, SectionMetres] { return ReckonedMetres(D) >= SectionMetres - NotchDownBeforeSectionMetres; },
              TicksPerSecond * 600, "the neutral section ahead")
      .Mark("neutral section ahead")
      .HoldUntil({'D'}, ControllerShownAtOrBelow0, TicksPerSecond * 20, "controller at 0 before the section")
      // Coasting through the section until the DC voltmeter shows the 3 kV line.
      .WaitUntil(OnDcLine, TicksPerSecond * 120, "DC relays")
      .Mark("on DC")
      .Wait(TicksPerSecond)
      // The switch-on button held as at the start: the line contactor group closes again.
      .Press({'K'}, SwitchOnTicks)
      .Mark("switched on on DC")
      .Wait(20);
  Vl82NotchUpTo(D, Position);
}

bool Vl82SpeedShownAbove(double Kmh) { return DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind).value_or(0) > Kmh; }

TDriver::TPolicy Vl82KeepSpeed(double LowKmh, double HighKmh) {
  constexpr int PressTicks = 4;  // one step: the controller's repeat is longer
  return [=](int64_t Tick) -> std::vector<uint8_t> {
    // A look every KeepSpeedLookTicks, one position at most after it.
    if (Tick % KeepSpeedLookTicks >= PressTicks) return {};
    const auto speed = DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind);
    const auto current = Meter(MotorAmmeter);
    const auto position = ControllerShown();
    if (!speed || !current || !position) return {};  // nothing seen: nothing done
    if (*speed < LowKmh && *current < NotchingCurrent && *position < TopPosition) return {'A'};
    if (*speed > HighKmh && *position > 0) return {'D'};
    return {};
  };
}

std::optional<double> Vl82BrakePipeShown() { return Pressure(BrakePipeGauge); }

}  // namespace drivers
