// The VL80t's apparatus step (stage B, first in every solve, simulation thread): what the circuit
// solver cannot model by contacts alone. It reads the element states the previous solve left and
// sets the contacts of the latching relays, of both tap changers and of the auxiliary machines,
// runs those machines up and down, works the starting interlocks, the headlight, the machine
// sounds and the whistle and typhon. The contacts it sets take effect in the solve that follows
// in the same stage. Nothing here allocates.
#include "locos/vl80t/vl80t_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "base/pascal.h"
#include "core/air.h"
#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/element_state.h"
#include "locos/common/headlight.h"
#include "locos/common/loco_sounds.h"
#include "locos/vl80t/vl80t_hooks.h"

TVl80tStepState Vl80tStepState;

void ResetVl80tStepState() { Vl80tStepState = TVl80tStepState{}; }

namespace {


// --- Latching relays -------------------------------------------------------------------------

struct TLatchingRelay {
  int32_t Relay, Release, Set;
  int32_t ClosedWhenSet[2];
  int32_t ClosedWhenReleased[3];
};
constexpr TLatchingRelay LatchingRelays[] = {
    {41, 4101, 4201, {44125, 44178}, {44112, 44134, 44169}},
    {42, 4102, 4202, {44225, 44278}, {44212, 44234, 44269}},
};

// The release coil drops the relay, then the set coil picks it up: the set coil wins.
void StepLatchingRelays() {
  for (const TLatchingRelay& r : LatchingRelays) {
    if (ReturnOf(r.Release) == rsNone) SetClosed(r.Relay, false);
    if (CarriesLoad(r.Set)) SetClosed(r.Relay, true);
    const bool set = ElementById(r.Relay).Closed == 1;
    SetGroup(r.ClosedWhenSet, set);
    SetGroup(r.ClosedWhenReleased, !set);
  }
}

// --- Tap changers ----------------------------------------------------------------------------

constexpr double TapStep = 0.2;
constexpr float TapLast = 38.0f;

// The drive of a section: both elements of a direction fed and the drive-current element loaded
// turn it one step that way.
struct TTapDrive {
  uint8_t Section;
  int32_t Up[2];
  int32_t Down[2];
  int32_t Current;
};
constexpr TTapDrive TapDrives[] = {
    {1, {2061910, 206178}, {206156, 2061111}, 191411},
    {2, {2062910, 206278}, {206256, 2062111}, 191412},
};

bool BothFed(const int32_t (&Ids)[2]) { return Fed(Ids[0]) && Fed(Ids[1]); }

// The position is kept as a single; each step is taken in double and stored rounded.
void MoveTap(uint8_t Section, double By) {
  TShared<float>& tap = Gear.Sections[Section].TapPosition;
  tap = static_cast<float>(static_cast<double>(tap) + By);
}

void ClampTap(uint8_t Section) {
  TShared<float>& tap = Gear.Sections[Section].TapPosition;
  if (tap < 0.0f) tap = 0.0f;
}
void ClampTapTop(uint8_t Section) {
  TShared<float>& tap = Gear.Sections[Section].TapPosition;
  if (tap > TapLast) tap = TapLast;
}

// What a contact group's closing depends on: the position P, its fraction F and its nearest whole
// position R.
struct TTapReading {
  double P, F;
  int32_t R;
};
TTapReading ReadTap(uint8_t Section) {
  const double p = Gear.Sections[Section].TapPosition;
  return {p, p - std::trunc(p), static_cast<int32_t>(Round(p))};
}

// The cam contact's positions.
constexpr int32_t CamPositions[] = {0, 2, 6, 10, 14, 18, 26, 30, 34, 38};

struct TTapGroup {
  bool (*ClosedWhen)(const TTapReading& T);
  int32_t Ids[2][4];  // section 1's contacts, then section 2's; 0 ends a shorter group
};
constexpr TTapGroup TapGroups[] = {
    {[](const TTapReading& T) { return T.F < 0.33 || T.F > 0.66; },
     {{4161112, 4162112, 4162134}, {4161212, 4162212, 4162234}}},
    {[](const TTapReading& T) { return 0.3 <= T.F && T.F <= 0.8; }, {{4178112, 4178134}, {4178212, 4178234}}},
    {[](const TTapReading& T) { return T.R == 0; },
     {{4170112, 4170134, 4170156, 4170178}, {4170212, 4170234, 4170256, 4170278}}},
    {[](const TTapReading& T) { return 0.0 < T.P && T.P < 38.0; }, {{4171321}, {4171322}}},
    {[](const TTapReading& T) { return 0.0 <= T.P && T.P < 5.0; }, {{417031}, {417032}}},
    {[](const TTapReading& T) { return 0.0 <= T.P && T.P < 38.0; }, {{4170321}, {4170322}}},
    {[](const TTapReading& T) { return 0.0 < T.P && T.P <= 38.0; }, {{4171331}, {4171332}}},
    {[](const TTapReading& T) { return T.R == 1 || (19.0 <= T.P && T.P <= 22.0); },
     {{4177112, 4177134}, {4177212, 4177234}}},
    // The cam and the three groups that follow R through the thirds.
    {[](const TTapReading& T) { return std::ranges::find(CamPositions, T.R) != std::end(CamPositions); },
     {{4170191}, {4170291}}},
    {[](const TTapReading& T) { return (T.R - 1) % 3 == 0; },
     {{4174112, 4172112, 4172134}, {4174212, 4172212, 4172234}}},
    {[](const TTapReading& T) { return T.R % 3 == 0; }, {{4171112, 4171134}, {4171212, 4171234}}},
    {[](const TTapReading& T) { return (T.R + 1) % 3 == 0; }, {{4173112, 4173134}, {4173212, 4173234}}},
};
constexpr size_t SectionByRowGroups = 8;  // the rows set for both sections in turn

void SetTapGroup(const TTapGroup& G, uint8_t Section, const TTapReading& T) {
  const bool closed = G.ClosedWhen(T);
  for (int32_t id : G.Ids[Section - 1])
    if (id != 0) SetClosed(id, closed);
}

}  // namespace

void Vl80tStepTapChangers() {
  for (const TTapDrive& d : TapDrives) {
    const bool current = CarriesLoad(d.Current);
    if (BothFed(d.Up) && current) MoveTap(d.Section, TapStep);
    if (BothFed(d.Down) && current) MoveTap(d.Section, -TapStep);
  }
  ClampTap(1);
  ClampTap(2);
  ClampTapTop(1);
  ClampTapTop(2);
  const TTapReading taps[] = {ReadTap(1), ReadTap(2)};
  const std::span<const TTapGroup> groups(TapGroups);
  for (const TTapGroup& g : groups.first(SectionByRowGroups)) {
    SetTapGroup(g, 1, taps[0]);
    SetTapGroup(g, 2, taps[1]);
  }
  for (uint8_t section : {uint8_t{1}, uint8_t{2}})
    for (const TTapGroup& g : groups.subspan(SectionByRowGroups)) SetTapGroup(g, section, taps[section - 1]);
}

namespace {

// --- Auxiliary machines ----------------------------------------------------------------------

// A machine runs while all three supply elements are fed; the first two of them with the
// section's 1831 (1832) also start its sound. Its contact follows the rounded speed.
struct TMachineRow {
  int32_t Index;
  int32_t Supply[3];
  int32_t Contact;
};
// In the order the step runs them.
constexpr TMachineRow AuxMachines[] = {
    {2, {182071, 181091, 1831}, 143101}, {3, {182072, 181092, 1832}, 143102},
    {4, {182081, 181101, 1831}, 143201}, {5, {182082, 181102, 1832}, 143202},
    {6, {182131, 181131, 1831}, 143301}, {7, {182132, 181132, 1832}, 143302},
    {8, {182141, 181141, 1831}, 143401}, {9, {182142, 181142, 1832}, 143402},
    {0, {182061, 181061, 1831}, 141201}, {1, {182062, 181062, 1832}, 141202},
};
constexpr int32_t MachineStartSlot = 21;
constexpr double MachineStep = 0.2;

float& SpeedOf(int32_t Index) { return Vl80tStepState.AuxMachineSpeed[static_cast<size_t>(Index)]; }

void StepMachine(const TMachineRow& M) {
  float& s = SpeedOf(M.Index);
  const double supply = PotentialOf(M.Supply[0]) * PotentialOf(M.Supply[1]) * PotentialOf(M.Supply[2]);
  if (s < supply) {
    s = static_cast<float>(s + MachineStep);
    if (s > supply) s = static_cast<float>(supply);
  } else if (s > supply) {
    s = static_cast<float>(s - MachineStep);
    if (s < supply) s = static_cast<float>(supply);
  }
  if (0.0f < s && s < 1.0f && Fed(M.Supply[0]) && Fed(M.Supply[2])) PlaySound(MachineStartSlot);
}

bool RoundedOn(float Speed) { return Round(Speed) >= 1; }

void SetMachineContacts() {
  for (const TMachineRow& m : std::span(AuxMachines).first(8)) SetClosed(m.Contact, RoundedOn(SpeedOf(m.Index)));
  SetElementClosed(141501, PotentialOf(1831));
  SetElementClosed(141502, PotentialOf(1832));
  for (const TMachineRow& m : std::span(AuxMachines).subspan(8)) SetClosed(m.Contact, RoundedOn(SpeedOf(m.Index)));
}

// A section's starting interlock opens while the machines running up together draw too much:
// the fractions of their speeds, each while its supply is fed, add up above 1.1.
struct TInterlock {
  int32_t Contact;
  int32_t Machines[5];
  int32_t Supplies[5];
};
constexpr TInterlock Interlocks[] = {
    {113112, {2, 4, 6, 8, 0}, {182071, 182081, 182131, 182141, 182061}},
    {113212, {3, 5, 7, 9, 1}, {182072, 182082, 182132, 182142, 182062}},
};
constexpr double InterlockLimit = 1.1;

void StepInterlocks() {
  for (const TInterlock& l : Interlocks) {
    double sum = 0.0;
    for (size_t k = 0; k < std::size(l.Machines); ++k) {
      const double s = SpeedOf(l.Machines[k]);
      sum += (s - std::trunc(s)) * PotentialOf(l.Supplies[k]);
    }
    SetClosed(l.Contact, sum <= InterlockLimit);
  }
}

// --- Headlight, sounds, whistle and typhon ---------------------------------------------------

// Dimmed while 30001 carries load current, full while 151521 is live as well.
void StepHeadlight() { CabIndications.HeadlightTarget = HeadlightLevel(CarriesLoad(30001), !Fed(151521)); }

constexpr int32_t CompressorSlot = 18, FanSlot = 19, WhistleSlot = 22, TyphonSlot = 23, PhaseSplitterSlot = 24;

void StepMachineSounds() {
  const auto& s = Vl80tStepState.AuxMachineSpeed;
  const float fans = static_cast<float>(0.18 * (double{s[2]} + s[4] + s[6] + s[8]) +
                                        0.07 * (double{s[3]} + s[5] + s[7] + s[9]));
  SetSound(fans > 0.0f ? 1 : 0, FanSlot, 0.6 * fans);

  const double splitters = 0.2 * ReturnOf(231801) + 0.1 * ReturnOf(231802);
  SetSound(splitters > 0.0 ? 1 : 0, PhaseSplitterSlot, splitters);

  const bool first = Fed(141201), second = Fed(141202);
  SetSound(first || second ? 1 : 0, CompressorSlot, (first ? 0.3 : 0.0) + (second ? 0.1 : 0.0));
}

constexpr int32_t MainReservoir = 8;
constexpr double HornOrifice = 2.0;  // d x d = 4

// A horn sounds while its valve carries load current.
constexpr THornsRow Horns = {MainReservoir, HornOrifice, CarriesLoad, 24301, WhistleSlot, 24401, TyphonSlot};

}  // namespace

void Vl80tStepApparatus() {
  StepLatchingRelays();
  Vl80tLineVoltmeter = static_cast<float>(ReturnOf(9701) * Gear.Sections[1].LineVoltage);
  Vl80tStepTapChangers();
  for (const TMachineRow& m : AuxMachines) StepMachine(m);
  SetMachineContacts();
  StepInterlocks();
  StepHeadlight();
  StepMachineSounds();
  StepHorns(Horns);
}
