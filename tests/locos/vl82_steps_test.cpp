// The VL82's apparatus step on the loaded model: the horns and their air, the latches, selectors,
// once-latched relays and reverser groups with their contacts, the controller's contacts (through
// the wires they feed, on the real netlist and solver), the starting rheostat, the field step, the
// motor connection, the voltage factor and the cab light. Element states are set by hand where the
// step reads those of the last solve.
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "tests/locos/vl82_step_fixture.h"

namespace vl82_test {
namespace {

using sound_recorder::LastGain;

class Vl82Apparatus : public Vl82StepTest {
 protected:
  static void Step() { Vl82StepApparatus(); }
  static void SetAll(std::span<const int32_t> Ids, uint8_t Closed) {
    for (int32_t id : Ids) SetClosed(id, Closed);
  }
  static TShared<float>& Tap(int32_t Section) { return Gear.Sections[Section].TapPosition; }
};

// --- Horns ------------------------------------------------------------------------------------

TEST_F(Vl82Apparatus, HornsSoundAtAGainByPressureAndVentTheMainReservoir) {
  // Gain 1 above 5.0, else p / 5. Each sounding horn vents the 1800-litre reservoir through
  // d x d = 4: p -= sqrt(p x 6e-6) x 80 / 1800. From 3.0: 2.99981141 after one, 2.99962282 after
  // both; from 6.0 one horn: 5.99973345. Empty, a horn still sounds and the pressure stays 0.
  struct {
    float P;
    uint8_t Whistle, Typhon;  // return states of 24401 and 24301
    int WhistleOn, TyphonOn;
    const char* Gain;
    double After;
  } cases[] = {
      {3.0f, rsLoad, rsLoad, 1, 1, "0.6", 2.99962282},
      {3.0f, rsLoad, rsNone, 1, 0, "0.6", 2.99981141},
      {6.0f, rsNone, rsLoad, 0, 1, "1", 5.99973345},
      {5.0f, rsNone, rsNone, 0, 0, "1", 5.0},
      {0.0f, rsLoad, rsLoad, 1, 1, "0", 0.0},
      {3.0f, rsReturn, rsReturn, 0, 0, "0.6", 3.0},  // the return side is not current
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.P);
    VolumeById(8).Pressure = c.P;
    Return(24401, c.Whistle);
    Return(24301, c.Typhon);
    Step();
    const std::vector<std::string> log = TakeSoundLog();
    EXPECT_EQ(Train.WhistleOn, c.WhistleOn);
    EXPECT_EQ(Train.TyphonOn, c.TyphonOn);
    EXPECT_EQ(Sounds.SoundState[21], c.WhistleOn);
    EXPECT_EQ(Sounds.SoundState[22], c.TyphonOn);
    EXPECT_EQ(LastGain(log, 21), c.Gain);
    EXPECT_EQ(LastGain(log, 22), c.Gain);
    EXPECT_NEAR(VolumeById(8).Pressure, c.After, 5e-7);
    EXPECT_GE(VolumeById(8).Pressure, 0.0f);
  }
}

// --- Latches, selectors -----------------------------------------------------------------------

struct TLatchCase {
  int32_t Set, Hold;
  std::vector<int32_t> ClosedWhenSet, OpenWhenSet;
  uint8_t& (*State)();
};

TEST_F(Vl82Apparatus, LatchesSetBeforeTheyAreReleasedByADeadHoldCoil) {
  const TLatchCase latches[] = {
      {8111, 8101, {811}, {81156}, []() -> uint8_t& { return Vl82.Latches[0]; }},
      {8112, 8102, {812}, {81256}, []() -> uint8_t& { return Vl82.Latches[1]; }},
      {4201, 4101, {41, 4156}, {4112, 4178}, []() -> uint8_t& { return Vl82.Latches[2]; }},
      {4202, 4102, {42, 4256}, {4212, 4278}, []() -> uint8_t& { return Vl82.Latches[3]; }},
  };
  // Set coil and hold coil states, the latch before, and after.
  struct {
    uint8_t Set, Hold, Before, After;
  } cases[] = {
      {rsLoad, rsLoad, 0, 1},    // picked up and held
      {rsLoad, rsNone, 0, 0},    // picked up, released in the same step: the release comes second
      {rsNone, rsLoad, 1, 1},    // held without its setting coil
      {rsNone, rsReturn, 1, 1},  // a hold coil on the return side is not dead
      {rsNone, rsNone, 1, 0},    // dropped
      {rsReturn, rsLoad, 0, 0},  // only load current sets it
  };
  for (const TLatchCase& l : latches) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(l.Set) + " set " + std::to_string(c.Set) + " hold " + std::to_string(c.Hold));
      l.State() = c.Before;
      Return(l.Set, c.Set);
      Return(l.Hold, c.Hold);
      Step();
      EXPECT_EQ(l.State(), c.After);
      for (int32_t id : l.ClosedWhenSet) EXPECT_EQ(Closed(id), c.After) << id;
      for (int32_t id : l.OpenWhenSet) EXPECT_EQ(Closed(id), 1 - c.After) << id;
    }
    Return(l.Set, rsNone);
    Return(l.Hold, rsNone);
  }
}

TEST_F(Vl82Apparatus, SelectorsTakeTheLastCoilThatCarriesCurrent) {
  struct {
    int32_t Dc, Ac, Neutral, Contact;
    size_t Index;
  } selectors[] = {{7101, 7201, 7001, 70134, 0}, {7102, 7202, 7002, 70234, 1}};
  // Coils carrying current (DC, AC, neutral), the state before, and after.
  struct {
    uint8_t Dc, Ac, Neutral, Before, After;
  } cases[] = {
      {0, 0, 0, 2, 2}, {1, 0, 0, 0, 1}, {0, 1, 0, 1, 2}, {1, 1, 0, 0, 2},
      {1, 1, 1, 2, 0}, {0, 0, 1, 1, 0}, {1, 0, 1, 2, 0},
  };
  for (const auto& s : selectors) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(s.Contact) + " " + std::to_string(c.Dc) + std::to_string(c.Ac) + std::to_string(c.Neutral));
      Vl82.SelectorStates[s.Index] = c.Before;
      Return(s.Dc, c.Dc);
      Return(s.Ac, c.Ac);
      Return(s.Neutral, c.Neutral);
      Step();
      EXPECT_EQ(Vl82.SelectorStates[s.Index], c.After);
      EXPECT_EQ(Closed(s.Contact), c.After == 0 ? 1 : 0);
    }
    Return(s.Dc, rsNone);
    Return(s.Ac, rsNone);
    Return(s.Neutral, rsNone);
  }
}

TEST_F(Vl82Apparatus, OnceLatchedRelaysCloseTheirContactsForTheRestOfTheRun) {
  const struct {
    int32_t Coil;
    std::vector<int32_t> Contacts;
  } relays[] = {
      {217101, {2171111, 2171112, 2171113, 2171115, 2171117, 2171119, 2171156, 2171178, 2171191}},
      {217102, {2171211, 2171213, 2171215, 2171217, 2171256, 2171278, 2171291}},
      {171401, {1714112, 1714134, 1714156}},
      {171402, {1714212, 1714234, 1714256}},
  };
  for (size_t k = 0; k < std::size(relays); ++k) {
    SCOPED_TRACE(relays[k].Coil);
    SetAll(relays[k].Contacts, 0);
    Return(relays[k].Coil, rsReturn);  // not load current: nothing latches
    Step();
    EXPECT_EQ(Vl82.OnceLatches[k], 0);
    for (int32_t id : relays[k].Contacts) EXPECT_EQ(Closed(id), 0) << id;
    Return(relays[k].Coil, rsLoad);
    Step();
    EXPECT_EQ(Vl82.OnceLatches[k], 1);
    for (int32_t id : relays[k].Contacts) EXPECT_EQ(Closed(id), 1) << id;
    // The coil drops and something opens the contacts: the next step closes them again.
    Return(relays[k].Coil, rsNone);
    SetAll(relays[k].Contacts, 0);
    Step();
    EXPECT_EQ(Vl82.OnceLatches[k], 1);
    for (int32_t id : relays[k].Contacts) EXPECT_EQ(Closed(id), 1) << id;
  }
  // The others' contacts were left alone by the steps before they latched.
  EXPECT_EQ(Vl82.OnceLatches, (std::array<uint8_t, 4>{1, 1, 1, 1}));
}

TEST_F(Vl82Apparatus, ReverserGroupsSetTheirContactsByTheirLastCoil) {
  const struct {
    int32_t Coil1, Coil2;
    std::vector<int32_t> ClosedAt1, ClosedAt2;
  } groups[] = {
      {1751101, 1751201, {1751156, 1751178, 1751191}, {1751111, 1751113}},
      {1752101, 1752201, {1752191, 1752113, 1752111}, {1752156, 1752178}},
      {1751102, 1751202, {1751256, 1751278, 1751291}, {1751211, 1751213}},
      {1752102, 1752202, {1752291, 1752213, 1752211}, {1752256, 1752278}},
  };
  // Coils carrying current, the state after (0: nothing written; contacts kept at 2).
  struct {
    uint8_t Coil1, Coil2, After;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 2}};
  for (size_t k = 0; k < std::size(groups); ++k) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(groups[k].Coil1) + " " + std::to_string(c.Coil1) + std::to_string(c.Coil2));
      Vl82.ReverserGroups = {};
      SetAll(groups[k].ClosedAt1, 2);
      SetAll(groups[k].ClosedAt2, 2);
      Return(groups[k].Coil1, c.Coil1);
      Return(groups[k].Coil2, c.Coil2);
      Step();
      EXPECT_EQ(Vl82.ReverserGroups[k], c.After);
      const int at1 = c.After == 0 ? 2 : c.After == 1 ? 1 : 0;
      const int at2 = c.After == 0 ? 2 : c.After == 2 ? 1 : 0;
      for (int32_t id : groups[k].ClosedAt1) EXPECT_EQ(Closed(id), at1) << id;
      for (int32_t id : groups[k].ClosedAt2) EXPECT_EQ(Closed(id), at2) << id;
    }
    // The state holds after the coils drop.
    Return(groups[k].Coil1, rsNone);
    Return(groups[k].Coil2, rsNone);
    Step();
    EXPECT_EQ(Vl82.ReverserGroups[k], 2);
  }
}

// --- The controller, through the real solver --------------------------------------------------

// The wire each controller contact feeds.
struct TControllerWire {
  int32_t Contact, Wire;
};
constexpr TControllerWire ControllerWires[] = {
    {1201119, 15921}, {1221121, 15931}, {1241123, 3163},  {68167, 15601},   {66165, 3120},
    {64163, 1511},    {70169, 3121},    {72171, 3122},    {74173, 3123},    {76175, 3139},
    {78177, 3140},    {80179, 3141},    {82181, 3142},    {84183, 3143},    {86185, 3144},
    {88187, 3145},    {90189, 3146},    {92191, 3147},    {94193, 3148},    {96195, 3149},
    {98197, 3150},    {100199, 3151},   {1021101, 3152},  {1041103, 3153},  {1061105, 3154},
    {1081107, 3155},  {1101109, 3156},  {1121111, 3157},  {1141113, 3158},  {1161115, 3159},
    {1181117, 3160},
};

class Vl82Controller : public Vl82Apparatus {
 protected:
  // Both batteries charged and switched in, every breaker on, control 340 at 0 (the closing
  // circuit's feed) and 2238 at 1 (the traction circuit's feed).
  static void ReadyToSolve() {
    for (TSection& s : Gear.Sections) s.BatteryCharge = s.BatteryCapacity;
    for (int32_t id : {15011, 15012}) SwitchById(id).Position = 1;
    SwitchById(340).Position = 0;
    SwitchById(2238).Position = 1;
    for (TBreaker& b : Cab.Breakers) {
      b.On = 1;
      b.Latched = 1;
      SetElementClosed(b.ElementId, 1);
    }
    StepCircuits();  // the batteries take their voltage at the first solve and feed from the next
  }
};

TEST_F(Vl82Controller, PositionsCloseTheirContactsAndFeedTheirWires) {
  // The wires live at each position (255 is -1).
  struct {
    uint8_t Position;
    std::set<int32_t> Live;
  } cases[] = {
      {255, {}},
      {0, {15921, 15931}},
      {1, {15921, 3163, 15601, 3120, 1511, 3121}},
      {2, {15921, 3163, 15601, 1511, 3121}},
      {25, {15921, 3163, 15601, 3121, 3141, 3142, 3143, 3144, 3145, 3146, 3147, 3148, 3157, 3158, 3159, 3160}},
      {26, {15921, 3163, 15601, 3122}},
      {27, {15921, 3163, 15601, 3122, 3123, 3140}},
      {38, {15921, 3163, 15601, 3122, 3123, 3141, 3142, 3143, 3144, 3145, 3146, 3147, 3148, 3155, 3156, 3157,
            3158, 3159, 3160}},
  };
  ReadyToSolve();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Position));
    // Each position from a clean solve with the group switch in series: left at its registered
    // contacts, it would join the group wires 3121 and 3123 through 1741911 and 1741713.
    for (TCircuitElement& e : Circuit.Elements) {
      e.Potential = 0;
      e.ReturnState = rsNone;
    }
    for (TSection& s : Gear.Sections) s.ConnectionMode = 1;
    Vl82.ControllerPos = c.Position;
    Step();
    StepCircuits();
    for (int32_t bus : {150101, 1521, 15501, 150131}) ASSERT_EQ(ElementById(bus).Potential, 1) << bus;
    for (const TControllerWire& w : ControllerWires) {
      const bool live = c.Live.count(w.Wire) == 1;
      EXPECT_EQ(Closed(w.Contact), live ? 1 : 0) << w.Contact;
      EXPECT_EQ(ElementById(w.Wire).Potential, live ? 1 : 0) << w.Wire;
    }
  }
}

// --- Rheostat, field, connection --------------------------------------------------------------

TEST_F(Vl82Apparatus, RheostatTakesTheFirstClosedRowOfEachHalfByTheConnection) {
  // Section 1's contacts; section 2's are 100 higher. The value by the connection the section
  // had when the step began: 1 as it stands, 2 a quarter, 0 left at the load's 20.
  struct {
    const char* Name;
    uint8_t Mode;
    std::vector<int32_t> Closed;
    float Tap;
  } cases[] = {
      {"no connection", 0, {}, 20.0f},
      {"no connection, contacts closed", 0, {127134, 1219134}, 20.0f},
      {"series, all open", 1, {}, 14.0f},
      {"parallel, all open", 2, {}, 3.5f},
      // a: 127134 before 125134; b: 1213134 before 1211134; second half full
      {"first matches", 1, {125134, 127134, 1211134, 1213134}, static_cast<float>(0.8 + 1.4 + 4.0 + 3.0)},
      {"last rows", 1, {121134, 1211134, 122134, 1212134}, static_cast<float>(3.2 + 2.2 + 3.2 + 2.2)},
      // first half shorted; second bypassed down to b' = 1.4
      {"short and bypass", 1, {1221134, 127134, 1210134, 128134, 1214134}, 1.4f},
      // first half bypassed to its full b; second 0.8 + 0.1
      {"bypass alone", 1, {129134, 128134, 1220134}, static_cast<float>(3.0 + 0.8 + 0.1)},
      {"both shorted", 2, {1221134, 1222134, 127134}, 0.0f},
      {"parallel rows", 2, {123134, 1215134, 124134, 1216134}, static_cast<float>((2.4 + 0.7 + 2.4 + 0.7) / 4)},
  };
  std::vector<int32_t> all = {1221134, 1222134, 129134, 1210134};
  for (int32_t id : {127134, 125134, 123134, 121134, 128134, 126134, 124134, 122134}) all.push_back(id);
  for (int32_t id = 1211134; id <= 1220134; id += 1000) all.push_back(id);
  for (int32_t section = 1; section <= 2; ++section) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " section " + std::to_string(section));
      const int32_t other = 3 - section;
      for (int32_t id : all) {
        SetClosed(id + (section - 1) * 100, 0);
        SetClosed(id + (other - 1) * 100, 1);  // the other section's contacts change nothing here
      }
      for (int32_t id : c.Closed) SetClosed(id + (section - 1) * 100, 1);
      Gear.Sections[section].ConnectionMode = c.Mode;
      Gear.Sections[other].ConnectionMode = 0;
      Tap(section) = 20.0f;
      Tap(other) = 20.0f;
      Step();
      EXPECT_FLOAT_EQ(Tap(section), c.Tap);
      EXPECT_EQ(Tap(other), 20.0f);
    }
  }
}

TEST_F(Vl82Apparatus, RheostatUsesTheConnectionOfTheStepBefore) {
  // Series, then the parallel coil picks up: this step still counts in series, the next in
  // parallel; both coils at once give parallel.
  Gear.Sections[1].ConnectionMode = 1;
  Return(1741701);
  Step();
  EXPECT_EQ(Tap(1), 14.0f);
  EXPECT_EQ(Gear.Sections[1].ConnectionMode, 2);
  Step();
  EXPECT_EQ(Tap(1), 3.5f);
  Return(1741701, rsNone);
  Return(1741901);
  Step();
  EXPECT_EQ(Tap(1), 3.5f);
  EXPECT_EQ(Gear.Sections[1].ConnectionMode, 1);
  Step();
  EXPECT_EQ(Tap(1), 14.0f);
}

TEST_F(Vl82Apparatus, FieldStepIsTheMeanOfTheTwoGroups) {
  // Section 1's contacts; section 2's are 100 higher.
  struct {
    std::vector<int32_t> Closed;
    float Step;
  } cases[] = {
      {{}, 0.0f},
      {{71112, 69134, 67134, 72112, 70156, 68112}, 0.0f},  // no first stage: 0
      {{65134}, 0.5f},
      {{65134, 67134}, 1.0f},
      {{65134, 69134, 67134}, 1.5f},
      {{65134, 71112, 69134}, 2.0f},
      {{73134, 65134, 71112}, 1.0f},  // full field: 2 whatever the stages
      {{74134, 73134}, 2.0f},
      {{66134, 72112, 65134, 69134}, 3.5f},
      {{66134, 70156}, 1.5f},
      {{66134, 68112}, 1.0f},
      {{66134}, 0.5f},
  };
  const int32_t all[] = {73134, 65134, 71112, 69134, 67134, 74134, 66134, 72112, 70156, 68112};
  for (int32_t section = 1; section <= 2; ++section) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      SCOPED_TRACE(std::to_string(section) + " case " + std::to_string(k));
      for (int32_t id : all) SetClosed(id + (section - 1) * 100, 0);
      for (int32_t id : cases[k].Closed) SetClosed(id + (section - 1) * 100, 1);
      Gear.Sections[3 - section].FieldStep = 9.0f;
      Step();
      EXPECT_EQ(Gear.Sections[section].FieldStep, cases[k].Step);
      for (int32_t id : all) SetClosed(id + (section - 1) * 100, 0);
    }
  }
}

TEST_F(Vl82Apparatus, GroupSwitchSetsTheConnectionAndItsContacts) {
  struct {
    int32_t Series, Parallel;
    int32_t FirstSeries, FirstParallel;  // contacts 1..7 and 1..5 from these
  } sections[] = {{1741901, 1741701, 1741911, 1741711}, {1741902, 1741702, 1741921, 1741721}};
  // Coils carrying current, mode before, mode after; contacts left at 2 while the mode is 0.
  struct {
    uint8_t Series, Parallel, Before, After;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {1, 1, 0, 2}, {0, 0, 2, 2}, {0, 0, 1, 1}, {1, 0, 2, 1}};
  for (int32_t s = 1; s <= 2; ++s) {
    const auto& sec = sections[s - 1];
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(s) + " " + std::to_string(c.Series) + std::to_string(c.Parallel) + " from " +
                   std::to_string(c.Before));
      for (int32_t k = 0; k < 7; ++k) SetClosed(sec.FirstSeries + k, 2);
      for (int32_t k = 0; k < 5; ++k) SetClosed(sec.FirstParallel + k, 2);
      Gear.Sections[s].ConnectionMode = c.Before;
      Return(sec.Series, c.Series);
      Return(sec.Parallel, c.Parallel);
      Step();
      EXPECT_EQ(Gear.Sections[s].ConnectionMode, c.After);
      const int series = c.After == 0 ? 2 : c.After == 1 ? 1 : 0;
      const int parallel = c.After == 0 ? 2 : c.After == 2 ? 1 : 0;
      for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(Closed(sec.FirstSeries + k), series) << sec.FirstSeries + k;
      for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(Closed(sec.FirstParallel + k), parallel) << sec.FirstParallel + k;
    }
    Return(sec.Series, rsNone);
    Return(sec.Parallel, rsNone);
  }
}

// --- Supply and cab light ---------------------------------------------------------------------

TEST_F(Vl82Apparatus, VoltageFactorFallsWithTheMotorCurrentsAndStopsAtZero) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct {
    const char* Name;
    std::vector<float> Currents;  // wheelsets 1..8
    float Factor;
  } cases[] = {
      {"standing", {0, 0, 0, 0, 0, 0, 0, 0}, 1.0f},
      {"one motor", {4000, 0, 0, 0, 0, 0, 0, 0}, 0.9f},
      {"all at 2500", {2500, 2500, 2500, 2500, 2500, 2500, 2500, 2500}, 0.5f},
      {"all at 5000", {5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000}, 0.0f},
      {"past the full load", {10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000}, 0.0f},
      {"huge", {3e38f, 3e38f, 3e38f, 3e38f, 0, 0, 0, 0}, 0.0f},
      {"not a number", {NaN, 0, 0, 0, 0, 0, 0, 0}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int32_t w = 1; w <= 8; ++w) Gear.Wheelsets[w].MotorCurrent = c.Currents[static_cast<size_t>(w - 1)];
    Step();
    EXPECT_FLOAT_EQ(CircuitState.VoltageFactor, c.Factor);
  }
}

TEST_F(Vl82Apparatus, CabLightFollowsItsFeed) {
  for (uint8_t p : {1, 0, 1}) {
    ElementById(150401).Potential = p;
    Step();
    EXPECT_EQ(CabIndications.CabLightOn, p);
  }
}

}  // namespace
}  // namespace vl82_test
