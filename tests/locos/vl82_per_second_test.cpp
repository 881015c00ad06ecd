// The VL82's per-second step on the loaded model: the relays, voltmeters and compressor air by the
// contact-wire voltage, the pressure-switch partners, the selectors, the brake relays, the bogie
// directions and reverser contacts, the sounds, the headlight, the EPT relay, bogie 1's motor
// voltage and the random breaker trip. Element states are set by hand; random draws are fixed by a
// seed found to give them.
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "tests/locos/step_draws.h"
#include "tests/locos/vl82_step_fixture.h"

namespace vl82_test {
namespace {

using step_draws::DrawSizes;
using step_draws::SeedFor;
using sound_recorder::LastGain;

// The fixture these tests share. SetUp does the base set-up first, then grows the instructor
// events to at least 70 records and fixes the seed; a test sets element states, calls Step once
// per row and checks the model. Nothing is reset between the rows of one test, so a loop has to
// rewrite whatever an earlier row or step could have left behind.
class Vl82PerSecond : public Vl82StepTest {
 protected:
  void SetUp() override {
    Vl82StepTest::SetUp();
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    // The third field turns the condition round: the draw out of 1000 must give anything but 13,
    // the value that starts a trip.
    SeedFor({{1000, 13, true}});  // no random trip unless a test wants one
  }
  static void Step() { Vl82StepPerSecond(); }
};

// The rows step over the thresholds. At 0 V the DC relays are closed but no air is pumped; at
// exactly 10 both comparisons fail, so both relay groups are open and both voltmeters read 0.
TEST_F(Vl82PerSecond, ContactVoltageSwitchesRelaysVoltmetersAndCompressorAir) {
  // The AC relays 51521, 51522 and 321, 322 above 10 kV, the DC relays 31431, 31432 below it,
  // none at exactly 10; each voltmeter reads U x VoltageFactor on its own system while its
  // element is live; the two live compressors add 2/45 to the main reservoir above 1 kV.
  struct {
    double U;
    float Factor;
    int Ac, Dc;
    float AcVolts, DcVolts;
    bool Air;
  } cases[] = {
      {0.0, 1.0f, 0, 1, 0.0f, 0.0f, false},
      {3.0, 1.0f, 0, 1, 0.0f, 3.0f, true},
      {3.0, 0.5f, 0, 1, 0.0f, 1.5f, true},
      {10.0, 1.0f, 0, 0, 0.0f, 0.0f, true},
      {29.0, 1.0f, 1, 0, 29.0f, 0.0f, true},
      {29.0, 0.5f, 1, 0, 14.5f, 0.0f, true},
  };
  // These four stay live through the whole table, so only the voltage and the factor decide the
  // readings.
  Feed(3131);
  Feed(18331);
  Feed(1412101);
  Feed(1412102);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.U) + " factor " + std::to_string(c.Factor));
    World.ContactVoltage = c.U;
    CircuitState.VoltageFactor = c.Factor;
    // Put back before the step because the compressors add to what is there; otherwise the gains
    // would pile up from row to row.
    VolumeById(8).Pressure = 5.0f;
    Step();
    for (int32_t id : {51521, 51522, 321, 322}) EXPECT_EQ(Closed(id), c.Ac) << id;
    for (int32_t id : {31431, 31432}) EXPECT_EQ(Closed(id), c.Dc) << id;
    EXPECT_FLOAT_EQ(Vl82.AcVoltmeter, c.AcVolts);
    EXPECT_FLOAT_EQ(Vl82.DcVoltmeter, c.DcVolts);
    // The sum is made in double and rounded once to float: 5.0 + 0.0222 + 0.0222 gives about
    // 5.0444.
    EXPECT_FLOAT_EQ(VolumeById(8).Pressure, c.Air ? static_cast<float>(5.0f + 1.0 / 45 + 1.0 / 45) : 5.0f);
  }
  // The voltmeters' elements dead: both read 0; one compressor live: 1/45.
  Feed(3131, 0);
  Feed(18331, 0);
  Feed(1412102, 0);
  // One voltage from each system, so either voltmeter would show something if it ignored its dead
  // element. VoltageFactor is still 0.5 from the last row, so the zeros do not come from the
  // factor.
  for (double u : {3.0, 29.0}) {
    World.ContactVoltage = u;
    VolumeById(8).Pressure = 5.0f;
    Step();
    EXPECT_EQ(Vl82.AcVoltmeter, 0.0f);
    EXPECT_EQ(Vl82.DcVoltmeter, 0.0f);
    EXPECT_FLOAT_EQ(VolumeById(8).Pressure, static_cast<float>(5.0f + 1.0 / 45));
  }
}

// Switches 51 and 52 each drive four contacts: two take the opposite state and two the same. With
// 51 closed and 52 open, 5112 and 5134 open, 5156 and 5178 close, while 5212 and 5234 close and
// 5256 and 5278 open. The four combinations show that neither switch moves the other's contacts.
TEST_F(Vl82PerSecond, PressureSwitchPartners) {
  struct {
    uint8_t S51, S52;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.S51) + std::to_string(c.S52));
    SetClosed(51, c.S51);
    SetClosed(52, c.S52);
    Step();
    for (int32_t id : {5112, 5134}) EXPECT_EQ(Closed(id), 1 - c.S51) << id;
    for (int32_t id : {5156, 5178}) EXPECT_EQ(Closed(id), c.S51) << id;
    for (int32_t id : {5212, 5234}) EXPECT_EQ(Closed(id), 1 - c.S52) << id;
    for (int32_t id : {5256, 5278}) EXPECT_EQ(Closed(id), c.S52) << id;
  }
}

// The state starts from 0, a DC relay carrying current makes it 1, and an AC relay then makes it
// 2, so AC wins when both carry. A relay in rsReturn does not count as carrying: that row drops
// from 1 to 0.
TEST_F(Vl82PerSecond, SelectorsFromTheVoltageRelaysStartingAtZero) {
  struct {
    int32_t Dc, Ac;
    size_t Index;
  } selectors[] = {{18331, 18311, 0}, {18332, 18312, 1}};
  // Relays carrying current (DC, AC), the state before, and after.
  struct {
    uint8_t Dc, Ac, Before, After;
  } cases[] = {{0, 0, 2, 0}, {1, 0, 0, 1}, {0, 1, 1, 2}, {1, 1, 0, 2}, {rsReturn, 0, 1, 0}};
  for (const auto& s : selectors) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(s.Dc) + " " + std::to_string(c.Dc) + std::to_string(c.Ac));
      Vl82.SelectorStates[s.Index] = c.Before;
      // 7 is a marker outside the expected states 0, 1 and 2. Finding 0 afterwards proves that the
      // step rewrites this selector too, rather than leaving it alone.
      Vl82.SelectorStates[1 - s.Index] = 7;
      Return(s.Dc, c.Dc);
      Return(s.Ac, c.Ac);
      Step();
      EXPECT_EQ(Vl82.SelectorStates[s.Index], c.After);
      EXPECT_EQ(Vl82.SelectorStates[1 - s.Index], 0);  // the other's relays are dead
    }
    // Both relays are released before the next selector's turn, since its rows expect this
    // selector to fall to 0.
    Return(s.Dc, rsNone);
    Return(s.Ac, rsNone);
  }
}

TEST_F(Vl82PerSecond, BrakeValveAndPressureRelays) {
  for (int32_t handle = 0; handle <= 6; ++handle) {
    CabControls.Valve395Handle = handle;
    Step();
    // Handle positions 0 to 5 keep the contact closed; only 6 opens it.
    EXPECT_EQ(Closed(39512), handle < 6 ? 1 : 0) << handle;
  }
  // 258112: auxiliary reservoir - 0.05 above the brake pipe; 258134: cylinder below 0.6.
  struct {
    // The rows sit close to the limits. With 5.0 in the reservoir, 4.95 is above a pipe at 4.9 but
    // not above 4.96, so 258112 closes and then opens. A cylinder at 0.59 closes 258134, and 0.6
    // already opens it.
    float Aux, Pipe, Cylinder;
    int C258112, C258134;
  } cases[] = {
      {5.0f, 4.9f, 0.0f, 1, 1},  {5.0f, 4.96f, 0.59f, 0, 1}, {5.0f, 5.2f, 0.6f, 0, 0},
      {3.5f, 3.4f, 3.8f, 1, 0},  {0.0f, 0.0f, 0.61f, 0, 0},
  };
  TAirDistributor& d = Gear.Sections[1].AirDistributor;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Aux) + " " + std::to_string(c.Pipe) + " " + std::to_string(c.Cylinder));
    d.AuxReservoir.Pressure = c.Aux;
    d.BrakePipe.Pressure = c.Pipe;
    d.BrakeCylinder.Pressure = c.Cylinder;
    Step();
    EXPECT_EQ(Closed(258112), c.C258112);
    EXPECT_EQ(Closed(258134), c.C258134);
  }
}

// The reverser contacts by bogie and set. Bogies 1 and 4 have four contacts in each set, bogies 2
// and 3 have two. Order within an array does not matter, because a whole array is expected in one
// state.
constexpr int32_t Bogie1At631[] = {631111, 631112, 631134, 631156};
constexpr int32_t Bogie1At632[] = {632111, 632112, 632134, 632156};
constexpr int32_t Bogie2At631[] = {631178, 631191};
constexpr int32_t Bogie2At632[] = {632178, 632191};
constexpr int32_t Bogie3At631[] = {631278, 631291};
constexpr int32_t Bogie3At632[] = {632278, 632291};
constexpr int32_t Bogie4At631[] = {631211, 631212, 631234, 631256};
constexpr int32_t Bogie4At632[] = {632211, 632212, 632234, 632256};

// Coils 63101 and 63201 act on bogies 1 and 2, coils 63202 and 63102 on bogies 3 and 4. Within a
// pair the one listed second is applied later and wins: 63101 with 63201 gives -1, and 63202 with
// 63102 also gives -1.
TEST_F(Vl82PerSecond, ReverserCoilsSetTheDirectionsInTheirOrder) {
  // Coils carrying current (63101, 63201, 63202, 63102) and the directions of bogies 1..4 after,
  // from 0 (no coil leaves a direction).
  struct {
    uint8_t C63101, C63201, C63202, C63102;
    int8_t Directions[4];
  } cases[] = {
      {0, 0, 0, 0, {0, 0, 0, 0}},     {1, 0, 0, 0, {1, 1, 0, 0}},     {0, 1, 0, 0, {-1, -1, 0, 0}},
      {1, 1, 0, 0, {-1, -1, 0, 0}},   {0, 0, 1, 0, {0, 0, 1, 1}},     {0, 0, 0, 1, {0, 0, -1, -1}},
      {0, 0, 1, 1, {0, 0, -1, -1}},   {1, 0, 0, 1, {1, 1, -1, -1}},   {1, 1, 1, 1, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.C63101) + std::to_string(c.C63201) + std::to_string(c.C63202) +
                 std::to_string(c.C63102));
    // Cleared for each row because a step without a live coil keeps the old direction, which could
    // pass for a new one.
    for (TBogie& b : Gear.Bogies) b.Direction = 0;
    Return(63101, c.C63101);
    Return(63201, c.C63201);
    Return(63202, c.C63202);
    Return(63102, c.C63102);
    Step();
    for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(Gear.Bogies[b].Direction, c.Directions[b - 1]) << b;
  }
}

TEST_F(Vl82PerSecond, ReverserContactsOfBothSectionsFollowTheDirections) {
  const struct {
    std::span<const int32_t> At631, At632;
  } bogies[] = {
      {Bogie1At631, Bogie1At632}, {Bogie2At631, Bogie2At632},
      {Bogie3At631, Bogie3At632}, {Bogie4At631, Bogie4At632},
  };
  // A direction per bogie; the 631 set closed for direction 1 on section 1 and -1 on section 2,
  // the 632 set the other way; 0 leaves both (kept at 2).
  struct {
    // The last row gives bogies 1 and 2 opposite directions and stops bogie 3 while 4 runs, so
    // contacts that followed a neighbour or the section would show.
    int8_t Directions[4];
  } cases[] = {{{1, 1, -1, -1}}, {{-1, -1, 1, 1}}, {{0, 0, 0, 0}}, {{1, -1, 0, 1}}};
  for (const auto& c : cases) {
    for (int32_t b = 1; b <= 4; ++b) {
      // Set by hand with no reverser coil energised here, so the step keeps these directions and
      // the contacts have to follow them.
      Gear.Bogies[b].Direction = c.Directions[b - 1];
      for (int32_t id : bogies[b - 1].At631) SetClosed(id, 2);
      for (int32_t id : bogies[b - 1].At632) SetClosed(id, 2);
    }
    Step();
    for (int32_t b = 1; b <= 4; ++b) {
      SCOPED_TRACE("bogie " + std::to_string(b) + " direction " + std::to_string(c.Directions[b - 1]));
      const int8_t d = c.Directions[b - 1];
      // The direction that closes the 631 set: 1 for bogies 1 and 2, -1 for 3 and 4. Bogie 3 at -1
      // therefore expects 631 closed and 632 open; bogie 2 at -1 expects the reverse.
      const int8_t closing = b <= 2 ? 1 : -1;
      const int at631 = d == 0 ? 2 : d == closing ? 1 : 0;
      const int at632 = d == 0 ? 2 : d == closing ? 0 : 1;
      for (int32_t id : bogies[b - 1].At631) EXPECT_EQ(Closed(id), at631) << id;
      for (int32_t id : bogies[b - 1].At632) EXPECT_EQ(Closed(id), at632) << id;
    }
  }
}

// Compressor and fan sounds go by live elements, the auxiliary compressors by current carried,
// which is why the last row is silent. Compressor 1412101 gives 0.3 and 1412102 gives 0.1,
// together 0.4; an auxiliary compressor gives 0.2. The motor gain fits the mean of the first two
// wheelset currents over 1000: 300 and 500 give 0.4.
TEST_F(Vl82PerSecond, SoundGainsOfOneCall) {
  struct {
    const char* Name;
    std::vector<int32_t> Live, Carrying;
    float Motor1, Motor2;
    uint8_t Transformer;  // return state of 301
    int Compressor, Fans, Aux;
    const char *CompressorGain, *FanGain, *MotorGain, *AuxGain;
  } cases[] = {
      {"all quiet", {}, {}, 0, 0, rsNone, 0, 0, 0, "0", "0", "0", "0"},
      {"everything", {1412101, 1412102, 142101, 142201, 142202, 142102}, {1412201, 1412202}, 1000, 1000,
       rsLoad, 1, 1, 1, "0.4", "1", "1", "0.4"},
      {"the second of each", {1412102, 142102}, {1412202}, 300, 500, rsReturn, 1, 1, 1, "0.1", "0.1", "0.4",
       "0.2"},
      {"the first of each", {1412101, 142101, 142201}, {1412201}, 2000, 0, rsLoad, 1, 1, 1, "0.3", "0.7", "1",
       "0.2"},
      {"auxiliary compressors only live", {1412201, 1412202}, {}, 0, 0, rsNone, 0, 0, 0, "0", "0", "0", "0"},
  };
  const int32_t machines[] = {1412101, 1412102, 142101, 142201, 142202, 142102, 1412201, 1412202};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Feeds and return states outlast a row, so the machines are silenced before this row's own
    // are switched on.
    for (int32_t id : machines) {
      Feed(id, 0);
      Return(id, rsNone);
    }
    for (int32_t id : c.Live) Feed(id);
    for (int32_t id : c.Carrying) Return(id);
    Gear.Wheelsets[1].MotorCurrent = c.Motor1;
    Gear.Wheelsets[2].MotorCurrent = c.Motor2;
    // A large current, so that counting this wheelset would spoil the quiet row's motor gain of 0.
    Gear.Wheelsets[3].MotorCurrent = 5000;  // not heard
    Return(301, c.Transformer);
    VolumeById(3).Pressure = 1.0f;
    VolumeById(4).Pressure = 1.0f;
    Step();
    const std::vector<std::string> log = TakeSoundLog();
    EXPECT_EQ(Sounds.SoundState[18], c.Compressor);
    EXPECT_EQ(Sounds.SoundState[19], c.Fans);
    // The motor sound runs in every row, even at gain 0; only its gain changes.
    EXPECT_EQ(Sounds.SoundState[17], 1);
    EXPECT_EQ(Sounds.SoundState[20], c.Aux);
    EXPECT_EQ(Sounds.SoundState[23], c.Transformer);
    EXPECT_EQ(LastGain(log, 18), c.CompressorGain);
    EXPECT_EQ(LastGain(log, 19), c.FanGain);
    EXPECT_EQ(LastGain(log, 17), c.MotorGain);
    EXPECT_EQ(LastGain(log, 20), c.AuxGain);
    // An empty string means that the log holds no gain for this sound.
    EXPECT_EQ(LastGain(log, 23), "");  // the transformer's gain is kept
    // Each auxiliary compressor carrying current adds 0.1 to its control reservoir.
    const bool aux1 = ElementById(1412201).ReturnState == rsLoad, aux2 = ElementById(1412202).ReturnState == rsLoad;
    EXPECT_FLOAT_EQ(VolumeById(3).Pressure, aux1 ? 1.1f : 1.0f);
    EXPECT_FLOAT_EQ(VolumeById(4).Pressure, aux2 ? 1.1f : 1.0f);
  }
}

// Light needs 151871 in rsLoad; a dead 151861 then cuts it to a quarter. The battery rows fit the
// square of voltage over 56: 28 gives 0.25, and with the quarter 0.0625.
TEST_F(Vl82PerSecond, HeadlightBySectionOnesBattery) {
  struct {
    double Battery;
    uint8_t Dimmed;  // return state of 151871
    uint8_t Full;    // potential of 151861
    double Target;
  } cases[] = {
      {56.0, rsLoad, 1, 1.0}, {56.0, rsLoad, 0, 0.25}, {56.0, rsNone, 1, 0.0},
      {56.0, rsReturn, 1, 0.0}, {28.0, rsLoad, 1, 0.25}, {28.0, rsLoad, 0, 0.0625},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Battery) + " " + std::to_string(c.Dimmed) + std::to_string(c.Full));
    Gear.Sections[1].BatteryVoltage = c.Battery;
    // With section 2's battery at zero, the light can only come from section 1's.
    Gear.Sections[2].BatteryVoltage = 0.0;
    Return(151871, c.Dimmed);
    Feed(151861, c.Full);
    // A stale value no row expects, so a target of 0 must have been written by the step.
    CabIndications.HeadlightTarget = 9.0;
    Step();
    EXPECT_DOUBLE_EQ(CabIndications.HeadlightTarget, c.Target);
  }
}

TEST_F(Vl82PerSecond, EptDownEventOpensTheTrainWireRelay) {
  // Going 1, 0, 1 shows the relay following the event both ways instead of staying where it was
  // first put.
  for (int8_t state : {1, 0, 1}) {
    InstructorEventState(EventEptDown) = state;
    Step();
    EXPECT_EQ(Closed(819412), 1 - state);
  }
}

// The voltage is 400 per controller position, so 38 gives 15200. Position 255 counts as -1 in a
// signed byte and gives -400.
TEST_F(Vl82PerSecond, OnlyBogieOneGetsAMotorVoltageFromTheController) {
  struct {
    uint8_t Position;
    float Voltage;
  } cases[] = {{10, 4000.0f}, {255, -400.0f}, {0, 0.0f}, {38, 15200.0f}};
  for (const auto& c : cases) {
    Vl82.ControllerPos = c.Position;
    Step();
    EXPECT_EQ(Gear.Bogies[1].MotorVoltage, c.Voltage) << static_cast<int>(c.Position);
    for (int32_t b = 2; b <= 4; ++b) EXPECT_EQ(Gear.Bogies[b].MotorVoltage, 0.0f) << b;
  }
}

TEST_F(Vl82PerSecond, RandomTripCanSwitchOffTheLastBreaker) {
  // Stops the test if the count differs, since the second draw's range and the index 44 below
  // depend on it.
  ASSERT_EQ(Cab.Breakers.Count(), 44);
  for (TBreaker& b : Cab.Breakers) {
    // Every breaker starts on and latched, so a trip of the wrong one, or of more than one, would
    // be seen.
    b.On = 1;
    b.Latched = 1;
  }
  // 1 + Random(44): the highest pick, 43, trips the last breaker, 21272.
  SeedFor({{1000, 13}, {44, 43}});
  SetRandomLog(true);
  Step();
  // The sizes also fix the order: the draw out of 1000 decides whether to trip, and only then does
  // the draw out of 44 choose the breaker.
  EXPECT_EQ(DrawSizes(TakeRandomLog()), (std::vector<int32_t>{1000, 44}));
  for (int32_t i = 1; i <= 44; ++i) {
    const TBreaker& b = Cab.Breakers[i];
    EXPECT_EQ(b.On, i == 44 ? 0 : 1) << b.ElementId;
    // A trip clears On but leaves Latched as it was.
    EXPECT_EQ(b.Latched, 1) << b.ElementId;
  }
  EXPECT_EQ(Cab.Breakers[44].ElementId, 21272);

  // Draws other than 13 trip nothing and take no second draw.
  Cab.Breakers[44].On = 1;
  // Seeded again because the first step has used up the earlier draws.
  SeedFor({{1000, 13, true}});
  SetRandomLog(true);
  Step();
  EXPECT_EQ(DrawSizes(TakeRandomLog()), (std::vector<int32_t>{1000}));
  for (const TBreaker& b : Cab.Breakers) EXPECT_EQ(b.On, 1) << b.ElementId;
}

}  // namespace
}  // namespace vl82_test
