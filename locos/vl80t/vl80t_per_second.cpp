// The VL80t's stage-A step, about once a simulated second (simulation thread): the compressor
// governor and the compressors' air, the line-voltage relays, the phase splitters' self-hold, the
// brake valve's and the air distributor's contacts, the motor and transformer sounds, the cab-light
// flag and now and then a tripped breaker. And its stage-C step, every tick: the cab lamps'
// voltage. The engine thread reads the records these write for drawing. Nothing here allocates.
#include <cstdint>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/breaker_trip.h"
#include "locos/common/element_state.h"
#include "locos/common/loco_air.h"
#include "locos/common/loco_sounds.h"
#include "locos/vl80t/vl80t_hooks.h"

namespace {


constexpr int32_t MainReservoir = 8;
// Below 7.5 the governor starts the compressors, above 9.0 it stops them; between, it holds.
constexpr TGovernorRow Governors[] = {{230112, MainReservoir, 7.5f, 9.0f}, {230212, MainReservoir, 7.5f, 9.0f}};

// A phase splitter drops once no current flows through it and starts while its section's 1831
// (1832) carries current; the start wins.
struct TPhaseSplitter {
  int32_t Splitter, Start;
};
constexpr TPhaseSplitter PhaseSplitters[] = {{231801, 1831}, {231802, 1832}};

void StepPhaseSplitters() {
  for (const TPhaseSplitter& s : PhaseSplitters) {
    if (ReturnOf(s.Splitter) == rsNone) SetClosed(s.Splitter, false);
    if (ReturnOf(s.Start) > rsNone) SetClosed(s.Splitter, true);
  }
}

// Each running compressor adds 1/45 to the main reservoir.
constexpr int32_t CompressorContacts[] = {141201, 141202};
constexpr double CompressorCharge = 1.0 / 45.0;

void StepCharging() {
  TAirVolume& reservoir = VolumeById(MainReservoir);
  for (int32_t id : CompressorContacts)
    if (PotentialOf(id) == 1) reservoir.Pressure = static_cast<float>(reservoir.Pressure + CompressorCharge);
}

constexpr TBrakeContactsRow BrakeContacts = {395112, 258112, 258134};

constexpr int32_t MotorSlot = 17, TransformerSlot = 20;

// One draw in a thousand trips a breaker, any of those registered: a kind-2 breaker loses its
// latch with the handle left on, any other is switched off. Without breakers no pick is drawn.
constexpr TBreakerTripRow BreakerTrip = {1000, true, false, true};

}  // namespace

void Vl80tStepPerSecond() {
  for (const TGovernorRow& g : Governors) StepGovernor(g);
  SetClosed(131, Gear.Sections[1].LineVoltage > 12.0);
  SetClosed(132, Gear.Sections[2].LineVoltage > 12.0);
  StepPhaseSplitters();
  StepCharging();
  StepBrakeContacts(BrakeContacts);
  StepTractionMotorSound(MotorSlot);
  SetSound(ReturnOf(131), TransformerSlot, 0.5);
  CabIndications.CabLightOn = PotentialOf(15521);
  StepBreakerTrip(BreakerTrip);
}

// While a solve runs the element states are half built: the lamps keep their last voltage.
void Vl80tStepPerTick() {
  if (Stages.CircuitsReady.load(std::memory_order_acquire) == 0) return;
  Cab.CabLampLevels[0] = PotentialOf(151401) * Gear.Sections[1].BatteryVoltage;
}
