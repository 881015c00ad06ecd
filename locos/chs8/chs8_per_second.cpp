// The ChS8's stage-A step, about once a simulated second (simulation thread): the slow contacts
// (speed relays, mirrors of other contacts and pressure switches, fans and their supplies,
// braking-current relays, the slow tap-changer and motor-group contacts, two latches), the
// auxiliary compressor, the transformer, motor and ventilation sounds, a random breaker trip and a
// random opening of the chamber's contact, the chargers' fire rule, the motors' heating rates, and
// the three values the core reads: the voltmeter feed, the load-sum divisor and the voltage factor
// under load. Nothing here allocates.
#include <cstdint>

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
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_state.h"

namespace {

double MotorCurrent(int32_t Wheelset) { return Gear.Wheelsets[Wheelset].MotorCurrent; }
uint8_t MotorsOff(int32_t Bogie) { return Gear.Bogies[Bogie].MotorsOff; }

// Contacts that stand open while their pressure switch is closed.
struct TComplement {
  int32_t Switch;
  int32_t Contacts[2];
};
constexpr TComplement Complements[] = {
    {28011, {2811, 2831}},   {29011, {2911, 2931}},   {29021, {12811, 12831}},
    {28021, {12911, 12931}}, {28022, {12912, 12932}}, {29022, {12812, 12832}},
    {29012, {2912, 2932}},   {28012, {2812, 2832}},
};

// The speed relays of one direction: the low pair closes above 20 km/h that way, the high pair
// opens above 70; both are fed from their breaker's handle.
struct TSpeedRelays {
  int32_t Breaker;
  double Sign;
  int32_t Above20[2], Below70[2];
};
constexpr TSpeedRelays SpeedRelays[] = {
    {45501, 1.0, {479112, 479134}, {479113, 479114}},
    {45502, -1.0, {479212, 479234}, {479213, 479214}},
};

void SetSpeedRelays() {
  const double v = Train.VelocityKmh;
  for (const TSpeedRelays& r : SpeedRelays) {
    const uint8_t on = BreakerById(r.Breaker).On;
    const double along = r.Sign * v;
    for (int32_t id : r.Above20) SetElementClosed(id, along > 20.0 ? on : 0);
    for (int32_t id : r.Below70) SetElementClosed(id, along > 70.0 ? 0 : on);
  }
}

// The motor-group switches' slow contacts: closed while the bogie's motors are switched to
// braking, and while they are in traction.
struct TGroupContacts {
  int32_t Braking[4];
  int32_t Traction[3];
};
constexpr TGroupContacts GroupContacts[] = {
    {},
    {{7131123, 7131129, 7131112, 7131131}, {7131117, 7131156, 7131178}},
    {{7132121, 7132123, 7132129, 0}, {7132117, 7132156, 7132178}},
    {{7132221, 7132223, 7132229, 0}, {7132217, 7132256, 7132278}},
    {{7131223, 7131229, 7131212, 7131231}, {7131217, 7131256, 7131278}},
};

void SetGroupContacts() {
  for (int32_t b = 1; b <= 4; ++b) {
    const bool braking = MotorsOff(b) == 1;
    for (int32_t id : GroupContacts[b].Braking)
      if (id != 0) SetClosed(id, braking);
    for (int32_t id : GroupContacts[b].Traction) SetClosed(id, !braking);
  }
}

// One breaker in 1500 seconds loses its latch, if it is one that trips so; the pick never reaches
// the last breaker.
constexpr TBreakerTripRow BreakerTrip = {1500, false, true, false};

// The fan supply of each section (its switch and two feeds) and what hangs on it: the supply
// contacts, the compressor path of the machine switch's position 2 with the contact it gates, the
// compressor contactor's start element, and each fan with its contactor's start element.
struct TFanSupply {
  int32_t Switch, FeedA, FeedB;
  int32_t Contacts[5];
  int32_t Compressor, CompressorPath;
  int32_t PathContact, CompressorStart;
  int32_t Fans[3][2];  // fan, its start element
};
constexpr TFanSupply FanSupplies[] = {
    {22011, 20801, 20901, {21151, 21162, 22021, 22031, 22041}, 22501, 7861, 22051, 220110,
     {{22301, 22017}, {22401, 22018}, {22201, 22019}}},
    {22012, 20802, 20902, {21251, 21262, 22022, 22032, 22042}, 22502, 7862, 22052, 220210,
     {{22302, 22027}, {22402, 22028}, {22202, 22029}}},
};

int32_t FanSupply(const TFanSupply& F) {
  return ControlPosition(F.Switch) * PotentialOf(F.FeedA) * PotentialOf(F.FeedB);
}

void SetFanSupplyContacts(const int32_t (&Supply)[2]) {
  for (int32_t s = 0; s < 2; ++s) {
    const TFanSupply& f = FanSupplies[s];
    for (int32_t id : f.Contacts) SetElementClosed(id, static_cast<uint8_t>(Supply[s]));
  }
  for (int32_t s = 0; s < 2; ++s) {
    const TFanSupply& f = FanSupplies[s];
    SetElementClosed(f.PathContact, static_cast<uint8_t>(Supply[s] * PotentialOf(f.CompressorPath)));
  }
}

void SetVentilationSound() {
  double gain;
  if (Fed(221125)) {
    gain = (PotentialOf(22201) + PotentialOf(22301) + PotentialOf(22401)) / 8.0;
  } else {
    gain = ((MotorCurrent(1) + MotorCurrent(2) + 500) * PotentialOf(22301) +
            (MotorCurrent(3) + MotorCurrent(4) + 500) * PotentialOf(22401)) *
           ControlPosition(22011) / 17500;
  }
  SetSound(gain > 0 ? 1 : 0, 19, gain);
}

void SetFanContacts(const int32_t (&Supply)[2]) {
  for (int32_t s = 0; s < 2; ++s) {
    const TFanSupply& f = FanSupplies[s];
    // The supply alone while the compressor path is dead, else only while the compressor runs.
    const int32_t path = PotentialOf(f.CompressorPath);
    SetElementClosed(f.CompressorStart,
                     static_cast<uint8_t>(Supply[s] * (PotentialOf(f.Compressor) * path - path + 1)));
  }
  // 22017, 22027, 22018, 22028, 22019, 22029.
  for (int32_t fan = 0; fan < 3; ++fan)
    for (int32_t s = 0; s < 2; ++s) {
      const int32_t(&row)[2] = FanSupplies[s].Fans[fan];
      SetElementClosed(row[1], static_cast<uint8_t>(Supply[s] * PotentialOf(row[0])));
    }
}

// A braking-current relay: closed while its motor's current exceeds its section's threshold with
// its bogie's motors switched to braking.
struct TBrakeCurrentRelay {
  int32_t Relay, Wheelset, Section, Bogie;
};
constexpr TBrakeCurrentRelay BrakeCurrentRelays[] = {
    {65111, 1, 1, 1}, {66111, 2, 1, 1}, {66121, 3, 1, 2}, {65121, 4, 1, 2},
    {65122, 5, 2, 3}, {66122, 6, 2, 3}, {66112, 7, 2, 4}, {65112, 8, 2, 4},
};

struct TCoilLatch {
  int32_t Coil, Latch;
};
constexpr TCoilLatch CoilLatches[] = {
    {86011, 8601112}, {86111, 8611112}, {86012, 8601212}, {86112, 8611212},
};

void SetSlowTapContacts() {
  struct TTapContacts {
    int32_t From26, Below2, OffZero;
  };
  constexpr TTapContacts sections[] = {{}, {1511111, 1511115, 1511112}, {1511211, 1511215, 1511212}};
  for (int32_t s = 1; s <= 2; ++s) {
    const float p = Gear.Sections[s].TapPosition;
    SetClosed(sections[s].From26, p >= 26.0f);
    SetClosed(sections[s].Below2, p < 2.0f);
    SetClosed(sections[s].OffZero, p > 0.0f);
  }
}

// A motor-group handle's contact opens while the user forces its indicator open.
struct THandleContact {
  int32_t Contact, Indicator;
};
constexpr THandleContact HandleContacts[] = {
    {7131133, 71011},  {7131137, 71071}, {7132133, 171071}, {7132137, 171011},
    {7132237, 171012}, {7132233, 171072}, {7131237, 71072},  {7131233, 71012},
};
constexpr uint8_t IndicatorForcedOpen = 2;

bool ForcedOpen(int32_t Element) {
  for (const TIndicator& i : Cab.Indicators)
    if (i.ElementId == Element) return i.UserState == IndicatorForcedOpen;
  return false;
}

// A charger starts burning when it is fed while its protection is not.
struct TChargerFire {
  int32_t Machine, Charger, Protection;
};
constexpr TChargerFire ChargerFires[] = {{1, 8211, 821}, {2, 8061, 806}};

// Heating of the traction motors (machines 3..10) by their wheelset's current.
struct THeatRow {
  int32_t Machine, Wheelset;
  double Divisor;
};
constexpr THeatRow MotorHeating[] = {
    {3, 1, 1260}, {4, 2, 1240}, {5, 3, 1220}, {6, 4, 1200},
    {7, 5, 1260}, {8, 6, 1240}, {9, 7, 1220}, {10, 8, 1200},
};

}  // namespace

void Chs8StepPerSecond() {
  SetElementClosed(757, PotentialOf(756));
  if (CarriesLoad(81201)) {
    TAirVolume& reservoir = VolumeById(9161);
    reservoir.Pressure = static_cast<float>(reservoir.Pressure + 0.5);
    SetSound(1, 24, 0.15);
  } else {
    SetSound(0, 24, 0.0);
  }
  SetSound(PotentialOf(151), 25, -1.0);
  SetSound(1, 28, (MotorCurrent(1) + MotorCurrent(4)) / 15000);
  StepBreakerTrip(BreakerTrip);
  // The chamber's contact opens for a second now and then above 60 km/h (a draw only then).
  SetClosed(5261, !(Train.SpeedKmh > 60 && Random(1500) == 13));
  for (const TComplement& c : Complements)
    for (int32_t id : c.Contacts) SetElementClosed(id, static_cast<uint8_t>(1 - ClosedOf(c.Switch)));
  SetClosed(1511123, Gear.Sections[1].TapPosition == 0.0f);
  SetClosed(1511223, Gear.Sections[2].TapPosition == 0.0f);
  SetSpeedRelays();
  SetClosed(740212, !(Train.SpeedKmh > 10));
  SetGroupContacts();
  SetElementClosed(37134, ClosedOf(37112));
  SetElementClosed(37234, ClosedOf(37212));
  SetElementClosed(819412, static_cast<uint8_t>(1 - InstructorEventState(EventEptDown)));
  CabIndications.VoltmeterOn = PotentialOf(896);
  SetClosed(285, !(Fed(26001) && Fed(26101)));
  SetClosed(284, !(Fed(26002) && Fed(26102)));
  const int32_t supply[2] = {FanSupply(FanSupplies[0]), FanSupply(FanSupplies[1])};
  SetFanSupplyContacts(supply);
  SetVentilationSound();
  SetFanContacts(supply);
  for (const TBrakeCurrentRelay& r : BrakeCurrentRelays)
    SetClosed(r.Relay, MotorCurrent(r.Wheelset) > Chs8BrakeCurrentThreshold[static_cast<size_t>(r.Section)] &&
                           MotorsOff(r.Bogie) == 1);
  for (const TCoilLatch& l : CoilLatches)
    if (CarriesLoad(l.Coil)) SetClosed(l.Latch, true);
  SetSlowTapContacts();
  CircuitState.LoadSumDivisor = static_cast<uint8_t>(PotentialOf(80101) + PotentialOf(80102));
  for (const THandleContact& h : HandleContacts) SetClosed(h.Contact, !ForcedOpen(h.Indicator));
  for (const TChargerFire& f : ChargerFires)
    if (Fed(f.Charger) && !Fed(f.Protection) && Cab.Machines.Contains(f.Machine))
      Cab.Machines[f.Machine].FireState = 1;
  for (const THeatRow& h : MotorHeating)
    if (Cab.Machines.Contains(h.Machine))
      Cab.Machines[h.Machine].HeatRate = static_cast<float>(2 * MotorCurrent(h.Wheelset) / h.Divisor);
  SetClosed(27112, CircuitState.LoadSum > 80.0f);
  double motorVoltage = 0.0;
  for (int32_t b = 1; b <= 4; ++b) motorVoltage += Gear.Bogies[b].MotorVoltage;
  CircuitState.VoltageFactor = static_cast<float>(1 - motorVoltage / 35000);
}
