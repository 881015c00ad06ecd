#include "tests/drivers/vl80t_driver.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"

namespace drivers {

namespace {

// Desk toggles by their keys: the control supply, the feed switches' hold, the controller's
// supply, the pantographs, the phase splitters, then the compressors and the motor-fan groups.
constexpr int32_t ControlSupply = 2235, FeedSwitchHold = 2231, ControllerSupply = 22311;
constexpr int32_t Pantograph1 = 2237, Pantograph2 = 2239, PhaseSplitters = 2241;
constexpr int32_t SafetyDevice = 1501, BrakeValveCock = 31;
constexpr int32_t Controller = 1214, Reverser = 1212, ReverserForward = 1;
// The feed switches of both sections, the relays that report both phase splitters running, the
// starting interlocks and the line-contactor coils of both sections.
constexpr int32_t FeedSwitch1 = 41, FeedSwitch2 = 42, PhaseSplittersRunning1 = 20901, PhaseSplittersRunning2 = 20902;
constexpr int32_t Interlock1 = 113112, Interlock2 = 113212;
constexpr int32_t LineContactors[] = {5101, 5201, 5301, 5401, 5102, 5202, 5302, 5402};
struct TMachineGroup {
  uint8_t Key;
  int32_t Toggle;
  const char* What;
};
constexpr TMachineGroup MachineGroups[] = {
    {'C', 2243, "compressors"},  // they run while the governor calls for air, {'F', 2245, "motor-fans, first group"}, {'R', 2247, "motor-fans, second group"},
    {'6', 2249, "motor-fans, third group"}, {'Y', 22411, "motor-fans, fourth group"},
};
constexpr int TicksPerSecond = 40;
// The end cock 22 at the right end of the plan, which is wider than the screen: there once the
// plan has scrolled to its end (two seconds of the right arrow), screen pixels.
constexpr int32_t EndCockX = 873, EndCockY = 345;
constexpr int PlanScrollTicks = TicksPerSecond * 2;
constexpr float ChargedBrakePipe = 4.5f;
constexpr float TopTap = 37.99f;
// The motor current (the highest of the eight motors) up to which the taps run up at 6, and below
// which the driver takes the next position at 5, A; every motor's overload current is 1200 or more.
constexpr float RunUpCurrent = 800.0f, NotchingCurrent = 700.0f;
constexpr int ServiceSeconds = 8;
// Long enough at 5 for one step of the drive, over the transitional positions too (18 to 23).
constexpr int StepTicks = TicksPerSecond * 3;
// Positions the notching loop allows for: the 38 of the tap changers and some to spare.
constexpr int NotchingRounds = 45;

int32_t Position(int32_t Control) { return SwitchById(Control).Position; }
auto At(int32_t Control, int32_t P) {
  return [Control, P] { return Position(Control) == P; };
}
bool Closed(int32_t Element) { return ElementById(Element).Closed == 1; }
bool CarriesCurrent(int32_t Element) { return ElementById(Element).ReturnState == rsLoad; }
// A desk toggle turned on by Shift and its key, held until it shows on.
void ToggleOn(TDriver& D, uint8_t Key, int32_t Control, const std::string& What) {
  D.HoldUntil({VkShift, Key}, At(Control, 1), 10, What).Wait(5);
}
bool PantographsRaised() {
  return std::min<double>(Gear.Sections[1].Pantograph1Position, Gear.Sections[2].Pantograph1Position) > 0.9;
}
float Tap(int Section) { return Gear.Sections[Section].TapPosition; }
bool AtTheTop() { return Tap(1) >= TopTap && Tap(2) >= TopTap; }
float HighestMotorCurrent() {
  float top = 0.0f;
  for (const TWheelset& w : Gear.Wheelsets) top = std::max<float>(top, w.MotorCurrent);
  return top;
}
// Reached after Ticks checks (one before each tick), or at once with both taps at the top.
TDriver::TState TicksOrTop(int Ticks) {
  return [Ticks, seen = std::make_shared<int>(0)] { return AtTheTop() || ++*seen > Ticks; };
}

}  // namespace

bool Vl80tFeedSwitchesClosed() { return Closed(FeedSwitch1) && Closed(FeedSwitch2); }
bool Vl80tLineContactorsIn() {
  return std::all_of(std::begin(LineContactors), std::end(LineContactors), CarriesCurrent);
}
int Vl80tController() { return Position(Controller); }

void Vl80tReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY, PlanScrollTicks);
  ToggleOn(D, 'U', ControlSupply, "control supply");
  ToggleOn(D, 'P', FeedSwitchHold, "feed switches' hold");
  ToggleOn(D, 'J', ControllerSupply, "controller's supply");
  PantographsUp(D, PantographsRaised);
  // K held until both feed switches have closed, then let go: they hold.
  D.HoldUntil({'K'}, Vl80tFeedSwitchesClosed, TicksPerSecond * 5, "feed switches closed")
      .Wait(20)
      .WaitUntil(Vl80tFeedSwitchesClosed, 1, "feed switches held")
      .Mark("feed switches closed");
  ToggleOn(D, 'T', PhaseSplitters, "phase splitters' start");
  D.WaitUntil([] { return CarriesCurrent(PhaseSplittersRunning1) && CarriesCurrent(PhaseSplittersRunning2); },
              TicksPerSecond * 10, "phase splitters running");
  // One group at a time, each once the last has run up: more at once would open the starting
  // interlocks and drop the feed switches.
  for (const TMachineGroup& g : MachineGroups) {
    ToggleOn(D, g.Key, g.Toggle, g.What);
    D.Wait(TicksPerSecond)
        .WaitUntil([] { return Closed(Interlock1) && Closed(Interlock2) && Vl80tFeedSwitchesClosed(); },
                   TicksPerSecond * 5, std::string(g.What) + " at speed");
  }
  BrakesCutIn(D);
  D.WaitUntil([] { return Gear.Sections[1].AirDistributor.BrakePipe.Pressure > ChargedBrakePipe; },
              TicksPerSecond * 60, "brake pipe charged")
      .HoldUntil({'W'}, At(Reverser, ReverserForward), TicksPerSecond * 2, "reverser forward")
      .Wait(10)
      .Hold({'Z'}, 4)
      .Wait(30);
}

void Vl80tNotchUpToTheTop(TDriver& D) {
  D.Mark("notching up")
      // Up to 6 and held there: the taps run up together while the current stays low. Let go, the
      // controller springs back to 5, where the step under way is finished; then 4 holds.
      // The line contactors come in at tap 0 as the controller leaves 0.
      .HoldUntil({'A'}, At(Controller, 6), TicksPerSecond * 2, "controller at 6")
      .HoldUntil({'A'}, [] { return AtTheTop() || HighestMotorCurrent() > RunUpCurrent; }, TicksPerSecond * 20,
                 "run up to the current")
      .Wait(StepTicks)
      .HoldUntil({'D'}, At(Controller, 4), TicksPerSecond, "controller at 4");
  // A position at a time: 5 once the current has fallen back, left there while the step runs,
  // then 4 again, which holds.
  for (int round = 1; round <= NotchingRounds; ++round) {
    const std::string n = std::to_string(round);
    D.WaitUntil([] { return AtTheTop() || HighestMotorCurrent() < NotchingCurrent; }, TicksPerSecond * 60,
                "current fallen back, round " + n)
        .HoldUntil({'A'}, [] { return AtTheTop() || Vl80tController() == 5; }, TicksPerSecond,
                   "controller at 5, round " + n)
        .WaitUntil(TicksOrTop(StepTicks), StepTicks + 1, "step run, round " + n)
        .HoldUntil({'D'}, [] { return Vl80tController() == 4; }, TicksPerSecond, "controller at 4, round " + n);
  }
  D.WaitUntil(AtTheTop, 1, "both taps at the top").Mark("at the top");
}

void Vl80tBrakeToAStop(TDriver& D) {
  D.Mark("notching down")
      .HoldUntil({'D'}, At(Controller, 0), TicksPerSecond * 5, "controller at 0")
      .Wait(20);
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

}  // namespace drivers
