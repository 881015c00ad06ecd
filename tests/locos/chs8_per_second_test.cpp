// The ChS8's per-second step on the loaded model with element states set by hand: speed relays,
// mirrored and slow contacts, fans and ventilation sound, braking-current relays, latches, the
// chargers' fire, the motors' heating rates, the random trip and chamber contact with their draws,
// and the values the core reads (voltmeter feed, load-sum divisor, voltage factor).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "devices/sound.h"
#include "tests/locos/chs8_fixture.h"
#include "tests/locos/step_draws.h"

namespace chs8_test {
namespace {

using Chs8StepTest = loco_test::TModelStepTest<TChs8>;
using sound_recorder::LastGain;

using step_draws::DrawSizes;
using step_draws::TDraw;
using step_draws::SeedFor;
using step_draws::SetBreakers;

// Fixture that loads the whole locomotive once per test, lets the test overwrite the feeds,
// contacts, positions and currents the step reads, runs one per-second step and reads back what it
// wrote. Nothing is reset between the rows of a table, so a row has to set every input that its
// expectation depends on.
class Chs8PerSecond : public Chs8StepTest {
 protected:
  void SetUp() override {
    Chs8StepTest::SetUp();
    Load();
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    // Standstill keeps the speed relays in their rest position and rules out the second random
    // draw, which the step takes above 60 km/h.
    Train.SpeedKmh = 0.0;
    Train.VelocityKmh = 0.0;
    SeedFor({{1500, 13, true}});  // no random trip unless a test wants one
    // Drops whatever was logged while loading, so that a later gain check sees the step's own
    // sound calls.
    TakeSoundLog();
  }
  void TearDown() override {
    // Tests that compare draws switch the log on and leave it on; it is switched off here before
    // the base class takes the model down.
    SetRandomLog(false);
    Chs8StepTest::TearDown();
  }
  static void Step() { Chs8StepPerSecond(); }
  static void Feed(int32_t Id, uint8_t Potential = 1) { ElementById(Id).Potential = Potential; }
  static int Closed(int32_t Id) { return ElementById(Id).Closed; }
  static void SetClosed(int32_t Id, uint8_t Closed) { ElementById(Id).Closed = Closed; }
  // Keeps the two speed fields consistent: the signed velocity carries the direction and the speed
  // its magnitude, so -20.1 gives a velocity of -20.1 and a speed of 20.1.
  static void Speed(double Signed) {
    Train.VelocityKmh = Signed;
    Train.SpeedKmh = Signed < 0 ? -Signed : Signed;
  }
};

// A low-speed pair closes strictly above 20 km/h in its own direction and a high-speed pair opens
// strictly above 70, both staying open while their breaker is off. Running the other way counts as
// standing still: at -70.1 the reverse columns read 1 and 0, while the forward ones read 0 and 1
// as at rest.
TEST_F(Chs8PerSecond, SpeedRelaysAtTheirBoundariesFedByTheirBreakers) {
  // Columns: 479112/479134, 479113/479114 (forward, breaker 45501); 479212/479234, 479213/479214
  // (reverse, breaker 45502).
  struct {
    double V;
    uint8_t On1, On2;
    int Low1, High1, Low2, High2;
  } cases[] = {
      {0.0, 1, 1, 0, 1, 0, 1},    {20.0, 1, 1, 0, 1, 0, 1},    {20.1, 1, 1, 1, 1, 0, 1},
      {70.0, 1, 1, 1, 1, 0, 1},   {70.1, 1, 1, 1, 0, 0, 1},    {-20.0, 1, 1, 0, 1, 0, 1},
      {-20.1, 1, 1, 0, 1, 1, 1},  {-70.1, 1, 1, 0, 1, 1, 0},   {50.0, 0, 1, 0, 0, 0, 1},
      {-50.0, 1, 0, 0, 1, 0, 0},  {100.0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.V << " km/h, breakers " << int(c.On1) << int(c.On2));
    BreakerById(45501).On = c.On1;
    BreakerById(45502).On = c.On2;
    Speed(c.V);
    // Two draws are fixed because rows above 60 km/h also draw for the chamber contact; the flag
    // true demands a result other than 13, so neither draw sets off a random event.
    SeedFor({{1500, 13, true}, {1500, 13, true}});
    Step();
    EXPECT_EQ(Closed(479112), c.Low1);
    EXPECT_EQ(Closed(479134), c.Low1);
    EXPECT_EQ(Closed(479113), c.High1);
    EXPECT_EQ(Closed(479114), c.High1);
    EXPECT_EQ(Closed(479212), c.Low2);
    EXPECT_EQ(Closed(479234), c.Low2);
    EXPECT_EQ(Closed(479213), c.High2);
    EXPECT_EQ(Closed(479214), c.High2);
    // The expectation uses speed alone, with no breaker in it: closed up to and including 10 km/h
    // in both directions, open beyond.
    EXPECT_EQ(Closed(740212), c.V > 10 || c.V < -10 ? 0 : 1);
  }
  // 740212 at exactly 10 and just above.
  Speed(10.0);
  Step();
  EXPECT_EQ(Closed(740212), 1);
  Speed(-10.1);
  Step();
  EXPECT_EQ(Closed(740212), 0);
}

// The contact opens when the step's second draw of 1500 gives 13, and that draw is taken above 60
// km/h in either direction. Comparing the list of draws as well as the contact matters, since an
// extra draw at low speed would shift every later result of the generator.
TEST_F(Chs8PerSecond, ChamberContactOpensOnDrawThirteenOnlyAboveSixty) {
  struct {
    const char* Name;
    double Speed;
    bool Thirteen;
    // Sizes of the draws expected in order; the length also tells the loop below how many results
    // to fix.
    std::vector<int32_t> Draws;
    int Closed;
  } cases[] = {
      {"60 km/h: no draw", 60.0, true, {1500}, 1},
      {"61 km/h, draw 13", 61.0, true, {1500, 1500}, 0},
      {"61 km/h backwards, draw 13", -61.0, true, {1500, 1500}, 0},
      {"61 km/h, another draw", 61.0, false, {1500, 1500}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts from 2, a value the step never leaves here, so the check fails if the contact is not
    // written at all, including in the rows that expect it closed.
    SetClosed(5261, 2);
    Speed(c.Speed);
    // The third field inverts the demand: for Thirteen true it becomes false and the second draw
    // must be 13, otherwise it must be something else. The first draw avoids 13 in both cases,
    // which keeps the breaker trip out of the list.
    if (c.Draws.size() == 2) SeedFor({{1500, 13, true}, {1500, 13, !c.Thirteen}});
    else SeedFor({{1500, 13, true}});
    SetRandomLog(true);
    Step();
    EXPECT_EQ(DrawSizes(TakeRandomLog()), c.Draws);
    EXPECT_EQ(Closed(5261), c.Closed);
  }
}

// A first draw of 13 out of 1500 starts the trip, and a second draw of size Count - 1 picks
// breaker 1 + result. The pick is made before the kind matters: with kind 1 the second draw still
// happens, but no latch drops.
TEST_F(Chs8PerSecond, RandomTripNeverPicksTheLastBreakerAndTripsOnlyKindTwo) {
  struct {
    const char* Name;
    int32_t Count;
    uint8_t Kind;
    int32_t Pick;     // result of the second draw
    int32_t Tripped;  // breaker that loses its latch, 0 none
  } cases[] = {
      // 1 + Random(59): the highest pick, 58, is breaker 59, never 60
      {"60 breakers, highest pick, kind 2", 60, 2, 58, 59},
      {"60 breakers, lowest pick, kind 2", 60, 2, 0, 1},
      {"60 breakers, kind 1", 60, 1, 10, 0},
      {"one breaker", 1, 2, 0, 1},
      {"no breakers", 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetBreakers(c.Count, c.Kind);
    // The size follows the table even at its ends: one breaker gives a draw of size 0, which picks
    // breaker 1, and an empty table a draw of size -1, after which no breaker may be touched.
    SeedFor({{1500, 13}, {c.Count - 1, c.Pick}});
    SetRandomLog(true);
    Step();
    EXPECT_EQ(DrawSizes(TakeRandomLog()), (std::vector<int32_t>{1500, c.Count - 1}));
    for (int32_t i = 1; i <= c.Count; ++i) {
      // A trip takes away the latch alone; the next check shows that the handle stays on. Both
      // checks rely on breakers that start latched and on.
      EXPECT_EQ(Cab.Breakers[i].Latched, i == c.Tripped ? 0 : 1) << i;
      EXPECT_EQ(Cab.Breakers[i].On, 1) << i;
    }
  }
  // Without draw 13 nothing else is drawn.
  SetBreakers(5, 2);
  SeedFor({{1500, 13, true}});
  SetRandomLog(true);
  Step();
  EXPECT_EQ(DrawSizes(TakeRandomLog()), (std::vector<int32_t>{1500}));
}

TEST_F(Chs8PerSecond, MirroredContactsAndLatches) {
  // Each pair stands open while its pressure switch is closed.
  const struct {
    int32_t Switch, A, B;
  } pairs[] = {{28011, 2811, 2831},   {29011, 2911, 2931},   {29021, 12811, 12831}, {28021, 12911, 12931},
               {28022, 12912, 12932}, {29022, 12812, 12832}, {29012, 2912, 2932},   {28012, 2812, 2832}};
  for (uint8_t closed : {uint8_t{1}, uint8_t{0}}) {
    for (const auto& p : pairs) SetClosed(p.Switch, closed);
    SetClosed(37112, closed);
    // Set opposite to 37112, so that swapping the two sections' switches would show. Unlike the
    // pairs above, 37134 and 37234 follow their switches directly instead of inverting them.
    SetClosed(37212, 1 - closed);
    Feed(756, closed);
    Step();
    for (const auto& p : pairs) {
      EXPECT_EQ(Closed(p.A), 1 - closed) << p.A;
      EXPECT_EQ(Closed(p.B), 1 - closed) << p.B;
    }
    EXPECT_EQ(Closed(37134), closed);
    EXPECT_EQ(Closed(37234), 1 - closed);
    EXPECT_EQ(Closed(757), closed);
  }
  // The block-850 latches close on their coils' load current and stay closed.
  const struct {
    int32_t Coil, Latch;
  } latches[] = {{86011, 8601112}, {86111, 8611112}, {86012, 8601212}, {86112, 8611212}};
  // All four start open, so that the closing seen below can come from nothing but the coil's load
  // current.
  for (const auto& l : latches) SetClosed(l.Latch, 0);
  for (const auto& l : latches) {
    SCOPED_TRACE(l.Coil);
    // The three states are tried in this order on purpose: return current must not close the
    // latch, load current must, and the loss of all current must not open it again.
    ElementById(l.Coil).ReturnState = rsReturn;
    Step();
    EXPECT_EQ(Closed(l.Latch), 0);
    ElementById(l.Coil).ReturnState = rsLoad;
    Step();
    EXPECT_EQ(Closed(l.Latch), 1);
    ElementById(l.Coil).ReturnState = rsNone;
    Step();
    EXPECT_EQ(Closed(l.Latch), 1);
  }
}

TEST_F(Chs8PerSecond, TapChangerAndMotorGroupContacts) {
  // 1511123 at 0 exactly, 1511111 from 26, 1511115 below 2, 1511112 above 0; section 2 likewise.
  struct {
    float P;
    int C123, C111, C115, C112;
  } cases[] = {{0.0f, 1, 0, 1, 0}, {0.25f, 0, 0, 1, 1}, {1.75f, 0, 0, 1, 1},
               {2.0f, 0, 0, 0, 1}, {25.75f, 0, 0, 0, 1}, {26.0f, 0, 1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.P);
    Gear.Sections[1].TapPosition = c.P;
    // The other section waits at 10, where the four contacts read 0, 0, 0, 1. A contact that took
    // the wrong section's position would therefore fail in the rows below 2 and at 26.
    Gear.Sections[2].TapPosition = 10.0f;
    Step();
    EXPECT_EQ(Closed(1511123), c.C123);
    EXPECT_EQ(Closed(1511111), c.C111);
    EXPECT_EQ(Closed(1511115), c.C115);
    EXPECT_EQ(Closed(1511112), c.C112);
    Gear.Sections[1].TapPosition = 10.0f;
    Gear.Sections[2].TapPosition = c.P;
    Step();
    EXPECT_EQ(Closed(1511223), c.C123);
    EXPECT_EQ(Closed(1511211), c.C111);
    EXPECT_EQ(Closed(1511215), c.C115);
    EXPECT_EQ(Closed(1511212), c.C112);
  }
  // Motor groups: the braking contacts closed while m = 1, the traction contacts while m = 0.
  const struct {
    // The contact numbers do not run with the bogies: 71311xx belongs to bogie 1 and 71312xx to
    // bogie 4, while 71321xx and 71322xx belong to bogies 2 and 3.
    int32_t Bogie;
    std::vector<int32_t> Braking, Traction;
  } groups[] = {
      {1, {7131123, 7131129, 7131112, 7131131}, {7131117, 7131156, 7131178}},
      {2, {7132121, 7132123, 7132129}, {7132117, 7132156, 7132178}},
      {3, {7132221, 7132223, 7132229}, {7132217, 7132256, 7132278}},
      {4, {7131223, 7131229, 7131212, 7131231}, {7131217, 7131256, 7131278}},
  };
  for (const auto& g : groups) {
    for (uint8_t m : {uint8_t{1}, uint8_t{0}}) {
      SCOPED_TRACE(testing::Message() << "bogie " << g.Bogie << " m " << int(m));
      // The three other bogies get the opposite state, so a contact wired to the wrong bogie reads
      // the wrong value in both passes.
      for (int32_t b = 1; b <= 4; ++b) Gear.Bogies[b].MotorsOff = b == g.Bogie ? m : 1 - m;
      Step();
      for (int32_t id : g.Braking) EXPECT_EQ(Closed(id), m) << id;
      for (int32_t id : g.Traction) EXPECT_EQ(Closed(id), 1 - m) << id;
    }
  }
}

TEST_F(Chs8PerSecond, MotorGroupHandleContactsOpenWhileTheirIndicatorIsForcedOpen) {
  // The pairing cannot be derived from the last digits: 7131133 goes with 71011 and 7131137 with
  // 71071, but 7132133 goes with 171071 and 7132137 with 171011. Section 2 is crossed in the same
  // way.
  const struct {
    int32_t Contact, Element;
  } handles[] = {{7131133, 71011},  {7131137, 71071}, {7132133, 171071}, {7132137, 171011},
                 {7132237, 171012}, {7132233, 171072}, {7131237, 71072},  {7131233, 71012}};
  for (const auto& h : handles) {
    TIndicator* indicator = nullptr;
    for (TIndicator& i : Cab.Indicators)
      if (i.ElementId == h.Element) indicator = &i;
    // Stops the test before the pointer is used if the loaded cab has no indicator for this
    // element.
    ASSERT_NE(indicator, nullptr) << h.Element;
    for (uint8_t state : {uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
      SCOPED_TRACE(testing::Message() << h.Contact << " user state " << int(state));
      // Clears all handles first, so that one at most is forced; the seven other contacts must
      // then stay closed. Of the three states, 2 alone opens the contact.
      for (TIndicator& i : Cab.Indicators) i.UserState = 0;
      indicator->UserState = state;
      Step();
      EXPECT_EQ(Closed(h.Contact), state == 2 ? 0 : 1);
      for (const auto& other : handles)
        if (other.Contact != h.Contact) {
          EXPECT_EQ(Closed(other.Contact), 1) << other.Contact;
        }
    }
  }
}

TEST_F(Chs8PerSecond, FanSupplyAndFanContacts) {
  // f = switch position x both feeds; the compressor start element follows f alone while the
  // compressor path is dead, and f x compressor while it is live.
  struct {
    const char* Name;
    int8_t Switch;
    uint8_t FeedA, FeedB, Path, Compressor, Fan1, Fan2, Fan3;
    // F is expected on the five supply contacts, Gated is F times the path's feed, and each fan
    // contact is F times its own fan's feed. In the first row F is 1 and the path 0, so Gated is 0
    // but Start is 1 although the compressor is not fed.
    int F, Gated, Start, Fans[3];
  } cases[] = {
      {"supplied, path dead", 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, {1, 0, 1}},
      {"supplied, path live, compressor stopped", 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, {0, 1, 0}},
      {"supplied, path live, compressor running", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, {1, 1, 1}},
      {"switch off", 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, {0, 0, 0}},
      {"one feed dead", 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, {0, 0, 0}},
  };
  const struct {
    int32_t Switch, FeedA, FeedB, Path, Compressor;
    int32_t Supply[5];
    int32_t Gated, Start;
    // Each pair holds the fan's feed first and the contact that follows it second, in the order of
    // Fan1 to Fan3 above.
    int32_t Fans[3][2];
  } sections[] = {
      {22011, 20801, 20901, 7861, 22501, {21151, 21162, 22021, 22031, 22041}, 22051, 220110,
       {{22301, 22017}, {22401, 22018}, {22201, 22019}}},
      {22012, 20802, 20902, 7862, 22502, {21251, 21262, 22022, 22032, 22042}, 22052, 220210,
       {{22302, 22027}, {22402, 22028}, {22202, 22029}}},
  };
  for (const auto& s : sections) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << s.Switch << ": " << c.Name);
      SwitchById(s.Switch).Position = c.Switch;
      Feed(s.FeedA, c.FeedA);
      Feed(s.FeedB, c.FeedB);
      Feed(s.Path, c.Path);
      Feed(s.Compressor, c.Compressor);
      Feed(s.Fans[0][0], c.Fan1);
      Feed(s.Fans[1][0], c.Fan2);
      Feed(s.Fans[2][0], c.Fan3);
      Step();
      for (int32_t id : s.Supply) EXPECT_EQ(Closed(id), c.F) << id;
      EXPECT_EQ(Closed(s.Gated), c.Gated);
      EXPECT_EQ(Closed(s.Start), c.Start);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Closed(s.Fans[k][1]), c.Fans[k]) << s.Fans[k][1];
    }
  }
}

// With 221125 live the gain counts the running machines, an eighth for each. Otherwise fans 22301
// and 22401 each add 500 plus the currents of their two motors, over 17500, and 22201 has no say:
// it is fed in the row with the first fan only, yet the result stays 1000 / 17500. The switch at 0
// silences both ways.
TEST_F(Chs8PerSecond, VentilationGain) {
  struct {
    const char* Name;
    uint8_t F221125, F22201, F22301, F22401;
    int8_t Switch;
    float I1, I2, I3, I4;
    // Compared as the logged text, which carries three significant digits: 6000 / 17500 = 0.342857
    // appears as 0.343.
    const char* Gain;
    int State;
  } cases[] = {
      // (1 + 1 + 1) / 8
      {"machines' relay live", 1, 1, 1, 1, 1, 500, 500, 500, 500, "0.375", 1},
      {"machines' relay live, none running", 1, 0, 0, 0, 1, 0, 0, 0, 0, "0", 0},
      // 500 x 2 / 17500 at standstill
      {"standstill, both fans", 0, 0, 1, 1, 1, 0, 0, 0, 0, "0.0571", 1},
      // ((300 + 200 + 500) x 1 + (100 + 400 + 500) x 0) / 17500
      {"currents, first fan only", 0, 1, 1, 0, 1, 300, 200, 100, 400, "0.0571", 1},
      // ((1000 + 1000 + 500) + (1500 + 1500 + 500)) / 17500
      {"currents, both fans", 0, 0, 1, 1, 1, 1000, 1000, 1500, 1500, "0.343", 1},
      {"switch off", 0, 1, 1, 1, 0, 1000, 1000, 1000, 1000, "0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Feed(221125, c.F221125);
    Feed(22201, c.F22201);
    Feed(22301, c.F22301);
    Feed(22401, c.F22401);
    SwitchById(22011).Position = c.Switch;
    Gear.Wheelsets[1].MotorCurrent = c.I1;
    Gear.Wheelsets[2].MotorCurrent = c.I2;
    Gear.Wheelsets[3].MotorCurrent = c.I3;
    Gear.Wheelsets[4].MotorCurrent = c.I4;
    Step();
    const std::vector<std::string> log = TakeSoundLog();
    EXPECT_EQ(LastGain(log, 19), c.Gain);
    EXPECT_EQ(Sounds.SoundState[19], c.State);
  }
}

TEST_F(Chs8PerSecond, BrakingCurrentRelaysAboveTheThresholdWhileBraking) {
  // The sections get different thresholds so that a mix-up shows: a section 1 relay held to 1400
  // would stay open at 1200.5, and a section 2 relay held to 1200 would close at 1400.
  Chs8BrakeCurrentThreshold[1] = 1200;
  Chs8BrakeCurrentThreshold[2] = 1400;
  const struct {
    int32_t Relay, Wheelset, Bogie, Threshold;
  } relays[] = {{65111, 1, 1, 1200}, {66111, 2, 1, 1200}, {66121, 3, 2, 1200}, {65121, 4, 2, 1200},
                {65122, 5, 3, 1400}, {66122, 6, 3, 1400}, {66112, 7, 4, 1400}, {65112, 8, 4, 1400}};
  for (const auto& r : relays) {
    const struct {
      float Current;
      uint8_t MotorsOff;
      int Closed;
    } cases[] = {{static_cast<float>(r.Threshold), 1, 0},
                 {static_cast<float>(r.Threshold) + 0.5f, 1, 1},
                 {static_cast<float>(r.Threshold) + 0.5f, 0, 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << r.Relay << " at " << c.Current << " A, m " << int(c.MotorsOff));
      for (TWheelset& w : Gear.Wheelsets) w.MotorCurrent = 0.0f;
      // Every bogie is set to braking first, so the seven other relays can stay open only for want
      // of current.
      for (int32_t b = 1; b <= 4; ++b) Gear.Bogies[b].MotorsOff = 1;
      Gear.Wheelsets[r.Wheelset].MotorCurrent = c.Current;
      Gear.Bogies[r.Bogie].MotorsOff = c.MotorsOff;
      Step();
      for (const auto& other : relays) EXPECT_EQ(Closed(other.Relay), other.Relay == r.Relay ? c.Closed : 0) << other.Relay;
    }
  }
}

TEST_F(Chs8PerSecond, ChargerFireStartsOnlyWhenTheChargerIsFedWithoutItsProtection) {
  struct {
    uint8_t Charger, Protection;
    int Fire;
  } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  const struct {
    int32_t Machine, Charger, Protection;
  } chargers[] = {{1, 8211, 821}, {2, 8061, 806}};
  // The rows address machines by index; these two checks pin the order of the loaded table,
  // without which a fire would be looked for on the wrong machine.
  ASSERT_EQ(Cab.Machines[1].ElementId, 8211);
  ASSERT_EQ(Cab.Machines[2].ElementId, 8061);
  for (const auto& m : chargers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << m.Charger << " " << int(c.Charger) << int(c.Protection));
      // Puts out the fire of the row before, so a state of 1 must come from this step.
      for (TMachine& machine : Cab.Machines) machine.FireState = 0;
      Feed(m.Charger, c.Charger);
      Feed(m.Protection, c.Protection);
      Step();
      for (int32_t k = 1; k <= Cab.Machines.Count(); ++k)
        EXPECT_EQ(Cab.Machines[k].FireState, k == m.Machine ? c.Fire : 0) << k;
      Feed(m.Charger, 0);
    }
  }
}

// The rate is proportional to the signed current, with a divisor that differs between motors: 2 x
// 1260 / 1260 = 2 for element 511, but 2 x 620 / 1240 = 1 for 521. A negative current gives a
// negative rate, as -600 over 1200 gives -1.
TEST_F(Chs8PerSecond, HeatRatesOfTheTractionMotors) {
  const struct {
    int32_t Machine, Element;
    float Current, Rate;
  } motors[] = {
      // 2 x I / divisor
      {3, 511, 1260, 2.0f}, {4, 521, 620, 1.0f},  {5, 531, 610, 1.0f},   {6, 541, 1200, 2.0f},
      {7, 542, 315, 0.5f},  {8, 532, 0, 0.0f},    {9, 522, 2440, 4.0f},  {10, 512, -600, -1.0f},
  };
  // Machines 1 and 2 are the chargers, so wheelsets 1 to 8 are machines 3 to 10. From wheelset 5
  // on the element numbers run backwards, 542 down to 512.
  for (const auto& m : motors) Gear.Wheelsets[m.Machine - 2].MotorCurrent = m.Current;
  Step();
  for (const auto& m : motors) {
    SCOPED_TRACE(m.Machine);
    EXPECT_EQ(Cab.Machines[m.Machine].ElementId, m.Element);
    EXPECT_NEAR(Cab.Machines[m.Machine].HeatRate, m.Rate, 1e-6);
  }
}

TEST_F(Chs8PerSecond, SoundsOfTheAuxiliaryCompressorTransformerAndMotors) {
  VolumeById(9161).Pressure = 6.0f;
  ElementById(81201).ReturnState = rsLoad;
  Feed(151);
  Gear.Wheelsets[1].MotorCurrent = 1000.0f;
  Gear.Wheelsets[4].MotorCurrent = 500.0f;
  Step();
  std::vector<std::string> log = TakeSoundLog();
  // One step under load current adds 0.5 to the volume.
  EXPECT_FLOAT_EQ(VolumeById(9161).Pressure, 6.5f);
  EXPECT_EQ(LastGain(log, 24), "0.15");
  EXPECT_EQ(Sounds.SoundState[24], 1);
  EXPECT_EQ(LastGain(log, 25), "");  // the hum keeps its gain
  EXPECT_EQ(Sounds.SoundState[25], 1);
  EXPECT_EQ(LastGain(log, 28), "0.1");  // 1500 / 15000
  EXPECT_EQ(Sounds.SoundState[28], 1);
  // Only load current runs the compressor.
  ElementById(81201).ReturnState = rsReturn;
  Feed(151, 0);
  Step();
  log = TakeSoundLog();
  // With return current the volume is neither filled nor drained by this step, so it keeps the 6.5
  // of the step before.
  EXPECT_FLOAT_EQ(VolumeById(9161).Pressure, 6.5f);
  EXPECT_EQ(LastGain(log, 24), "0");
  EXPECT_EQ(Sounds.SoundState[24], 0);
  EXPECT_EQ(Sounds.SoundState[25], 0);
}

TEST_F(Chs8PerSecond, ValuesForTheCoreAndTheRemainingContacts) {
  struct {
    int8_t EptFailure;
    uint8_t Voltmeter, F80101, F80102;
    float LoadSum;
    float MotorVoltage[4];
    uint8_t F26001, F26101;
    int Ept, Divisor, C27112, C285;
    float VoltageFactor;
  } cases[] = {
      // 1 - (1000 + 2000 + 3000 + 1000) / 35000 = 0.8
      {0, 1, 1, 1, 80.5f, {1000, 2000, 3000, 1000}, 1, 1, 1, 2, 1, 0, 0.8f},
      {1, 0, 1, 0, 80.0f, {0, 0, 0, 0}, 1, 0, 0, 1, 0, 1, 1.0f},
      // both battery breakers dead: the divisor 0, and the core leaves the load sum undivided
      {0, 0, 0, 0, 10.0f, {17500, 0, 0, 0}, 0, 1, 1, 0, 0, 1, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.EptFailure) << " " << c.LoadSum);
    // The failure event opens 819412; without it the contact is closed.
    InstructorEventState(EventEptDown) = c.EptFailure;
    Feed(896, c.Voltmeter);
    Feed(80101, c.F80101);
    Feed(80102, c.F80102);
    Feed(26001, c.F26001);
    Feed(26101, c.F26101);
    // These two stay fed in every row, which is why 284 is expected open throughout, whereas 285
    // opens in the first row alone, where 26001 and 26101 are both fed.
    Feed(26002, 1);
    Feed(26102, 1);
    CircuitState.LoadSum = c.LoadSum;
    for (int32_t b = 1; b <= 4; ++b) Gear.Bogies[b].MotorVoltage = c.MotorVoltage[b - 1];
    Step();
    EXPECT_EQ(Closed(819412), c.Ept);
    EXPECT_EQ(CabIndications.VoltmeterOn, c.Voltmeter);
    // The divisor is the number of live battery feeds, 80101 plus 80102, hence 2, 1 and 0 in the
    // three rows.
    EXPECT_EQ(CircuitState.LoadSumDivisor, c.Divisor);
    // Closes for a load sum strictly above 80: 80.5 closes it and 80.0 does not.
    EXPECT_EQ(Closed(27112), c.C27112);
    EXPECT_EQ(Closed(285), c.C285);
    EXPECT_EQ(Closed(284), 0);
    // The four bogie voltages are summed before the division, so 17500 on one bogie alone gives 1
    // - 17500 / 35000 = 0.5.
    EXPECT_FLOAT_EQ(CircuitState.VoltageFactor, c.VoltageFactor);
  }
}

}  // namespace
}  // namespace chs8_test
