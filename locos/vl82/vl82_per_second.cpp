// The VL82's stage-A step, about once a simulated second (simulation thread): the relays of the two
// supply systems and the line voltmeters by the contact-wire voltage, the partner contacts of the
// control-reservoir pressure switches, the supply selectors, the compressors' air, the bogie
// directions and the reverser contacts, the brake-pipe and brake-cylinder relays, the running
// sounds, the headlight, the EPT train-wire relay, the motor voltage of bogie 1 and a rare random
// breaker trip. The engine thread reads the same records for drawing while this runs.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "devices/sound.h"
#include "locos/common/breaker_trip.h"
#include "locos/common/element_state.h"
#include "locos/common/headlight.h"
#include "locos/common/loco_air.h"
#include "locos/common/loco_sounds.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_state.h"

namespace {


// Above 10 kV the wire is AC, below it DC; exactly 10 is neither.
constexpr double SystemLimit = 10.0;

void StepSupplyRelays(double U) {
  for (int32_t id : {51521, 51522}) SetClosed(id, U > SystemLimit);
  for (int32_t id : {31431, 31432}) SetClosed(id, U < SystemLimit);
  const double factor = CircuitState.VoltageFactor;
  Vl82.AcVoltmeter = U > SystemLimit ? static_cast<float>(ElementById(3131).Potential * U * factor) : 0.0f;
  Vl82.DcVoltmeter = U < SystemLimit ? static_cast<float>(ElementById(18331).Potential * U * factor) : 0.0f;
  for (int32_t id : {321, 322}) SetClosed(id, U > SystemLimit);
}

// The partner contacts of the control-reservoir pressure switches 51 and 52: those ending in 12
// and 34 closed while the switch is open, in 56 and 78 while it is closed.
void StepPressureSwitchPartners() {
  const bool s51 = ElementById(51).Closed != 0, s52 = ElementById(52).Closed != 0;
  SetClosed(5112, !s51);
  SetClosed(5212, !s52);
  SetClosed(5134, !s51);
  SetClosed(5234, !s52);
  SetClosed(5156, s51);
  SetClosed(5256, s52);
  SetClosed(5178, s51);
  SetClosed(5278, s52);
}

// The supply selector of each section from its voltage relays: 1 by the DC relay, 2 by the AC one.
struct TSelectorRelays {
  int32_t Dc, Ac;
};
constexpr TSelectorRelays SelectorRelays[2] = {{18331, 18311}, {18332, 18312}};

void StepSelectors() {
  for (size_t k = 0; k < std::size(SelectorRelays); ++k) {
    uint8_t state = 0;
    if (CarriesLoad(SelectorRelays[k].Dc)) state = 1;
    if (CarriesLoad(SelectorRelays[k].Ac)) state = 2;
    Vl82.SelectorStates[k] = state;
  }
}

// The two compressors fill the main reservoir under a contact wire.
void StepCompressorAir(double U) {
  if (!(U > 1.0)) return;
  TAirVolume& reservoir = VolumeById(8);
  for (int32_t id : {1412101, 1412102})
    if (Fed(id)) reservoir.Pressure = static_cast<float>(reservoir.Pressure + 1.0 / 45);
}

constexpr TBrakeContactsRow BrakeRelays = {39512, 258112, 258134};

// The reverser coils set the bogies' directions: section 1's bogies 1 and 2 forward by 63101 and
// back by 63201, section 2's bogies 3 and 4 forward by 63202 and back by 63102, in this order.
struct TReverserCoil {
  int32_t Coil;
  int32_t FirstBogie;
  int8_t Direction;
};
constexpr TReverserCoil ReverserCoils[] = {{63101, 1, 1}, {63201, 1, -1}, {63202, 3, 1}, {63102, 3, -1}};

// A bogie's reverser contacts: the 631 set closed and the 632 set open at the direction given,
// the other way round at its opposite; any other direction leaves both. Section 2 faces the other
// way, so its 631 contacts close at -1.
constexpr int32_t Bogie1Forward[] = {631111, 631112, 631134, 631156};
constexpr int32_t Bogie1Back[] = {632111, 632112, 632134, 632156};
constexpr int32_t Bogie2Forward[] = {631178, 631191};
constexpr int32_t Bogie2Back[] = {632178, 632191};
constexpr int32_t Bogie3Forward[] = {631278, 631291};
constexpr int32_t Bogie3Back[] = {632278, 632291};
constexpr int32_t Bogie4Forward[] = {631211, 631212, 631234, 631256};
constexpr int32_t Bogie4Back[] = {632211, 632212, 632234, 632256};
struct TReverserContacts {
  int32_t Bogie;
  int8_t ClosedAt;  // the direction that closes the 631 set
  std::span<const int32_t> Set631, Set632;
};
const TReverserContacts ReverserContacts[] = {
    {1, 1, Bogie1Forward, Bogie1Back},
    {2, 1, Bogie2Forward, Bogie2Back},
    {3, -1, Bogie3Forward, Bogie3Back},
    {4, -1, Bogie4Forward, Bogie4Back},
};

void StepReversers() {
  for (const TReverserCoil& r : ReverserCoils) {
    if (!CarriesLoad(r.Coil)) continue;
    Gear.Bogies[r.FirstBogie].Direction = r.Direction;
    Gear.Bogies[r.FirstBogie + 1].Direction = r.Direction;
  }
  for (const TReverserContacts& c : ReverserContacts) {
    const int32_t direction = Gear.Bogies[c.Bogie].Direction;
    if (direction != 1 && direction != -1) continue;
    SetGroup(c.Set631, direction == c.ClosedAt);
    SetGroup(c.Set632, direction != c.ClosedAt);
  }
}

// A running machine's share of its sound's gain.
struct TGainShare {
  int32_t Element;
  double Gain;
};
constexpr TGainShare CompressorGains[] = {{1412101, 0.3}, {1412102, 0.1}};
constexpr TGainShare FanGains[] = {{142101, 0.4}, {142201, 0.3}, {142202, 0.2}, {142102, 0.1}};

// On while any of the machines is live, at the sum of the live machines' shares.
void SoundOfLive(std::span<const TGainShare> Machines, int32_t Slot) {
  bool on = false;
  double gain = 0.0;
  for (const TGainShare& m : Machines) {
    if (!Fed(m.Element)) continue;
    on = true;
    gain += m.Gain;
  }
  SetSound(on ? 1 : 0, Slot, gain);
}

// Each auxiliary compressor that runs adds to its control reservoir and to the sound.
struct TAuxCompressor {
  int32_t Element, Volume;
};
constexpr TAuxCompressor AuxCompressors[] = {{1412201, 3}, {1412202, 4}};

void StepAuxCompressors() {
  bool on = false;
  double gain = 0.0;
  for (const TAuxCompressor& a : AuxCompressors) {
    if (!CarriesLoad(a.Element)) continue;
    on = true;
    gain += 0.2;
    TAirVolume& v = VolumeById(a.Volume);
    v.Pressure = static_cast<float>(v.Pressure + 0.1);
  }
  SetSound(on ? 1 : 0, 20, gain);
}

void StepSounds() {
  SoundOfLive(CompressorGains, 18);
  SoundOfLive(FanGains, 19);
  StepTractionMotorSound(17);
  StepAuxCompressors();
  SetSound(ElementById(301).ReturnState, 23, -1);
}

// Dimmed on 151871 alone, full with 151861 live as well.
void StepHeadlight() { CabIndications.HeadlightTarget = HeadlightLevel(CarriesLoad(151871), !Fed(151861)); }

// One second in a thousand a breaker drawn from all of them trips.
constexpr TBreakerTripRow BreakerTrip = {1000, true, false, false};

}  // namespace

void Vl82StepPerSecond() {
  const double U = World.ContactVoltage;
  StepSupplyRelays(U);
  StepPressureSwitchPartners();
  StepSelectors();
  StepCompressorAir(U);
  StepBrakeContacts(BrakeRelays);
  StepReversers();
  StepSounds();
  StepHeadlight();
  SetElementClosed(819412, static_cast<uint8_t>(1 - InstructorEventState(EventEptDown)));
  // Only bogie 1 is given a motor voltage, by the controller's position as the driver left it.
  Gear.Bogies[1].MotorVoltage = static_cast<float>(Vl82ControllerPosition() * 400);
  StepBreakerTrip(BreakerTrip);
}
