// The VL82's apparatus step (stage B, first in every solve) and per-tick step (stage C), on the
// simulation thread. The apparatus step does what the netlist cannot: the air the whistle and the
// typhon take from the main reservoir, the latching and multi-position apparatus kept here and
// their contacts, the driver's controller contacts, each section's starting-rheostat resistance,
// field-weakening step and motor connection for the traction rule, the cab light, the supply's
// voltage factor under load, and the console's frames. It reads the states of the last solve and
// writes only contacts no coil or control drives. Nothing here allocates.
#include <cstdint>
#include <iterator>
#include <span>

#include "core/air.h"
#include "core/air_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/element_state.h"
#include "locos/common/loco_sounds.h"
#include "locos/vl82/vl82_console.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_state.h"

namespace {

bool Dead(int32_t Id) { return ElementById(Id).ReturnState == rsNone; }

// Section 2's twin of a section-1 contact whose id differs by Offset per section.
int32_t InSection(int32_t Id, int32_t Section, int32_t Offset) { return Id + (Section - 1) * Offset; }

// --- Horns ------------------------------------------------------------------------------------

// The whistle and the typhon: while its valve coil carries current a horn vents the main reservoir
// through an orifice of d x d = 4.
constexpr THornsRow Horns = {8, 2.0, CarriesLoad, 24401, 21, 24301, 22};

// --- Latches and selectors --------------------------------------------------------------------

// A latch set while its setting coil carries current and released while its hold coil is dead;
// the release comes second, so a latch set without its hold is 0 at the end of the step.
struct TLatchRow {
  int32_t Set, Hold;
};
constexpr TLatchRow LatchRows[4] = {{8111, 8101}, {8112, 8102}, {4201, 4101}, {4202, 4102}};

// The supply selector of a section: 1 on the DC coil, 2 on the AC coil, back to 0 on the neutral
// coil, the last that carries current winning.
struct TSelectorRow {
  int32_t Dc, Ac, Neutral;
};
constexpr TSelectorRow SelectorRows[2] = {{7101, 7201, 7001}, {7102, 7202, 7002}};

// A contact that shows a latch (or its opposite), or a selector at 0.
enum TFollows : uint8_t { fLatch, fNotLatch, fSelectorAtZero };
struct TFollowerRow {
  int32_t Contact;
  TFollows Follows;
  uint8_t Of;  // the latch or selector, from 0
};
constexpr TFollowerRow FollowerRows[] = {
    {41, fLatch, 2},           {42, fLatch, 3},         {4112, fNotLatch, 2},      {4178, fNotLatch, 2},
    {4212, fNotLatch, 3},      {4278, fNotLatch, 3},    {4156, fLatch, 2},         {4256, fLatch, 3},
    {81156, fNotLatch, 0},     {81256, fNotLatch, 1},   {811, fLatch, 0},          {812, fLatch, 1},
    {70134, fSelectorAtZero, 0}, {70234, fSelectorAtZero, 1},
};

void StepLatchesAndSelectors() {
  for (size_t k = 0; k < std::size(LatchRows); ++k) {
    if (CarriesLoad(LatchRows[k].Set)) Vl82.Latches[k] = 1;
    if (Dead(LatchRows[k].Hold)) Vl82.Latches[k] = 0;
  }
  for (size_t k = 0; k < std::size(SelectorRows); ++k) {
    if (CarriesLoad(SelectorRows[k].Dc)) Vl82.SelectorStates[k] = 1;
    if (CarriesLoad(SelectorRows[k].Ac)) Vl82.SelectorStates[k] = 2;
    if (CarriesLoad(SelectorRows[k].Neutral)) Vl82.SelectorStates[k] = 0;
  }
  for (const TFollowerRow& r : FollowerRows) {
    const uint8_t latch = Vl82.Latches[r.Of];
    switch (r.Follows) {
      case fLatch: SetClosed(r.Contact, latch == 1); break;
      case fNotLatch: SetClosed(r.Contact, latch != 1); break;
      case fSelectorAtZero: SetClosed(r.Contact, Vl82.SelectorStates[r.Of] == 0); break;
    }
  }
}

// --- The driver's controller ------------------------------------------------------------------

// A controller contact is closed while the position lies in one of its two ranges (an empty second
// range is {1, 0}); 127 stands for "and above", and the position is a signed byte.
struct TRange {
  int8_t Lo, Hi;
};
struct TControllerContact {
  int32_t Contact;
  TRange A, B;
};
constexpr TRange None{1, 0};
constexpr int8_t Top = 127;
constexpr TControllerContact ControllerContacts[] = {
    {1201119, {-128, -2}, {0, Top}},  // every position but -1
    {1221121, {0, 0}, None},          {1241123, {1, Top}, None},      {68167, {1, Top}, None},
    {66165, {1, 1}, None},            {70169, {1, 25}, None},         {72171, {26, Top}, None},
    {74173, {27, Top}, None},         {64163, {1, 2}, None},          {76175, {4, 16}, {28, 35}},
    {78177, {5, 17}, {27, 35}},       {80179, {6, 25}, {29, 38}},     {82181, {7, 25}, {29, 38}},
    {84183, {8, 25}, {30, 38}},       {86185, {9, 25}, {30, 38}},     {88187, {10, 25}, {31, 38}},
    {90189, {11, 25}, {31, 38}},      {92191, {12, 25}, {32, 38}},    {94193, {13, 25}, {32, 38}},
    {96195, {14, 18}, {33, 35}},      {98197, {15, 19}, {33, 35}},    {100199, {16, 20}, {34, 36}},
    {1021101, {17, 21}, {34, 36}},    {1041103, {18, 22}, {35, 37}},  {1061105, {19, 23}, {35, 37}},
    {1081107, {20, 24}, {36, 38}},    {1101109, {21, 24}, {36, 38}},  {1121111, {22, 25}, {37, 38}},
    {1141113, {23, 25}, {37, 38}},    {1161115, {24, 25}, {38, Top}}, {1181117, {25, 25}, {38, 38}},
};

bool InRange(TRange R, int32_t P) { return R.Lo <= P && P <= R.Hi; }

void SetControllerContacts(int32_t Position) {
  for (const TControllerContact& c : ControllerContacts)
    SetClosed(c.Contact, InRange(c.A, Position) || InRange(c.B, Position));
}

// --- Starting rheostat ------------------------------------------------------------------------

// One half of a rheostat half: the value of the first closed contact of its rows, else its full
// value. Ids are section 1's; section 2's are 100 higher.
struct TStep {
  int32_t Contact;
  double Value;
};
constexpr TStep FirstA[] = {{127134, 0.8}, {125134, 1.6}, {123134, 2.4}, {121134, 3.2}};
constexpr TStep FirstB[] = {{1219134, 0.1}, {1217134, 0.3}, {1215134, 0.7}, {1213134, 1.4}, {1211134, 2.2}};
constexpr TStep SecondA[] = {{128134, 0.8}, {126134, 1.6}, {124134, 2.4}, {122134, 3.2}};
constexpr TStep SecondB[] = {{1220134, 0.1}, {1218134, 0.3}, {1216134, 0.7}, {1214134, 1.4}, {1212134, 2.2}};
constexpr double FullA = 4.0, FullB = 3.0;
constexpr int32_t SectionStep = 100;

double FirstClosed(std::span<const TStep> Steps, double Otherwise, int32_t Section) {
  for (const TStep& s : Steps)
    if (IsClosed(InSection(s.Contact, Section, SectionStep))) return s.Value;
  return Otherwise;
}

// A half of the rheostat: shorted whole by one contact, or down to its b part by the bypass of a.
struct TRheostatHalf {
  std::span<const TStep> A, B;
  int32_t Short, Bypass;
};
const TRheostatHalf RheostatHalves[2] = {{FirstA, FirstB, 1221134, 129134}, {SecondA, SecondB, 1222134, 1210134}};

double HalfResistance(const TRheostatHalf& H, int32_t Section) {
  if (IsClosed(InSection(H.Short, Section, SectionStep))) return 0.0;
  const double b = FirstClosed(H.B, FullB, Section);
  if (IsClosed(InSection(H.Bypass, Section, SectionStep))) return b;
  return FirstClosed(H.A, FullA, Section) + b;
}

// The rheostat's resistance for the traction rule, by the connection the section had when the
// step began: in series as it stands, in parallel a quarter; unset leaves it alone.
void StepRheostat(int32_t Section) {
  TSection& s = Gear.Sections[Section];
  const double r = HalfResistance(RheostatHalves[0], Section) + HalfResistance(RheostatHalves[1], Section);
  if (s.ConnectionMode == 1) s.TapPosition = static_cast<float>(r);
  if (s.ConnectionMode == 2) s.TapPosition = static_cast<float>(r / 4);
}

// --- Field weakening --------------------------------------------------------------------------

// One group of field contactors: its full-field contactor gives 2 at once; else its first stage
// gives 1 to 4 by the further stages closed. Ids are section 1's, section 2's 100 higher.
struct TFieldGroup {
  int32_t Full, First, Stage4, Stage3, Stage2;
};
constexpr TFieldGroup FieldGroups[2] = {{73134, 65134, 71112, 69134, 67134}, {74134, 66134, 72112, 70156, 68112}};

int32_t FieldValue(const TFieldGroup& G, int32_t Section) {
  const auto closed = [Section](int32_t Id) { return IsClosed(InSection(Id, Section, SectionStep)); };
  if (closed(G.Full)) return 2;
  if (!closed(G.First)) return 0;
  if (closed(G.Stage4)) return 4;
  if (closed(G.Stage3)) return 3;
  if (closed(G.Stage2)) return 2;
  return 1;
}

void StepFieldStep(int32_t Section) {
  Gear.Sections[Section].FieldStep =
      static_cast<float>((FieldValue(FieldGroups[0], Section) + FieldValue(FieldGroups[1], Section)) / 2.0);
}

// --- Motor connection -------------------------------------------------------------------------

// Group switch 1741: position 1 (series) from its coil 1741901, 2 (parallel) from 1741701, 2
// winning; its contacts of position 1 are 1741911..1741917, of position 2 1741711..1741715.
// Section 2's ids are 1 higher for the coils, 10 higher for the contacts.
constexpr int32_t SeriesContacts[] = {1741911, 1741912, 1741913, 1741914, 1741915, 1741916, 1741917};
constexpr int32_t ParallelContacts[] = {1741711, 1741712, 1741713, 1741714, 1741715};

void StepConnection(int32_t Section) {
  TSection& s = Gear.Sections[Section];
  if (CarriesLoad(InSection(1741901, Section, 1))) s.ConnectionMode = 1;
  if (CarriesLoad(InSection(1741701, Section, 1))) s.ConnectionMode = 2;
  if (s.ConnectionMode != 1 && s.ConnectionMode != 2) return;
  const bool series = s.ConnectionMode == 1;
  for (int32_t id : SeriesContacts) SetClosed(InSection(id, Section, 10), series);
  for (int32_t id : ParallelContacts) SetClosed(InSection(id, Section, 10), !series);
}

// --- Once-latched relays ----------------------------------------------------------------------

// Relays that latch the first time their coil carries current and are never released; their
// contacts are closed from then on (nothing here opens them).
constexpr int32_t Once217101[] = {2171111, 2171112, 2171113, 2171115, 2171117, 2171119, 2171156, 2171178, 2171191};
constexpr int32_t Once217102[] = {2171211, 2171213, 2171215, 2171217, 2171256, 2171278, 2171291};
constexpr int32_t Once171401[] = {1714112, 1714134, 1714156};
constexpr int32_t Once171402[] = {1714212, 1714234, 1714256};
struct TOnceRow {
  int32_t Coil;
  std::span<const int32_t> Contacts;
};
const TOnceRow OnceRows[4] = {
    {217101, Once217101}, {217102, Once217102}, {171401, Once171401}, {171402, Once171402}};

void StepOnceLatches() {
  for (size_t k = 0; k < std::size(OnceRows); ++k) {
    if (CarriesLoad(OnceRows[k].Coil)) Vl82.OnceLatches[k] = 1;
    if (Vl82.OnceLatches[k] == 1) SetGroup(OnceRows[k].Contacts, true);
  }
}

// --- Reverser contact groups ------------------------------------------------------------------

// Four groups: state 1 from the first coil, 2 from the second (the second winning); the first
// contact set is closed and the second open at 1, the other way round at 2, and 0 leaves both.
constexpr int32_t Group1Closed[] = {1751156, 1751178, 1751191};
constexpr int32_t Group1Open[] = {1751111, 1751113};
constexpr int32_t Group2Closed[] = {1752191, 1752113, 1752111};
constexpr int32_t Group2Open[] = {1752156, 1752178};
constexpr int32_t Group3Closed[] = {1751256, 1751278, 1751291};
constexpr int32_t Group3Open[] = {1751211, 1751213};
constexpr int32_t Group4Closed[] = {1752291, 1752213, 1752211};
constexpr int32_t Group4Open[] = {1752256, 1752278};
struct TReverserGroup {
  int32_t Coil1, Coil2;
  std::span<const int32_t> ClosedAt1, OpenAt1;
};
const TReverserGroup ReverserGroups[4] = {
    {1751101, 1751201, Group1Closed, Group1Open},
    {1752101, 1752201, Group2Closed, Group2Open},
    {1751102, 1751202, Group3Closed, Group3Open},
    {1752102, 1752202, Group4Closed, Group4Open},
};

void StepReverserGroups() {
  for (size_t k = 0; k < std::size(ReverserGroups); ++k) {
    const TReverserGroup& g = ReverserGroups[k];
    uint8_t& state = Vl82.ReverserGroups[k];
    if (CarriesLoad(g.Coil1)) state = 1;
    if (CarriesLoad(g.Coil2)) state = 2;
    if (state != 1 && state != 2) continue;
    SetGroup(g.ClosedAt1, state == 1);
    SetGroup(g.OpenAt1, state == 2);
  }
}

// --- Supply under load ------------------------------------------------------------------------

// The contact-wire voltage left under the eight motors' load. Past 40,000 A it would turn
// negative and the line voltage with it: it stops at 0 (a NaN current also gives 0).
void StepVoltageFactor() {
  double sum = 0.0;
  for (int32_t w = 1; w <= 8; ++w) sum += Gear.Wheelsets[w].MotorCurrent;
  const double factor = 1.0 - sum / 40000.0;
  CircuitState.VoltageFactor = factor > 0.0 ? static_cast<float>(factor) : 0.0f;
}

}  // namespace

void Vl82StepApparatus() {
  StepHorns(Horns);
  StepLatchesAndSelectors();
  // Written by the controls on the engine thread: one reading serves every contact.
  const int32_t controller = Vl82ControllerPosition();
  SetControllerContacts(controller);
  Vl82ConsoleSend();
  for (int32_t s = 1; s <= 2; ++s) StepRheostat(s);
  for (int32_t s = 1; s <= 2; ++s) StepFieldStep(s);
  for (int32_t s = 1; s <= 2; ++s) StepConnection(s);
  StepOnceLatches();
  StepReverserGroups();
  CabIndications.CabLightOn = ElementById(150401).Potential;
  StepVoltageFactor();
  Vl82ConsoleReceive();
}

void Vl82StepPerTick() {}
