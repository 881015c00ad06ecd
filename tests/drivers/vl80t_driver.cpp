#include "tests/drivers/vl80t_driver.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/circuit_tables.h"
#include "locos/vl80t/vl80t_cab.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

constexpr int TicksPerSecond = 40;

// Desk toggles by their keys: the control supply, the feed switches' hold, the controller's
// supply, the phase splitters, then the compressors and the motor-fan groups (their controls name
// them in the cab's toggle rows).
constexpr int32_t ControlSupply = 2235, FeedSwitchHold = 2231, ControllerSupply = 22311, PhaseSplitters = 2241;
struct TMachineGroup {
  uint8_t Key;
  int32_t Toggle;
  const char* What;
};
constexpr TMachineGroup MachineGroups[] = {
    {'C', 2243, "compressors"},  // they run while the governor calls for air
    {'F', 2245, "motor-fans, first group"},
    {'R', 2247, "motor-fans, second group"},
    {'6', 2249, "motor-fans, third group"},
    {'Y', 22411, "motor-fans, fourth group"},
};

// The end cock 22 at the right end of the plan, which is wider than the screen: there once the
// plan has scrolled to its end (two seconds of the right arrow), screen pixels.
constexpr int32_t EndCockX = 873, EndCockY = 345;
constexpr int PlanScrollTicks = TicksPerSecond * 2;

// The guide's waits where the cab shows nothing: the phase splitters running up, each auxiliary
// machine group at speed before the next (the pantographs' is every model's, driver.h).
constexpr int PhaseSplitterSeconds = 5, MachineGroupSeconds = 2;
// K held about two seconds, as the guide has it: until the line voltmeter reads, and a second
// more so that the second section's feed switch has closed too.
constexpr int FeedSwitchesMaxTicks = TicksPerSecond * 5, FeedSwitchesMoreTicks = TicksPerSecond;

// What the cab shows, through its own tables (locos/vl80t/vl80t_cab.h): the brake pipe's needle
// (gauge 2), the two motor ammeters (gauges 5 and 6: wheelsets 1 and 8), the tap meter (section
// 1's tap changer), the line kilovoltmeter (gauge 7), the controller's and the reverser's handles,
// the toggles, and the 150 km/h speed recorder.
constexpr int32_t BrakePipeGauge = 2, LineVoltmeterGauge = 7;
constexpr int32_t MotorAmmeters[] = {5, 6};
constexpr uint8_t SpeedRecorderKind = Vl80tSpeedRecorderKind;
constexpr double ChargedBrakePipe = 4.5;
// The line voltmeter reads the contact wire's 25 kV behind the feed switches; half of that is on.
constexpr double LineVoltageOn = 12.0;
// The tap meter at the top position (38), less half a position.
constexpr double TopTapShown = 37.5;
// The motor current (the higher of the two ammeters) up to which the taps run up at 6, and below
// which the driver takes the next position at 5, A; every motor's overload current is 1200 or more.
// The run-up stops well short: the needles ease after the current, and once let go the controller
// at 5 finishes the step under way, a position or more (from 600 A shown, about 1050 A at the end).
constexpr double RunUpCurrent = 600.0, NotchingCurrent = 700.0;
constexpr int RunUpGlanceTicks = TicksPerSecond / 4;
constexpr int ServiceSeconds = 8;
// A key tapped: one position of the controller (its repeat is 8 ticks).
constexpr int TapTicks = 6;
// Long enough at 5 for one step of the drive, over the transitional positions too (18 to 23).
constexpr int StepTicks = TicksPerSecond * 3;
// Positions the notching loop allows for: the 38 of the tap changers and some to spare.
constexpr int NotchingRounds = 45;
// The controller's handle at 4, 5 and 6.
constexpr int Hold = 4, OneUp = 5, RunUp = 6;

const std::vector<TDrawnPart>& Seen() { return DrawnParts(); }

std::optional<double> Pressure(int32_t Gauge) {
  for (const TVl80tPressureNeedle& n : Vl80tPressureNeedles)
    if (n.Gauge == Gauge) return DrawnDialReading(Seen(), Vl80tPressureNeedleX, n.Y, Vl80tPressureNeedleZ, Vl80tPressureNeedleBase,
                                            n.Factor);
  return std::nullopt;
}
std::optional<double> Meter(TVl80tMeterValue Value, int32_t Gauge) {
  for (const TVl80tMeterNeedle& n : Vl80tMeterNeedles)
    if (n.Value == Value && n.Gauge == Gauge)
      return DrawnDialReading(Seen(), n.Place.X, n.Place.Y, n.Place.Z, n.Base, n.Factor);
  return std::nullopt;
}
// The higher of the two ammeters; nullopt: not seen.
std::optional<double> MotorCurrent() {
  std::optional<double> top;
  for (const int32_t g : MotorAmmeters)
    if (const auto a = Meter(TVl80tMeterValue::Gauge, g)) top = std::max(top.value_or(*a), *a);
  return top;
}
std::optional<double> TapShown() { return Meter(TVl80tMeterValue::TapPosition, 0); }
std::optional<double> SpeedKmh() { return DrawnSpeedKmh(Seen(), SpeedRecorderKind); }
bool BrakePipeCharged() { return Pressure(BrakePipeGauge).value_or(0) > ChargedBrakePipe; }
bool LineVoltageShown() { return Meter(TVl80tMeterValue::Gauge, LineVoltmeterGauge).value_or(0) > LineVoltageOn; }
bool TapAtTheTop() { return TapShown().value_or(0) >= TopTapShown; }
bool CurrentBelow(double A) { return MotorCurrent().value_or(A) < A; }

// The position a handle shows: its turn about Z, Rest + Degrees x the position (the reverser's
// the other way), eased there by the cab; nullopt: not seen.
std::optional<int> HandleShown(const TVl80tPlace& At, double Rest, double Degrees) {
  const auto turn = DrawnTurnZAt(Seen(), At.X, At.Y, At.Z);
  if (!turn) return std::nullopt;
  return static_cast<int>(std::lround((*turn - Rest) / Degrees));
}
bool ControllerShows(int P) {
  return HandleShown(Vl80tControllerPlace, Vl80tControllerRest, Vl80tControllerDegrees) == P;
}
bool ReverserShows(int P) {
  return HandleShown(Vl80tReverserPlace, Vl80tReverserRest, -Vl80tReverserDegrees) == P;
}

// A desk toggle's lever thrown to position P: turned about Y by 30 - 60 x P (the cab's table).
bool ToggleShows(int32_t Control, int32_t P) {
  for (const auto& [x, row] : {std::pair{Vl80tToggleRowAX, &Vl80tToggleRowA}, std::pair{Vl80tToggleRowBX, &Vl80tToggleRowB}})
    for (size_t c = 0; c < row->size(); ++c)
      if ((*row)[c].Rule == TVl80tToggleRule::Control && (*row)[c].Control == Control) {
        const auto turn = DrawnTurnYAt(Seen(), x, Vl80tToggleColumns[c], Vl80tToggleZ);
        return turn && std::fabs(*turn - (Vl80tToggleOff - Vl80tTogglePerPosition * P)) < 1.0;
      }
  return false;
}
// Shift and the toggle's key pressed as the guide does, then the lever looked at until it shows on.
void ToggleOn(TDriver& D, uint8_t Key, int32_t Control, const std::string& What) {
  D.Press({VkShift, Key}).WaitUntil([Control] { return ToggleShows(Control, 1); }, TicksPerSecond * 2, What);
}

// Key tapped for TapTicks, only while Still holds (read before each tick: when it does not, the
// tap is left out or cut short), then the guide's quarter second after a tap.
void TapWhile(TDriver& D, uint8_t Key, TDriver::TState Still, const std::string& What) {
  const auto tapped = std::make_shared<bool>(false);
  D.HoldUntil({Key},
              [Still, tapped, held = std::make_shared<int>(0)] {
                if (!Still() || *held >= TapTicks) return true;
                ++*held;
                return !(*tapped = true);
              },
              TapTicks + 1, What)
      .WaitUntil([tapped, gap = std::make_shared<int>(0)] { return !*tapped || ++*gap > 10; }, 11, What + ", let go");
}
// Ticks waited, unless Until holds.
void WaitUnless(TDriver& D, int Ticks, TDriver::TState Until, const std::string& What) {
  D.WaitUntil([Until, Ticks, seen = std::make_shared<int>(0)] { return Until() || ++*seen > Ticks; }, Ticks + 1, What);
}

}  // namespace

bool Vl80tFeedSwitchesClosed() {
  constexpr int32_t FeedSwitch1 = 41, FeedSwitch2 = 42;
  return ElementById(FeedSwitch1).Closed == 1 && ElementById(FeedSwitch2).Closed == 1;
}
bool Vl80tLineContactorsIn() {
  constexpr int32_t LineContactors[] = {5101, 5201, 5301, 5401, 5102, 5202, 5302, 5402};
  return std::all_of(std::begin(LineContactors), std::end(LineContactors),
                     [](int32_t E) { return ElementById(E).ReturnState == rsLoad; });
}

void Vl80tReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY, PlanScrollTicks);
  ToggleOn(D, 'U', ControlSupply, "control supply");
  ToggleOn(D, 'P', FeedSwitchHold, "feed switches' hold");
  ToggleOn(D, 'J', ControllerSupply, "controller's supply");
  PantographsUp(D, PantographRiseSeconds);
  // K held until the line voltmeter reads behind the feed switches, and a little more; let go,
  // they hold.
  D.HoldUntil({'K'}, LineVoltageShown, FeedSwitchesMaxTicks, "line voltage shown")
      .Hold({'K'}, FeedSwitchesMoreTicks)
      .Wait(TicksPerSecond)
      .WaitUntil(LineVoltageShown, 1, "feed switches held")
      .Mark("feed switches closed");
  ToggleOn(D, 'T', PhaseSplitters, "phase splitters' start");
  D.Wait(TicksPerSecond * PhaseSplitterSeconds);
  // One group at a time, each once the last has run up: more at once would open the starting
  // interlocks and drop the feed switches.
  for (const TMachineGroup& g : MachineGroups) {
    ToggleOn(D, g.Key, g.Toggle, g.What);
    D.Wait(TicksPerSecond * MachineGroupSeconds);
  }
  // The driver's brake valve cut in, the safety device's key on and Z at once, the locomotive's
  // brake released; the reverser forward once the brake pipe's needle shows it charged.
  D.Press({VkShift, 'L'}).Press({VkShift, 'N'}).Press({'Z'});
  LocomotiveBrakeReleased(D);
  ReadyToMoveOff(D, BrakePipeCharged);
  D.WaitUntil([] { return ReverserShows(1); }, TicksPerSecond * 2, "reverser forward");
}

void Vl80tNotchUpToTheTop(TDriver& D) {
  // Up to 6 and held there: the taps run up together while the current stays low. Let go, the
  // controller springs back to 5, where the step under way is finished; then a tap of D to 4,
  // which holds. The line contactors come in at tap 0 as the controller leaves 0.
  // While A is held at 6 the driver's eyes stay on the ammeters (a glance every quarter second):
  // the taps take two positions a second and the current climbs with each.
  D.Mark("notching up")
      .Glance(RunUpGlanceTicks)
      .HoldUntil({'A'}, [] { return ControllerShows(RunUp); }, TicksPerSecond * 2, "controller at 6")
      .HoldUntil({'A'}, [] { return TapAtTheTop() || !CurrentBelow(RunUpCurrent); }, TicksPerSecond * 20,
                 "run up to the current")
      .Glance(TicksPerSecond)
      .Wait(StepTicks)
      .Press({'D'})
      .WaitUntil([] { return ControllerShows(Hold); }, TicksPerSecond * 2, "controller at 4");
  // A position at a time: a tap of A to 5 once the ammeters have fallen back, left there while the
  // tap meter shows the step run, then a tap of D to 4 again (only from 5: at 4 it would step the
  // taps down).
  const auto round = [&D](const std::string& N, TDriver::TState Until) {
    const auto before = std::make_shared<double>(0);
    D.WaitUntil([Until] { return Until() || CurrentBelow(NotchingCurrent); }, TicksPerSecond * 60,
                "current fallen back, round " + N)
        .Do([before] { *before = TapShown().value_or(0); });
    TapWhile(D, 'A', [Until] { return !Until(); }, "A to 5, round " + N);
    D.WaitUntil([Until] { return Until() || ControllerShows(OneUp); }, TicksPerSecond * 2, "controller at 5, round " + N)
        .WaitUntil([Until, before] { return Until() || TapShown().value_or(0) >= *before + 0.5; }, StepTicks,
                   "step run, round " + N);
    WaitUnless(D, TicksPerSecond, Until, "the step finished, round " + N);
    TapWhile(D, 'D', [] { return ControllerShows(OneUp); }, "D to 4, round " + N);
    D.WaitUntil([] { return !ControllerShows(OneUp); }, TicksPerSecond * 2, "controller at 4, round " + N);
  };
  for (int r = 1; r <= NotchingRounds; ++r) round(std::to_string(r), TapAtTheTop);
  // The meter shows the first section's tap changer; the second's may be a step behind it: one
  // more tap of A to 5, left there for a step, and of D back to 4.
  D.WaitUntil([] { return CurrentBelow(NotchingCurrent); }, TicksPerSecond * 60, "current fallen back, last step")
      .Press({'A'})
      .Wait(StepTicks);
  TapWhile(D, 'D', [] { return ControllerShows(OneUp); }, "D to 4, last step");
  D.WaitUntil([] { return ControllerShows(Hold); }, TicksPerSecond * 2, "controller at 4, last step");
  D.WaitUntil(TapAtTheTop, 1, "taps at the top").Mark("at the top");
}

void Vl80tBrakeToAStop(TDriver& D) {
  // Four taps of D from 4 to 0, which runs both tap changers down (held on at 0, D gives -1).
  D.Mark("notching down");
  for (int p = Hold; p > 0; --p) D.Press({'D'});
  TapWhile(D, 'D', [] { return !ControllerShows(0); }, "one more D");
  D.WaitUntil([] { return ControllerShows(0); }, TicksPerSecond * 2, "controller at 0").Wait(20);
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

TDriver::TPolicy Vl80tKeepSpeed(double LowKmh, double HighKmh) {
  // What was decided at the last look: taps of the controller, each at its tick after the look.
  struct TTap {
    int64_t At;
    uint8_t Key;
  };
  const auto taps = std::make_shared<std::vector<TTap>>();
  const auto look = std::make_shared<int64_t>(0);
  constexpr int TapEvery = TapTicks + 10, AtFiveTicks = TicksPerSecond * 2;
  return [=](int64_t Tick) -> std::vector<uint8_t> {
    if (Tick % KeepSpeedLookTicks == 0) {
      taps->clear();
      *look = Tick;
      const auto speed = SpeedKmh();
      const auto current = MotorCurrent();
      const auto controller = HandleShown(Vl80tControllerPlace, Vl80tControllerRest, Vl80tControllerDegrees);
      if (speed && current && controller) {
        const int p = *controller;
        const auto tapTimes = [&](int N, uint8_t Key) {
          for (int k = 0; k < N; ++k) taps->push_back({static_cast<int64_t>(k) * TapEvery, Key});
        };
        if (p > Hold) tapTimes(p - Hold, 'D');  // 5 (or 6) left from before: back to 4
        else if (*speed > HighKmh && p > 2) tapTimes(p - 2, 'D');  // the taps run down at 2
        else if (*speed < LowKmh && p < Hold) tapTimes(Hold - p, 'A');
        else if (*speed < LowKmh && *current < NotchingCurrent) {
          // One position: 5, left there while the step runs, and back to 4.
          taps->push_back({0, 'A'});
          taps->push_back({AtFiveTicks, 'D'});
        }
      }
    }
    for (const TTap& t : *taps)
      if (Tick - *look >= t.At && Tick - *look < t.At + TapTicks) return {t.Key};
    return {};
  };
}

std::optional<double> Vl80tBrakePipeShown() { return Pressure(BrakePipeGauge); }

}  // namespace drivers
