// The ChS4 family's stage-A step, about once a simulated second right after the fire step
// (simulation thread): the fans with their air-flow relays, energy and sounds, the grille contact,
// the transformer and motor sounds, the heating and cooling rates of the machines, the auxiliary
// compressor's air, traction-motor overvoltage, a random breaker trip, the earth relays' latches,
// the EPT supply contact, the voltmeter feed, the reverser contacts and the voltage drop under
// load. The figures the ChS4KVR changes (fan voltages and gains, the motor-sound divisor) come from
// the model's variant. The engine thread reads the same records for drawing while this runs.
#include <cstdint>
#include <iterator>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/breaker_trip.h"
#include "locos/common/element_state.h"
#include "locos/chs4/chs4_family.h"

namespace {


// A fan and its air-flow relay: the contact ending in 12 opens and the one ending in 13 closes
// while air flows. The rows are in the order of the variant's fan voltage limits; the first four
// sound in slot 18, the rectifier fans in slot 19.
struct TFanRow {
  int32_t Fan, OpenWhileFlowing, ClosedWhileFlowing;
  double Energy;  // kWh per second of running
};
constexpr TFanRow Fans[] = {
    {2390, 42612, 42613, 0.000417},  // traction motors, bogie 1
    {2400, 42712, 42713, 0.000283},  // smoothing reactors, bogie 1
    {2440, 43712, 43713, 0.000417},  // traction motors, bogie 2
    {2450, 43812, 43813, 0.000283},  // smoothing reactors, bogie 2
    {2410, 42812, 42813, 0.000075},  // rectifier fan 1, bogie 1
    {2420, 42912, 42913, 0.000075},  // rectifier fan 2, bogie 1
    {2460, 44012, 44013, 0.000075},  // rectifier fan 1, bogie 2
    {2470, 43912, 43913, 0.000075},  // rectifier fan 2, bogie 2
};
constexpr int32_t FanGroupSize = 4;
constexpr int32_t FanSoundSlots[] = {18, 19};
static_assert(std::size(Fans) == std::size(FanSoundSlots) * FanGroupSize);

// Heating by current: HeatRate of the machine := Factor x current / Divisor.
struct THeatRow {
  int32_t Machine, Wheelset;
  double Factor, Divisor;
};
constexpr THeatRow MotorHeating[] = {
    {50, 1, 2, 1150},       {51, 2, 2, 1140},       {52, 3, 2, 1130},
    {53, 4, 2, 1120},       {54, 5, 2, 1110},       {55, 6, 2, 1100},
    {8012, 1, 1.75, 1150},  {8034, 2, 1.75, 1140},  {8056, 3, 1.75, 1130},
    {8156, 4, 1.75, 1120},  {8134, 5, 1.75, 1110},  {81120, 6, 1.75, 1100},
};
struct TRectifierRow {
  int32_t Machine, Bogie;
};
constexpr TRectifierRow RectifierHeating[] = {{20, 1}, {22, 2}};

// Cooling: CoolRate := 0.03 x the number of its two coolers that have potential.
struct TCoolingRow {
  int32_t Machine, Cooler1, Cooler2;
};
constexpr TCoolingRow Cooling[] = {
    {15, 2600, 2610},  // transformer: the oil pumps
    {20, 2410, 2420},  // rectifiers: their fans
    {22, 2460, 2470},
};

// A bogie's overvoltage: one of its two motors, picked at random, is marked.
struct TOvervoltageRow {
  int32_t Bogie, Wheelsets[2];
};
constexpr TOvervoltageRow Overvoltage[] = {{1, {1, 2}}, {2, {4, 5}}};

struct TEarthRelayRow {
  int32_t Coil, Latch;
};
constexpr TEarthRelayRow EarthRelays[] = {{8602, 860212}, {8612, 861212}};

double MotorCurrent(int32_t Wheelset) { return Gear.Wheelsets[Wheelset].MotorCurrent; }

void StepFans(const TChs4StepFigures& Steps) {
  TSection& section = Gear.Sections[1];
  const double lineVoltage = section.LineVoltage;
  for (size_t group = 0; group < std::size(FanSoundSlots); ++group) {
    double gain = 0;
    for (size_t i = group * FanGroupSize; i < (group + 1) * FanGroupSize; ++i) {
      const TFanRow& f = Fans[i];
      const bool running = PotentialOf(f.Fan) == 1 && lineVoltage > Steps.FanVoltageLimits[i];
      SetElementClosed(f.OpenWhileFlowing, running ? 0 : 1);
      SetElementClosed(f.ClosedWhileFlowing, running ? 1 : 0);
      if (!running) continue;
      gain += Steps.FanGainSteps[group];
      section.Energy = static_cast<float>(section.Energy + f.Energy);
    }
    SetSound(1, FanSoundSlots[group], gain);
  }
}

void StepMachineRates() {
  for (const THeatRow& h : MotorHeating)
    MachineById(h.Machine).HeatRate = static_cast<float>(h.Factor * MotorCurrent(h.Wheelset) / h.Divisor);
  for (const TRectifierRow& r : RectifierHeating)
    MachineById(r.Machine).HeatRate = static_cast<float>(0.03 * Gear.Bogies[r.Bogie].Current / 2000);
  for (const TCoolingRow& c : Cooling)
    MachineById(c.Machine).CoolRate = static_cast<float>(0.03 * (PotentialOf(c.Cooler1) + PotentialOf(c.Cooler2)));
}

void StepOvervoltage() {
  for (const TOvervoltageRow& o : Overvoltage) {
    const TBogie& bogie = Gear.Bogies[o.Bogie];
    if (bogie.MotorVoltage < bogie.Threshold) continue;
    const int32_t motor = Gear.Wheelsets[o.Wheelsets[Random(2)]].MotorElement;
    const uint8_t potential = ElementById(motor).Potential;
    WriteElementById(motor, [potential](TCircuitElement& E) { E.ReturnState = static_cast<uint8_t>(2 * potential); });
    TMachine& machine = MachineById(motor);
    machine.Heat = machine.Heat + 4.0f * potential;
  }
}

// One breaker in 750 seconds trips; the last one only when it is the only one.
constexpr TBreakerTripRow BreakerTrip = {750, false, false, false};

}  // namespace

void Chs4FamilyStepPerSecond(const TChs4Model& M) {
  const TChs4StepFigures& steps = M.Variant.Steps;
  StepFans(steps);

  // The high-voltage chamber's grille contact opens now and then above 60 km/h (a draw only then).
  SetElementClosed(3220, Train.SpeedKmh > 60 && Random(1000) == 13 ? 0 : 1);

  SetSound(PotentialOf(15), 25, -1);
  SetSound(1, 17, (MotorCurrent(1) + MotorCurrent(6)) / steps.MotorSoundDivisor);
  StepMachineRates();

  if (ElementById(8120).ReturnState >= rsLoad) {
    TAirVolume& pantographReservoir = VolumeById(9171);
    pantographReservoir.Pressure = static_cast<float>(pantographReservoir.Pressure + 0.5);
  }

  StepOvervoltage();
  StepBreakerTrip(BreakerTrip);

  for (const TEarthRelayRow& r : EarthRelays)
    if (ElementById(r.Coil).ReturnState == rsLoad) SetElementClosed(r.Latch, 1);
  SetElementClosed(819412, static_cast<uint8_t>(1 - InstructorEventState(EventEptDown)));
  CabIndications.VoltmeterOn = PotentialOf(896);

  const int8_t direction = Gear.Bogies[1].Direction;
  SetElementClosed(31156, direction == 1 ? 1 : 0);
  SetElementClosed(31256, direction == -1 ? 1 : 0);

  CircuitState.VoltageFactor = static_cast<float>(
      1 - (static_cast<double>(Gear.Bogies[1].MotorVoltage) + Gear.Bogies[2].MotorVoltage) / 15000);
}
