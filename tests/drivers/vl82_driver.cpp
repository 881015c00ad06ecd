#include "tests/drivers/vl82_driver.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "locos/vl82/vl82_cab.h"
#include "locos/vl82/vl82_state.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

// Desk toggles and handles.
constexpr int32_t PantographWire = 22314, Pantograph1 = 22312, Pantograph2 = 22310;
constexpr int32_t HoldToggle = 22318, Compressors = 22414, Fans = 22412, FansSecond = 22410;
constexpr int32_t AuxiliarySupply = 22418;
// Elements: the main switch, the line contactor group of section 1, the coil of the auxiliary
// machines' feed contactor.
constexpr int32_t MainSwitch = 41, LineGroup = 811, AuxiliaryFeed = 8201;
// Section 1's DC voltage relay: it carries current only under a DC contact wire.
constexpr int32_t DcRelay = 18331;
constexpr int32_t ToggleJ = 2238, Toggle5 = 2244, SafetyDevice = 1501;
constexpr int32_t Reverser = 340, ReverserForward = 2;
constexpr int32_t BrakeValveCock = 31;
// The end cock on the plan, screen pixels.
constexpr int32_t EndCockX = 937, EndCockY = 682;
// How long the handle stays at service before it goes to lap.
constexpr int ServiceSeconds = 8;
constexpr int TicksPerSecond = 40;
constexpr float ChargedBrakePipe = 4.5f;
// The motor current below which the driver takes the next position, A.
constexpr float NotchingCurrent = 450.0f;
constexpr int32_t TopPosition = 38;

int32_t Position(int32_t Control) { return SwitchById(Control).Position; }
auto At(int32_t Control, int32_t P) {
  return [Control, P] { return Position(Control) == P; };
}
// A desk toggle turned on by Shift and its key, held until it shows on.
void ToggleOn(TDriver& D, uint8_t Key, int32_t Control, const char* What) {
  D.HoldUntil({VkShift, Key}, At(Control, 1), 10, What).Wait(5);
}
bool PantographsRaised() {
  // Each section has one pantograph.
  return std::min<double>(Gear.Sections[1].Pantograph1Position, Gear.Sections[2].Pantograph1Position) > 0.9;
}
bool Controller(int P) { return Vl82ControllerPosition() == P; }

// What the cab shows, read through the cab's own needle tables (locos/vl82/vl82_cab.h): the brake
// pipe's gauge ("ТМ" on its dial), motor 1's ammeter ("ТЭД 1, А"), the 150 km/h speed recorder.
constexpr int32_t BrakePipeGauge = 2, MotorAmmeter = 7;
constexpr uint8_t SpeedRecorderKind = 0;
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

}  // namespace

void Vl82ReadyToRun(TDriver& D) {
  OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  CoupleTrainBrakePipe(D, EndCockX, EndCockY);
  BrakesCutIn(D);
  D.Wait(10);
  ToggleOn(D, 'U', PantographWire, "pantograph train wire");
  PantographsUp(D, PantographsRaised);
  ToggleOn(D, 'P', HoldToggle, "hold toggle on");
  // The closing circuit runs only with the reverser out of neutral and the controller at 0.
  D.HoldUntil({'W'}, At(Reverser, ReverserForward), TicksPerSecond * 2, "reverser forward").Wait(10);
  // The switch-on button held until the main switch 41 and the line contactor group 811 close.
  D.HoldUntil({'K'}, [] { return ElementById(MainSwitch).Closed == 1 && ElementById(LineGroup).Closed == 1; },
              TicksPerSecond * 5, "41 and 811 closed")
      .Wait(20);
  // The auxiliary machines' supply: its toggle on, then the start button held until the phase
  // splitter's relays hold.
  ToggleOn(D, 'T', AuxiliarySupply, "auxiliary machines' supply");
  D.HoldUntil({'Y'}, [] { return ElementById(AuxiliaryFeed).ReturnState == rsLoad; }, TicksPerSecond * 5,
              "auxiliary machines' feed")
      .Wait(20);
  ToggleOn(D, 'F', Fans, "fans");
  ToggleOn(D, 'R', FansSecond, "second fans");
  ToggleOn(D, 'C', Compressors, "compressors");
  ToggleOn(D, 'J', ToggleJ, "toggle J");
  ToggleOn(D, '5', Toggle5, "toggle 5");
  D.WaitUntil(BrakePipeCharged, TicksPerSecond * 60, "brake pipe charged")
      .Hold({'Z'}, 4)
      .Wait(30);
}

void Vl82NotchUpTo(TDriver& D, int Position) {
  D.Mark("notching up");
  // One position at a time, each once the motor current has settled below the notching limit, so
  // that the motors' overload relays (600 A) never open the line contactors' hold circuit.
  for (int p = 1; p <= Position; ++p)
    D.HoldUntil({'A'}, [p] { return Controller(p); }, 20, "controller at " + std::to_string(p))
        .Wait(TicksPerSecond / 2)
        .WaitUntil(CurrentBelowNotching, TicksPerSecond * 20,
                   "motor current settled at " + std::to_string(p));
}

void Vl82BrakeToAStop(TDriver& D) {
  D.Mark("notching down")
      .HoldUntil({'D'}, [] { return Controller(0); }, TicksPerSecond * 20, "controller at 0")
      .Wait(20);
  ServiceReductionThenLap(D, ServiceSeconds);
  WaitStanding(D);
}

void Vl82CrossIntoDc(TDriver& D, int32_t NeutralSegment, int Position) {
  D.WaitUntil([NeutralSegment] { return Train.TrackPos >= NeutralSegment - 2; }, TicksPerSecond * 600,
              "the neutral section ahead")
      .Mark("neutral section ahead")
      .HoldUntil({'D'}, [] { return Controller(0); }, TicksPerSecond * 20, "controller at 0 before the section")
      .WaitUntil([] { return ElementById(DcRelay).ReturnState == rsLoad; }, TicksPerSecond * 120, "DC relays")
      .Mark("on DC")
      .Wait(TicksPerSecond)
      .HoldUntil({'K'}, [] { return ElementById(LineGroup).Closed == 1; }, TicksPerSecond * 5,
                 "811 closed on DC")
      .Mark("switched on on DC")
      .Wait(20);
  Vl82NotchUpTo(D, Position);
}

TDriver::TPolicy Vl82KeepSpeed(double LowKmh, double HighKmh) {
  constexpr int PressTicks = 4;  // one step: the controller's repeat is longer
  return [=](int64_t Tick) -> std::vector<uint8_t> {
    // A look every KeepSpeedLookTicks, one position at most after it.
    if (Tick % KeepSpeedLookTicks >= PressTicks) return {};
    const auto speed = DrawnSpeedKmh(DrawnParts(), SpeedRecorderKind);
    const auto current = Meter(MotorAmmeter);
    if (!speed || !current) return {};  // nothing seen: nothing done
    const int32_t p = Vl82ControllerPosition();
    if (*speed < LowKmh && *current < NotchingCurrent && p < TopPosition) return {'A'};
    if (*speed > HighKmh && p > 0) return {'D'};
    return {};
  };
}

}  // namespace drivers
