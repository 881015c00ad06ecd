// The ChS8's apparatus step (stage B, first in every solve) and per-tick step (stage C), both on the
// simulation thread: each section's pneumatic tap-changer drive, and the contacts no coil or control
// of the netlist drives (the tap changer's end and cam contacts, the main switches' auxiliary
// contacts, reversers, line-voltage relays, EPT contacts, latches and reset buttons, motor groups);
// the air the horns take from and the compressors give to the main reservoir; the electric brake's
// excitation, the field step, the head light, the cab light and lamp, the meters and the sounds;
// and the mishap of a button pressed under load. Nothing here allocates.
#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/pascal.h"
#include "base/run_state.h"
#include "core/air.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_state.h"
#include "locos/common/element_state.h"
#include "locos/common/headlight.h"
#include "locos/common/tap_drive.h"

namespace {


// --- The two tap-changer drives -------------------------------------------------------------

struct TDriveIds {
  int32_t Cock, ValveA, ValveB;
};
constexpr TDriveIds Drives[] = {{}, {10041, 15801, 15901}, {10042, 15802, 15902}};
constexpr int32_t DriveHissSlot = 26;

void StepDrive(int32_t Section) {
  const TDriveIds& d = Drives[Section];
  StepTapDrive(VolumeById(d.ValveA).Pressure, VolumeById(d.ValveB).Pressure, Chs8DrivePhase[Section],
               Gear.Sections[Section].TapPosition);
}

void StepDrives() {
  for (int32_t s = 1; s <= 2; ++s) {
    if (CockById(Drives[s].Cock).Position != 1) continue;
    StepDrive(s);
    // Only section 1's drive is heard.
    if (s == 1) TapDriveHiss(Chs8DrivePhase[1], Chs8LastDrivePhase, DriveHissSlot);
  }
}

// --- Contacts -------------------------------------------------------------------------------

// The tap changer's end contacts of one section: below the top, off zero, at zero. Section 2 has
// 1511256 in the place of section 1's 1511119.
struct TEndContacts {
  int32_t BelowTop;
  int32_t OffZero[2];
  int32_t AtZero[3];
};
constexpr TEndContacts EndContacts[] = {
    {},
    {1511121, {1511178, 1511191}, {1511113, 1511117, 1511119}},
    {1511221, {1511278, 1511291}, {1511213, 1511217, 1511256}},
};

void SetEndContacts() {
  for (int32_t s = 1; s <= 2; ++s) {
    const TEndContacts& e = EndContacts[s];
    const float p = Gear.Sections[s].TapPosition;
    SetClosed(e.BelowTop, p < TapDriveHighest);
    for (int32_t id : e.OffZero) SetClosed(id, p > 0.0f);
    for (int32_t id : e.AtZero) SetClosed(id, p == 0.0f);
  }
}

// A main switch's auxiliary contacts, and the contact that follows it one step late (from the
// state its auxiliary contact had before this step).
struct TMainSwitch {
  int32_t Switch, Delayed, DelayedFrom;
  int32_t OpenWithSwitch[3];
  int32_t ClosedWithSwitch[2];
};
constexpr TMainSwitch MainSwitches[] = {
    {60001, 60021, 600134, {600112, 600134, 600156}, {600178, 6001910}},
    {60002, 60022, 600234, {600212, 600234, 600256}, {600278, 6002910}},
};

void SetMainSwitchContacts() {
  for (const TMainSwitch& m : MainSwitches) {
    SetClosed(m.Delayed, ClosedOf(m.DelayedFrom) == 0);
    const uint8_t main = ClosedOf(m.Switch);
    if (main != 0 && main != 1) continue;
    for (int32_t id : m.OpenWithSwitch) SetClosed(id, main == 0);
    for (int32_t id : m.ClosedWithSwitch) SetClosed(id, main == 1);
  }
}

// A bogie's reverser: the first contact closed and the second open at Direction 1, the other way
// round at -1; any other value leaves both.
struct TReverserContacts {
  int32_t ClosedForward, ClosedReverse;
};
constexpr TReverserContacts Reversers[] = {
    {}, {313112, 313134}, {313234, 313212}, {1313212, 1313234}, {1313134, 1313112},
};

void SetReverserContacts() {
  for (int32_t b = 1; b <= 4; ++b) {
    const int8_t direction = Gear.Bogies[b].Direction;
    if (direction != 1 && direction != -1) continue;
    SetClosed(Reversers[b].ClosedForward, direction == 1);
    SetClosed(Reversers[b].ClosedReverse, direction == -1);
  }
}

// A bogie's motor-group contacts: closed while its motors are in traction, and while they are
// switched to braking.
struct TMotorGroupContacts {
  int32_t Traction[2], Braking[2];
};
constexpr TMotorGroupContacts MotorGroups[] = {
    {},
    {{71011, 71071}, {71021, 71081}},
    {{171071, 171011}, {171081, 171021}},
    {{171072, 171012}, {171082, 171022}},
    {{71012, 71072}, {71022, 71082}},
};

void SetMotorGroupContacts() {
  for (int32_t b = 1; b <= 4; ++b) {
    const uint8_t off = Gear.Bogies[b].MotorsOff;
    for (int32_t id : MotorGroups[b].Traction) SetElementClosed(id, static_cast<uint8_t>(1 - off));
    for (int32_t id : MotorGroups[b].Braking) SetElementClosed(id, off);
  }
}

// The reset buttons open the latches of block 850; the latch of relay 2692 closes on its coil's
// load current and opens by its button.
struct TResetButton {
  int32_t Control;
  int32_t Latches[2];
};
constexpr TResetButton ResetButtons[] = {{8601, {8601112, 8611112}}, {8602, {8601212, 8611212}}};
struct TLatch {
  int32_t Coil, Latch, Button;
};
constexpr TLatch Latches[] = {{26921, 2692112, 2691}, {26922, 2692212, 2692}};

void StepLatches() {
  for (const TResetButton& r : ResetButtons) {
    if (ControlPosition(r.Control) != 1) continue;
    for (int32_t id : r.Latches) SetClosed(id, false);
  }
  for (const TLatch& l : Latches) {
    if (ElementById(l.Coil).ReturnState == rsLoad) SetClosed(l.Latch, true);
    if (ControlPosition(l.Button) == 1) SetClosed(l.Latch, false);
  }
}

// Switching under load: while a section's button is held with its power circuit live, every
// breaker may lose its latch (one draw of two each) and then every element may open, contact wire
// and return node included (one draw of ten each).
struct TMishap {
  int32_t Button, Live;
};
constexpr TMishap Mishaps[] = {{26901, 2181}, {26902, 2182}};

void StepMishaps() {
  for (const TMishap& m : Mishaps) {
    if (ControlPosition(m.Button) != 1 || !Fed(m.Live)) continue;
    const int32_t breakers = Cab.Breakers.Count();
    for (int32_t b = 1; b <= breakers; ++b)
      if (Random(2) == 1) Cab.Breakers[b].Latched = 0;
    const int32_t elements = Circuit.Elements.Count();
    for (int32_t e = 1; e <= elements; ++e)
      if (Random(10) == 1) Circuit.Elements[e].Closed = 0;
  }
}

// --- Air, lights and sounds -----------------------------------------------------------------

// A horn sounds while its valve volume holds more than 0.5 and vents the main reservoir through
// orifice 1 meanwhile.
struct THorn {
  int32_t Valve;
  TShared<uint8_t>& On;
  int32_t Slot;
};

void StepHorns() {
  TAirVolume& reservoir = VolumeById(902);
  const THorn horns[] = {{54101, Train.WhistleOn, 29}, {54301, Train.TyphonOn, 30}};
  for (const THorn& h : horns) {
    const float pressure = VolumeById(h.Valve).Pressure;
    const bool on = pressure > 0.5f;
    if (on) VentVolume(reservoir, 1.0);
    h.On = on ? 1 : 0;
    SetSound(h.On, h.Slot, pressure / 10.0);
  }
}

void StepCompressors() {
  TAirVolume& reservoir = VolumeById(902);
  const bool first = Fed(22501), second = Fed(22502);
  if (first) reservoir.Pressure = static_cast<float>(reservoir.Pressure + 0.00286);
  if (second) reservoir.Pressure = static_cast<float>(reservoir.Pressure + 0.00286);
  double gain = 0.0;
  if (first) gain = second ? 0.4 : 0.3;
  else if (second) gain = 0.1;
  SetSound(first || second ? 1 : 0, 27, gain);
}

void SetMainSwitchSounds() {
  const uint8_t main1 = ClosedOf(60001), main2 = ClosedOf(60002);
  SetSound(main1, 20, 0.15);
  SetSound(1 - main1, 21, 0.4);
  SetSound(main2, 22, 0.07);
  SetSound(1 - main2, 23, 0.2);
}

// The electric brake's excitation of each bogie: its two power switches closed, times the
// pressure of its section's excitation valve, a quarter of it.
struct TExcitation {
  int32_t SwitchA, Valve, SwitchB;
};
constexpr TExcitation Excitations[] = {
    {}, {28011, 35801, 29011}, {29021, 35801, 28021}, {28022, 35802, 29022}, {29012, 35802, 28012},
};

void SetBrakeExcitation() {
  for (int32_t b = 1; b <= 4; ++b) {
    const TExcitation& e = Excitations[b];
    Gear.Bogies[b].BrakeExcitation =
        static_cast<float>(ClosedOf(e.SwitchA) * VolumeById(e.Valve).Pressure * ClosedOf(e.SwitchB) / 4.0);
  }
}

void SetFieldStep() {
  const int32_t controller = ControlPosition(340211);
  const float step = Fed(401) && controller >= 5 ? static_cast<float>(controller - 4) : 0.0f;
  Gear.Sections[1].FieldStep = step;
  Gear.Sections[2].FieldStep = step;
}

// Full through 62501, dimmed through 6011 (the dimmed feed wins).
void SetHeadlight() { CabIndications.HeadlightTarget = HeadlightLevel(Fed(62501) || Fed(6011), Fed(6011)); }

// --- The drives' cam contacts by phase ------------------------------------------------------

constexpr int32_t CamPhases[8] = {10, 15, 20, 25, 30, 35, 40, 45};
struct TCamRow {
  int32_t Section1, Section2;
  uint8_t Closed[8];  // in the order of CamPhases
};
constexpr TCamRow Cams[] = {
    {157112, 157212, {1, 1, 1, 1, 0, 0, 0, 0}},     {157134, 157234, {0, 0, 1, 1, 1, 1, 0, 0}},
    {157156, 157256, {1, 0, 0, 0, 0, 1, 1, 1}},     {157178, 157278, {0, 0, 0, 1, 1, 1, 0, 0}},
    {1571910, 1572910, {0, 0, 0, 1, 1, 1, 1, 1}},   {157111, 157211, {1, 1, 1, 0, 1, 1, 1, 0}},
    {157113, 157213, {1, 0, 1, 1, 1, 0, 1, 1}},     {157115, 157215, {1, 0, 0, 0, 0, 0, 0, 0}},
    {157117, 157217, {0, 0, 1, 0, 0, 0, 1, 0}},     {157119, 157219, {1, 0, 1, 0, 1, 0, 1, 0}},
    {157121, 157221, {1, 0, 0, 0, 0, 0, 0, 0}},     {157123, 157223, {0, 0, 0, 0, 1, 0, 0, 0}},
    {157125, 157225, {1, 0, 0, 0, 0, 0, 0, 0}},     {157127, 157227, {0, 0, 0, 0, 1, 0, 0, 0}},
};

void SetCams(int32_t Section) {
  const int32_t phase = Chs8DrivePhase[Section];
  for (size_t k = 0; k < std::size(CamPhases); ++k) {
    if (CamPhases[k] != phase) continue;
    for (const TCamRow& row : Cams) SetClosed(Section == 1 ? row.Section1 : row.Section2, row.Closed[k] == 1);
    return;
  }
}

}  // namespace

void Chs8StepApparatus() {
  StepDrives();
  SetEndContacts();
  SetMainSwitchContacts();
  SetMainSwitchSounds();
  SetReverserContacts();
  SetClosed(85111, Gear.Sections[1].LineVoltage > 19.0);
  SetClosed(85112, Gear.Sections[2].LineVoltage > 19.0);
  SetClosed(22011, Fed(22081) && Fed(1951));
  SetClosed(22012, Fed(22082) && Fed(1952));
  StepHorns();
  StepCompressors();
  const int32_t ept = CabIndications.EptCommand * PotentialOf(8963);
  SetClosed(332112, ept > 0);
  SetClosed(332134, ept > 0);
  SetClosed(2049, ept == 2);
  StepLatches();
  StepMishaps();
  SetFieldStep();
  SetMotorGroupContacts();
  SetBrakeExcitation();
  SetHeadlight();
  CabIndications.CabLightOn = PotentialOf(6131);
  Chs8LineVoltmeter = static_cast<float>(PotentialOf(8800) * Gear.Sections[1].LineVoltage);
}

void Chs8StepPerTick() {
  if (Stages.CircuitsReady.load(std::memory_order_acquire) != 0)
    Cab.CabLampLevels[0] = PotentialOf(6041) * Gear.Sections[1].BatteryVoltage;
  SetCams(1);
  SetCams(2);
  const double target = CircuitState.LoadSum;
  TShared<double>& shown = Chs8LoadSumShown;
  if (shown != target) shown = shown + (target - shown) * 3.0 / Run.TicksPerSecond;
}
