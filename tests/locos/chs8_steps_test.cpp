// The ChS8's apparatus step (the two tap-changer drives, the contacts no coil drives, horns,
// compressors, latches, the mishap under load, field step, brake excitation, lights, meters) and
// per-tick step (cams by phase, cab lamp, load ammeter), on the loaded model with element states
// set by hand: the steps read the states of the last solve and no solve runs here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/loco_models.h"
#include "tests/locos/chs8_fixture.h"

namespace chs8_test {
namespace {

using Chs8StepTest = loco_test::TModelStepTest<TChs8>;
using sound_recorder::Count;
using sound_recorder::LastGain;

// Both values stand well clear of 2.0, because a valve at exactly 2.0 counts as neither high nor
// low, and the fixture uses that pressure as the resting setting.
constexpr float Low = 0.5f, High = 4.5f;  // valve pressures either side of 2.0

// Each section's drive: its cock and its two valve volumes.
struct TDrive {
  int32_t Section, Cock, ValveA, ValveB;
};
// Kept in section order, so Drives[2 - Section] is the other section's drive: section 1 gives
// index 1, section 2 gives index 0.
constexpr TDrive Drives[] = {{1, 10041, 15801, 15901}, {2, 10042, 15802, 15902}};

// The fixture loads the model, brings both drives to rest and drops the sounds of the first step.
// The tests then write the inputs a solve would leave (potentials, return states, pressures), call
// Step or Tick, and read back contacts, tap positions and the sound log.
class Chs8Steps : public Chs8StepTest {
 protected:
  void SetUp() override {
    Chs8StepTest::SetUp();
    Load();
    for (const TDrive& d : Drives) {
      // A drive moves only with its cock at 1, so both are opened here and a test that wants a
      // still drive must shut the cock or leave the valves at 2.0.
      CockById(d.Cock).Position = 1;
      Tap(d.Section) = 10.0f;
      Valves(d, 2.0f, 2.0f);  // neither high nor low: the drive rests
      Chs8DrivePhase[static_cast<size_t>(d.Section)] = 10;
    }
    // Matches the phase just set by hand for section 1, so the first step sees no change of phase
    // to sound.
    Chs8LastDrivePhase = 10;
    Step();  // the first step's main-switch sounds out of the way
    // Empties the log, so a test counts only the sounds its own steps make.
    TakeSoundLog();
  }
  static void Step() { Chs8StepApparatus(); }
  static void Tick() { Chs8StepPerTick(); }
  static TShared<float>& Tap(int32_t Section) { return Gear.Sections[Section].TapPosition; }
  // Returns a reference into the step's own state, indexed by section number (1 or 2), so a test
  // both sets and reads the phase the drive works from.
  static TShared<int32_t>& Phase(int32_t Section) { return Chs8DrivePhase[static_cast<size_t>(Section)]; }
  static void Valves(const TDrive& D, float A, float B) {
    VolumeById(D.ValveA).Pressure = A;
    VolumeById(D.ValveB).Pressure = B;
  }
  // Stands in for a solve: the step reads the potential as the last solve left it, and it holds
  // over later steps until it is set again.
  static void Feed(int32_t Id, uint8_t Potential = 1) { ElementById(Id).Potential = Potential; }
  static void Return(int32_t Id, uint8_t State = rsLoad) { ElementById(Id).ReturnState = State; }
  static int Closed(int32_t Id) { return ElementById(Id).Closed; }
  // A fatal assertion ends only this helper, not the calling test: a missing id is reported and
  // not written, and the test runs on.
  static void SetClosed(int32_t Id, uint8_t Closed) {
    ASSERT_TRUE(ElementExists(Id)) << Id;
    ElementById(Id).Closed = Closed;
  }
};

// --- The tap-changer drives -------------------------------------------------------------------

TEST_F(Chs8Steps, EachDriveMovesOnePlaceByPhaseAndValvePattern) {
  // The phase each valve pattern (A, B) takes the drive to from each phase; an up row adds 0.25 to
  // the tap position, a down row takes 0.25 off, no row leaves both.
  struct {
    // Read a row as the drive's next place for each pattern. From 20, both high goes on to 25,
    // both low goes back to 15, and the two mixed patterns rest at 20.
    int32_t Phase;
    int32_t LowLow, HighLow, HighHigh, LowHigh;
  } cases[] = {
      {10, 10, 15, 10, 45}, {15, 10, 20, 15, 15}, {20, 15, 20, 25, 20}, {25, 25, 20, 30, 25},
      {30, 30, 25, 30, 35}, {35, 35, 35, 30, 40}, {40, 45, 40, 35, 40}, {45, 10, 45, 45, 40},
  };
  // The moves that count as up, including the wrap from 45 to 10; a move of the table not listed
  // here is a down move.
  const struct {
    int32_t From, To;
  } up[] = {{10, 15}, {15, 20}, {20, 25}, {25, 30}, {30, 35}, {35, 40}, {40, 45}, {45, 10}};
  for (const TDrive& d : Drives) {
    const TDrive& other = Drives[2 - d.Section];
    for (const auto& c : cases) {
      const struct {
        float A, B;
        int32_t To;
      } patterns[] = {{Low, Low, c.LowLow}, {High, Low, c.HighLow}, {High, High, c.HighHigh}, {Low, High, c.LowHigh}};
      for (const auto& p : patterns) {
        SCOPED_TRACE(testing::Message() << "section " << d.Section << " phase " << c.Phase << " A " << p.A << " B " << p.B);
        // Phase and position are set afresh for each pattern, since the previous pattern may have
        // moved the drive.
        Phase(d.Section) = c.Phase;
        Tap(d.Section) = 10.0f;
        Valves(d, p.A, p.B);
        Step();
        float delta = 0.0f;
        // Worked from phase 10: high and low goes to 15, which is in the up list, so the position
        // becomes 10.25; low and high goes to 45, which is not, so it becomes 9.75; both low stays
        // at 10 and changes nothing.
        if (p.To != c.Phase) {
          delta = -0.25f;
          for (const auto& u : up)
            if (u.From == c.Phase && u.To == p.To) delta = 0.25f;
        }
        EXPECT_EQ(Phase(d.Section), p.To);
        // Exact comparison is sound here because 10 and quarter steps have exact binary values.
        EXPECT_EQ(Tap(d.Section), 10.0f + delta);
        // The other section's drive, its valves at 2.0, never moves.
        EXPECT_EQ(Phase(other.Section), 10);
        EXPECT_EQ(Tap(other.Section), 10.0f);
      }
      Valves(d, 2.0f, 2.0f);
    }
    Phase(d.Section) = 10;
    Tap(d.Section) = 10.0f;
  }
}

TEST_F(Chs8Steps, DriveRestsAtExactlyTwoAndWithItsCockClosed) {
  struct {
    int32_t Phase;
    float A, B;
    int8_t Cock;
  } cases[] = {
      {10, 2.0f, Low, 1},  {10, High, 2.0f, 1}, {10, 2.0f, High, 1}, {15, 2.0f, Low, 1},
      {20, High, 2.0f, 1}, {25, 2.0f, High, 1}, {30, 2.0f, High, 1}, {35, Low, 2.0f, 1},
      {40, 2.0f, Low, 1},  {45, Low, 2.0f, 1},  {10, High, Low, 0},  {15, High, Low, 0},
      {35, Low, High, 0},  {45, Low, High, 2},  {12, High, Low, 1},  {50, Low, Low, 1},
  };
  for (const TDrive& d : Drives) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "section " << d.Section << " phase " << c.Phase << " A " << c.A
                                      << " B " << c.B << " cock " << int(c.Cock));
      Phase(d.Section) = c.Phase;
      // Section 1's phase is used for both drives, because it is the one the sound follows.
      Chs8LastDrivePhase = Phase(1);  // no sound owed for the phase set here
      CockById(d.Cock).Position = c.Cock;
      Tap(d.Section) = 10.0f;
      Valves(d, c.A, c.B);
      Step();
      EXPECT_EQ(Phase(d.Section), c.Phase);
      EXPECT_EQ(Tap(d.Section), 10.0f);
    }
    CockById(d.Cock).Position = 1;
    Valves(d, 2.0f, 2.0f);
    Phase(d.Section) = 10;
  }
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 0);
}

TEST_F(Chs8Steps, HeldPatternRunsTwoPlacesAndACycleTurnsTwoPositions) {
  // Both valves high at 20: 25, 30, then rests; 0.5 added.
  const TDrive& d = Drives[0];
  // The pattern is held for four steps, but only the first two move the drive: at 30 both valves
  // high is a resting place.
  Phase(1) = 20;
  Valves(d, High, High);
  for (int k = 0; k < 4; ++k) Step();
  EXPECT_EQ(Phase(1), 30);
  EXPECT_EQ(Tap(1), 10.5f);
  // The four patterns in the up order, two steps each from 10: a whole turn, 2.0 positions; the
  // reverse order turns it back.
  Phase(1) = 10;
  // Two steps a pattern: 15 and 20, then 25 and 30, then 35 and 40, then 45 and 10. Eight moves of
  // 0.25 take the position from 10.5 to 12.5.
  const float upOrder[][2] = {{High, Low}, {High, High}, {Low, High}, {Low, Low}};
  for (const auto& v : upOrder) {
    Valves(d, v[0], v[1]);
    Step();
    Step();
  }
  EXPECT_EQ(Phase(1), 10);
  EXPECT_EQ(Tap(1), 12.5f);
  // The way back: 45 and 40, then 35 and 30, then 25 and 20, then 15 and 10, eight moves of -0.25.
  // Low and high comes first because it is the pattern that leaves 10 downwards.
  const float downOrder[][2] = {{Low, High}, {High, High}, {High, Low}, {Low, Low}};
  for (const auto& v : downOrder) {
    Valves(d, v[0], v[1]);
    Step();
    Step();
  }
  EXPECT_EQ(Phase(1), 10);
  EXPECT_EQ(Tap(1), 10.5f);
}

// The sound depends on the phase reached and on its having changed since the last one noted, so
// each block takes the log after its steps to tell arriving from passing and from resting.
TEST_F(Chs8Steps, DriveSoundsOnArrivingAtTwentyOrFortyOnSectionOneOnly) {
  // Section 2 through 15, 20, 25, 30, 35, 40: silent.
  const float upOrder[][2] = {{High, Low}, {High, High}, {Low, High}};
  for (const auto& v : upOrder) {
    Valves(Drives[1], v[0], v[1]);
    Step();
    Step();
  }
  EXPECT_EQ(Phase(2), 40);
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 0);
  // Section 1: once on coming to 20, none at 25 and 30, once at 40.
  Valves(Drives[0], High, Low);
  // This step only reaches 15, which is silent; the next one reaches 20.
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 0);
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 1);
  Step();  // resting at 20: nothing more
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 0);
  Valves(Drives[0], High, High);
  Step();
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 0);
  // From 30 the two steps reach 35 and then 40, so the single sound belongs to the second of them.
  Valves(Drives[0], Low, High);
  Step();
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 1);
  // A phase changed while the cock is shut sounds at the first step with the cock open again.
  CockById(10041).Position = 0;
  // With the valves at 2.0 the drive itself makes no move, so the sound further down comes only
  // from the phase changing from 40 to 20 by hand. It is held back while the cock is shut because
  // the change is not noted until the cock opens.
  Valves(Drives[0], 2.0f, 2.0f);
  Phase(1) = 20;
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 0);
  CockById(10041).Position = 1;
  Step();
  EXPECT_EQ(Count(TakeSoundLog(), "play 26"), 1);
}

TEST_F(Chs8Steps, DriveStepPastEitherEndIsRefused) {
  // A step that would take the position past 32 or below 0 leaves phase, position and sound as
  // they are (the refused moves would have come to 40 and 20).
  struct {
    // Tap and Phase are the start, the After fields the result, and Sound the count expected on
    // section 1; section 2 makes the same moves silently.
    float Tap;
    int32_t Phase;
    float A, B;
    float TapAfter;
    int32_t PhaseAfter;
    int Sound;
  } cases[] = {
      {32.0f, 35, Low, High, 32.0f, 35, 0},   {31.75f, 35, Low, High, 32.0f, 40, 1},
      {0.0f, 25, High, Low, 0.0f, 25, 0},     {0.25f, 25, High, Low, 0.0f, 20, 1},
      {32.0f, 30, High, Low, 31.75f, 25, 0},  {0.0f, 15, High, Low, 0.25f, 20, 1},
      {0.0f, 10, Low, High, 0.0f, 10, 0},     {32.0f, 45, Low, Low, 32.0f, 45, 0},
  };
  // Both limits can be reached and only the move beyond them is refused: from 31.75 at phase 35
  // the drive goes to 32.0 and 40, while from 32.0 it stays at 35. The opposite direction stays
  // free at the end, as 32.0 at phase 30 goes down to 31.75 and 25.
  for (const TDrive& d : Drives) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "section " << d.Section << " tap " << c.Tap << " phase " << c.Phase);
      Phase(d.Section) = c.Phase;
      // Starts each row with nothing owed, so a sound counted below comes from the row's own move.
      Chs8LastDrivePhase = Phase(1);
      Tap(d.Section) = c.Tap;
      Valves(d, c.A, c.B);
      Step();
      EXPECT_EQ(Tap(d.Section), c.TapAfter);
      EXPECT_EQ(Phase(d.Section), c.PhaseAfter);
      EXPECT_EQ(Count(TakeSoundLog(), "play 26"), d.Section == 1 ? c.Sound : 0);
    }
    Valves(d, 2.0f, 2.0f);
  }
}

// --- The contacts of the apparatus step --------------------------------------------------------

TEST_F(Chs8Steps, EndContactsAtTheirBoundariesWithTheCockOpenOrShut) {
  // The two lists run in parallel with the Closed columns below. The sixth entry breaks the
  // pattern of the ids: section 2 has 1511256 there and not 1511219, which the step must leave
  // alone.
  const int32_t ids1[] = {1511121, 1511178, 1511191, 1511113, 1511117, 1511119};
  const int32_t ids2[] = {1511221, 1511278, 1511291, 1511213, 1511217, 1511256};
  // Closed when: p < 32; p > 0; p > 0; p = 0; p = 0; p = 0.
  struct {
    // 0.25 and 31.75 are one drive move away from the ends, the nearest positions the drive can
    // stop at, so they pin each contact's change to the end itself.
    float P;
    int Closed[6];
  } cases[] = {
      {0.0f, {1, 0, 0, 1, 1, 1}},   {0.25f, {1, 1, 1, 0, 0, 0}}, {16.0f, {1, 1, 1, 0, 0, 0}},
      {31.75f, {1, 1, 1, 0, 0, 0}}, {32.0f, {0, 1, 1, 0, 0, 0}},
  };
  SetClosed(1511219, 2);  // section 2's twin of 1511119 is the netlist's
  for (int8_t cock : {1, 0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "p " << c.P << " cock " << int(cock));
      CockById(10041).Position = cock;
      CockById(10042).Position = cock;
      // The valves rest at 2.0, so the drive does not move in the step and the contacts are judged
      // on exactly this position, whichever way the cock stands.
      Tap(1) = c.P;
      Tap(2) = c.P;
      for (size_t k = 0; k < 6; ++k) {
        SetClosed(ids1[k], 2);  // neither: every contact must be written
        SetClosed(ids2[k], 2);
      }
      Step();
      for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(Closed(ids1[k]), c.Closed[k]) << ids1[k];
        EXPECT_EQ(Closed(ids2[k]), c.Closed[k]) << ids2[k];
      }
    }
  }
  EXPECT_EQ(Closed(1511219), 2);
}

// The delayed contact takes the state the main switch had one step before, while the other five
// follow in the same step; the order of the Step calls and checks below is what shows the
// difference.
TEST_F(Chs8Steps, MainSwitchContactsAndTheDelayedContactOneStepLate) {
  struct TSwitchIds {
    int32_t Main, Delayed;
    int32_t Contacts[5];  // 12, 34, 56: open with the switch; 78, 910: closed with it
  } switches[] = {{60001, 60021, {600112, 600134, 600156, 600178, 6001910}},
                  {60002, 60022, {600212, 600234, 600256, 600278, 6002910}}};
  for (const TSwitchIds& s : switches) {
    SCOPED_TRACE(s.Main);
    SetClosed(s.Main, 0);
    // Two steps settle the start: the first passes the open switch to its contacts, the second to
    // the delayed contact.
    Step();
    Step();
    EXPECT_EQ(Closed(s.Delayed), 0);
    // Closing: the contacts follow at once, the delayed contact one step later.
    SetClosed(s.Main, 1);
    Step();
    EXPECT_EQ(Closed(s.Contacts[0]), 0);
    EXPECT_EQ(Closed(s.Contacts[1]), 0);
    EXPECT_EQ(Closed(s.Contacts[2]), 0);
    EXPECT_EQ(Closed(s.Contacts[3]), 1);
    EXPECT_EQ(Closed(s.Contacts[4]), 1);
    EXPECT_EQ(Closed(s.Delayed), 0);
    Step();
    EXPECT_EQ(Closed(s.Delayed), 1);
    // Opening: the same the other way.
    SetClosed(s.Main, 0);
    Step();
    EXPECT_EQ(Closed(s.Contacts[1]), 1);
    EXPECT_EQ(Closed(s.Contacts[3]), 0);
    EXPECT_EQ(Closed(s.Delayed), 1);
    Step();
    EXPECT_EQ(Closed(s.Delayed), 0);
  }
}

TEST_F(Chs8Steps, MainSwitchSoundsFromTheFirstStep) {
  // The load leaves slots 20 and 22 playing; the first step with both switches open stops them and
  // starts the opening sounds.
  Chs8StepTest::TearDown();
  // Calls the base setup and not this fixture's own, whose first step would use up the very sounds
  // being tested.
  Chs8StepTest::SetUp();
  Load();
  SetClosed(60001, 0);
  SetClosed(60002, 0);
  Step();
  std::vector<std::string> log = TakeSoundLog();
  EXPECT_EQ(Count(log, "stop 20"), 1);
  EXPECT_EQ(Count(log, "play 21"), 1);
  EXPECT_EQ(Count(log, "stop 22"), 1);
  EXPECT_EQ(Count(log, "play 23"), 1);
  EXPECT_EQ(LastGain(log, 20), "0.15");
  EXPECT_EQ(LastGain(log, 21), "0.4");
  EXPECT_EQ(LastGain(log, 22), "0.07");
  EXPECT_EQ(LastGain(log, 23), "0.2");
  Step();  // no change: nothing starts or stops
  log = TakeSoundLog();
  EXPECT_EQ(Count(log, "play 21") + Count(log, "stop 20") + Count(log, "play 23"), 0);
  // Only section 1's switch closes: its closing sound replaces its opening one, and section 2's
  // slot 22 must stay silent.
  SetClosed(60001, 1);
  Step();
  log = TakeSoundLog();
  EXPECT_EQ(Count(log, "play 20"), 1);
  EXPECT_EQ(Count(log, "stop 21"), 1);
  EXPECT_EQ(Count(log, "play 22"), 0);
}

TEST_F(Chs8Steps, ReverserContactsFollowTheirBogies) {
  // Indexed by bogie number, with an empty entry 0. Bogies 2 and 4 work the other way round from 1
  // and 3: at direction 1 their second contact closes, not the first.
  const int32_t pairs[5][2] = {{}, {313112, 313134}, {313212, 313234}, {1313212, 1313234}, {1313112, 1313134}};
  // The first contact of each pair at Direction 1 and -1; 9: left as it was.
  struct {
    int32_t Bogie;
    int8_t Direction;
    int First, Second;
  } cases[] = {
      {1, 1, 1, 0}, {1, -1, 0, 1}, {1, 0, 9, 9},  {2, 1, 0, 1}, {2, -1, 1, 0}, {2, 2, 9, 9},
      {3, 1, 1, 0}, {3, -1, 0, 1}, {4, 1, 0, 1},  {4, -1, 1, 0}, {4, 0, 9, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bogie " << c.Bogie << " direction " << int(c.Direction));
    for (int32_t b = 1; b <= 4; ++b) Gear.Bogies[b].Direction = 7;  // leaves every contact
    Gear.Bogies[c.Bogie].Direction = c.Direction;
    for (int32_t b = 1; b <= 4; ++b) {
      // Contacts start at 2, a value the step does not write, so one it left alone can be told
      // from one it opened or closed.
      SetClosed(pairs[b][0], 2);
      SetClosed(pairs[b][1], 2);
    }
    Step();
    EXPECT_EQ(Closed(pairs[c.Bogie][0]), c.First == 9 ? 2 : c.First);
    EXPECT_EQ(Closed(pairs[c.Bogie][1]), c.Second == 9 ? 2 : c.Second);
    for (int32_t b = 1; b <= 4; ++b) {
      if (b == c.Bogie) continue;
      EXPECT_EQ(Closed(pairs[b][0]), 2);
      EXPECT_EQ(Closed(pairs[b][1]), 2);
    }
  }
}

// The first two contacts close on their section's line voltage, open at 19.0 and closed at 19.5.
// The other two need both feeds of their section live: with 22081 and 1951 at 1 contact 22011
// closes, and with either at 0 it opens.
TEST_F(Chs8Steps, LineVoltageRelaysAndAuxiliarySupplyContacts) {
  struct {
    double Volts1, Volts2;
    uint8_t F22081, F1951, F22082, F1952;
    int C85111, C85112, C22011, C22012;
  } cases[] = {
      {19.0, 19.5, 1, 1, 1, 0, 0, 1, 1, 0},
      {19.5, 19.0, 0, 1, 1, 1, 1, 0, 0, 1},
      {25.0, 0.0, 1, 0, 0, 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Volts1 << " " << c.Volts2);
    Gear.Sections[1].LineVoltage = c.Volts1;
    Gear.Sections[2].LineVoltage = c.Volts2;
    Feed(22081, c.F22081);
    Feed(1951, c.F1951);
    Feed(22082, c.F22082);
    Feed(1952, c.F1952);
    Step();
    EXPECT_EQ(Closed(85111), c.C85111);
    EXPECT_EQ(Closed(85112), c.C85112);
    EXPECT_EQ(Closed(22011), c.C22011);
    EXPECT_EQ(Closed(22012), c.C22012);
  }
}

TEST_F(Chs8Steps, HornsVentTheMainReservoirAndCompressorsFillIt) {
  // A horn above 0.5 vents volume 902 through orifice 1: p -= sqrt(p x 6e-6) x 20 / V.
  const float volume = VolumeById(902).Volume;
  ASSERT_GT(volume, 0.0f);
  // The pressure one horn leaves, never below 0. At 8.0 the root is about 0.006928, so a horn
  // takes about 0.13856 divided by the volume in one step.
  const auto vented = [volume](double P) { return std::max(0.0, P - std::sqrt(P * 6e-6) * 20 / volume); };
  struct {
    // 0.5 is the boundary and does not count: the horn is on only above it. The compressor gain
    // adds up by section, 0.3 for the first and 0.1 for the second, so both together give 0.4.
    float Whistle, Typhon;
    uint8_t C1, C2;
    int WhistleOn, TyphonOn;
    int Horns;
    int Compressors;
    const char* CompressorGain;
    int CompressorState;
  } cases[] = {
      {0.6f, 0.5f, 0, 0, 1, 0, 1, 0, "0", 0},
      {0.5f, 3.0f, 1, 1, 0, 1, 1, 2, "0.4", 1},
      {2.0f, 1.0f, 1, 0, 1, 1, 2, 1, "0.3", 1},
      {0.0f, 0.0f, 0, 1, 0, 0, 0, 1, "0.1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Whistle << " " << c.Typhon << " " << int(c.C1) << int(c.C2));
    // Refilled for each row, because the step before has vented or filled it.
    VolumeById(902).Pressure = 8.0f;
    VolumeById(54101).Pressure = c.Whistle;
    VolumeById(54301).Pressure = c.Typhon;
    Feed(22501, c.C1);
    Feed(22502, c.C2);
    Step();
    double p = 8.0;
    // Two horns vent one after the other, the second from the pressure the first left. Rounding to
    // float after each follows the precision the volume keeps its pressure in.
    for (int k = 0; k < c.Horns; ++k) p = static_cast<float>(vented(p));
    p += 0.00286 * c.Compressors;
    // The tolerance covers a few rounding steps of a float near 8, far less than one compressor's
    // 0.00286.
    EXPECT_NEAR(VolumeById(902).Pressure, p, 2e-6);
    EXPECT_EQ(Train.WhistleOn, c.WhistleOn);
    EXPECT_EQ(Train.TyphonOn, c.TyphonOn);
    const std::vector<std::string> log = TakeSoundLog();
    char whistleGain[16], typhonGain[16];
    // The recorder gives gains as text, so the expected gain, a tenth of the horn's pressure, is
    // printed in the same short form: 0.6 becomes 0.06.
    std::snprintf(whistleGain, sizeof whistleGain, "%.3g", c.Whistle / 10.0);
    std::snprintf(typhonGain, sizeof typhonGain, "%.3g", c.Typhon / 10.0);
    EXPECT_EQ(LastGain(log, 29), whistleGain);
    EXPECT_EQ(LastGain(log, 30), typhonGain);
    EXPECT_EQ(Sounds.SoundState[29], c.WhistleOn);
    EXPECT_EQ(Sounds.SoundState[30], c.TyphonOn);
    EXPECT_EQ(LastGain(log, 27), c.CompressorGain);
    EXPECT_EQ(Sounds.SoundState[27], c.CompressorState);
  }
  // An empty reservoir stays at 0 under a horn.
  VolumeById(902).Pressure = 0.0f;
  // Both compressors are off, or they would raise the empty reservoir and hide the result.
  Feed(22501, 0);
  Feed(22502, 0);
  VolumeById(54101).Pressure = 5.0f;
  Step();
  EXPECT_EQ(VolumeById(902).Pressure, 0.0f);
}

TEST_F(Chs8Steps, EptContactsFromTheCommandWhileTheBrakeFeedIsLive) {
  // Commands 1 and 2 close the pair 332112 and 332134, and only 2 closes 2049 as well. Without the
  // feed, or at 0 or -1, the three are open.
  struct {
    int8_t Command;
    uint8_t Fed8963;
    int C332, C2049;
  } cases[] = {{0, 1, 0, 0}, {1, 1, 1, 0}, {2, 1, 1, 1}, {2, 0, 0, 0}, {1, 0, 0, 0}, {-1, 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Command) << " " << int(c.Fed8963));
    CabIndications.EptCommand = c.Command;
    Feed(8963, c.Fed8963);
    Step();
    EXPECT_EQ(Closed(332112), c.C332);
    EXPECT_EQ(Closed(332134), c.C332);
    EXPECT_EQ(Closed(2049), c.C2049);
  }
}

TEST_F(Chs8Steps, LatchesCloseOnLoadCurrentAndResetButtonsOpenThem) {
  const int32_t block1[] = {8601112, 8611112}, block2[] = {8601212, 8611212};
  // The latches start closed because the reset button can only be seen to work by opening them.
  for (int32_t id : block1) SetClosed(id, 1);
  for (int32_t id : block2) SetClosed(id, 1);
  SwitchById(8601).Position = 1;
  Step();
  for (int32_t id : block1) EXPECT_EQ(Closed(id), 0) << id;
  for (int32_t id : block2) EXPECT_EQ(Closed(id), 1) << id;
  SwitchById(8601).Position = 0;
  SwitchById(8602).Position = 1;
  Step();
  for (int32_t id : block2) EXPECT_EQ(Closed(id), 0) << id;

  // Relay 2692's latch, each section: closes on load current only; the button wins while held.
  struct {
    // Coil and Latch are element ids, while Button is a control's id looked up in the cab's table.
    int32_t Coil, Latch, Button;
  } latches[] = {{26921, 2692112, 2691}, {26922, 2692212, 2692}};
  // The rows run in order on one latch and each starts from the state the last one left. The rows
  // with no coil current show it holding: closed after load current, open after the button.
  struct {
    uint8_t Coil;
    int8_t Button;
    int Closed;
  } steps[] = {{rsReturn, 0, 0}, {rsLoad, 0, 1}, {rsNone, 0, 1}, {rsLoad, 1, 0}, {rsNone, 0, 0}};
  for (const auto& l : latches) {
    SetClosed(l.Latch, 0);
    for (const auto& s : steps) {
      SCOPED_TRACE(testing::Message() << l.Coil << " coil " << int(s.Coil) << " button " << int(s.Button));
      Return(l.Coil, s.Coil);
      SwitchById(l.Button).Position = s.Button;
      Step();
      EXPECT_EQ(Closed(l.Latch), s.Closed);
    }
  }
}

// What the mishap's draws from Seed pick: the breakers (one draw of two each) and then the element
// indexes (one draw of ten each), for Presses sections in turn.
struct TPicks {
  // Breakers and Elements hold table indexes, not ids. Two presses merge into the same sets, so an
  // item drawn by either section counts as opened.
  std::set<int32_t> Breakers, Elements;
};
// Repeats the step's own draws, so the order matters: for each press every breaker in turn, then
// every element. A draw is taken even for an item already picked; skipping one would shift every
// later result.
TPicks MishapPicks(uint32_t Seed, int Presses) {
  TPicks picks;
  SetRandSeed(Seed);
  for (int p = 0; p < Presses; ++p) {
    for (int32_t b = 1; b <= Cab.Breakers.Count(); ++b)
      if (Random(2) == 1) picks.Breakers.insert(b);
    for (int32_t e = 1; e <= Circuit.Elements.Count(); ++e)
      if (Random(10) == 1) picks.Elements.insert(e);
  }
  return picks;
}

// The contacts the step writes after its mishap (the motor groups'), which it closes again.
const std::set<int32_t> WrittenAfterTheMishap = {
    71011, 71071, 71021, 71081, 171071, 171011, 171081, 171021,
    71012, 71072, 71022, 71082, 171072, 171012, 171082, 171022,
};

TEST_F(Chs8Steps, MishapUnderLoadOpensExactlyTheDrawnBreakersAndElements) {
  ASSERT_GT(Cab.Breakers.Count(), 10);
  // The element table is looked up by index, so the two ids are turned into indexes first; an
  // index of 0 would mean the id is not loaded.
  const int32_t wire = Circuit.ElementIndex[100], ground = Circuit.ElementIndex[999];
  ASSERT_GT(wire, 0);
  ASSERT_GT(ground, 0);
  // A seed whose draws open the contact wire and the return node among others.
  uint32_t seed = 1;
  // Each element is drawn about once in ten, so both together turn up about once in a hundred
  // seeds. The first press draws the same numbers whether or not a second follows, so a seed found
  // for one press also serves the case of two.
  for (;; ++seed) {
    const TPicks p = MishapPicks(seed, 1);
    if (p.Elements.count(wire) && p.Elements.count(ground)) break;
  }
  // Every breaker is latched and every element closed, so a 0 found afterwards is something the
  // step opened. Element 0 is set to 0 as it lies outside the draws, which begin at 1.
  const auto start = [] {
    SwitchById(26901).Position = 0;
    SwitchById(26902).Position = 0;
    for (TBreaker& b : Cab.Breakers) b.Latched = 1;
    for (TCircuitElement& e : Circuit.Elements) e.Closed = 1;
    Circuit.Elements[0].Closed = 0;
  };
  // What the step leaves without the mishap, from the same start.
  start();
  // Both sections are live but no button is pressed, so this step gives the contacts' ordinary
  // result, the one each element must keep unless it was drawn.
  Feed(2181);
  Feed(2182);
  Step();
  std::vector<uint8_t> without(static_cast<size_t>(Circuit.Elements.Count() + 1));
  for (int32_t i = 1; i <= Circuit.Elements.Count(); ++i) without[static_cast<size_t>(i)] = Circuit.Elements[i].Closed;

  struct {
    const char* Name;
    int8_t Button1, Button2;
    uint8_t Live1, Live2;
    // Presses counts the sections whose button is pressed while their own feed is live. The other
    // section's feed does not help: button 1 with only section 2 live gives 0.
    int Presses;
  } cases[] = {
      {"section 1 under load", 1, 0, 1, 1, 1},
      {"section 2 under load", 0, 1, 1, 1, 1},
      {"both under load", 1, 1, 1, 1, 2},
      {"button 1 without load", 1, 0, 0, 1, 0},
      {"button 2 without load", 0, 1, 1, 0, 0},
      {"load without a button", 0, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPicks picks = MishapPicks(seed, c.Presses);
    start();
    SwitchById(26901).Position = c.Button1;
    SwitchById(26902).Position = c.Button2;
    Feed(2181, c.Live1);
    Feed(2182, c.Live2);
    // Seeded directly before the step, so the step's first draw is the first one MishapPicks made.
    SetRandSeed(seed);
    SetRandomLog(true);
    Step();
    std::vector<int32_t> sizes;
    for (const TRandomLogEntry& e : TakeRandomLog())
      if (!e.Reseed) sizes.push_back(e.N);
    SetRandomLog(false);
    // The exact sequence of draw sizes: for each press a run of twos as long as the breaker table,
    // then a run of tens as long as the element table. With no press it is empty, so the step must
    // not draw at all.
    std::vector<int32_t> wanted;
    for (int p = 0; p < c.Presses; ++p) {
      wanted.insert(wanted.end(), static_cast<size_t>(Cab.Breakers.Count()), 2);
      wanted.insert(wanted.end(), static_cast<size_t>(Circuit.Elements.Count()), 10);
    }
    EXPECT_EQ(sizes, wanted);
    for (int32_t b = 1; b <= Cab.Breakers.Count(); ++b)
      EXPECT_EQ(Cab.Breakers[b].Latched, picks.Breakers.count(b) ? 0 : 1) << "breaker " << b;
    for (int32_t i = 1; i <= Circuit.Elements.Count(); ++i) {
      const TCircuitElement& e = Circuit.Elements[i];
      // A drawn motor group contact still ends closed, because the step writes it again after the
      // mishap.
      const bool opened = picks.Elements.count(i) && !WrittenAfterTheMishap.count(e.Id);
      EXPECT_EQ(e.Closed, opened ? 0 : without[static_cast<size_t>(i)]) << "element " << e.Id << " at " << i;
    }
    if (c.Presses > 0) {
      EXPECT_EQ(Circuit.Elements[wire].Closed, 0);
      EXPECT_EQ(Circuit.Elements[ground].Closed, 0);
    }
    EXPECT_EQ(Circuit.Elements[0].Closed, 0);
  }
}

// With the permission live the field step is the controller position less 4, and 0 for positions
// up to 4: position 7 gives 3, position -2 gives 0.
TEST_F(Chs8Steps, FieldStepFromTheControllerWithThePermissionLive) {
  struct {
    int8_t Controller;
    uint8_t Fed401;
    float Step;
  } cases[] = {{4, 1, 0}, {5, 1, 1}, {7, 1, 3}, {9, 1, 5}, {7, 0, 0}, {-2, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Controller) << " " << int(c.Fed401));
    SwitchById(340211).Position = c.Controller;
    Feed(401, c.Fed401);
    // 9.0 is no result in the table, so a step that failed to write the 0 of an unfed row would be
    // seen.
    Gear.Sections[1].FieldStep = 9.0f;
    Gear.Sections[2].FieldStep = 9.0f;
    Step();
    EXPECT_EQ(Gear.Sections[1].FieldStep, c.Step);
    EXPECT_EQ(Gear.Sections[2].FieldStep, c.Step);
  }
}

TEST_F(Chs8Steps, MotorGroupContactsAndBrakeExcitation) {
  // Traction contacts := 1 - m, braking contacts := m, per bogie.
  const int32_t traction[5][2] = {{}, {71011, 71071}, {171071, 171011}, {171072, 171012}, {71012, 71072}};
  const int32_t braking[5][2] = {{}, {71021, 71081}, {171081, 171021}, {171082, 171022}, {71022, 71082}};
  for (int32_t b = 1; b <= 4; ++b) {
    for (uint8_t m : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(testing::Message() << "bogie " << b << " m " << int(m));
      // The other bogies are put back to 0, so only the bogie under test has its motors off.
      for (int32_t k = 1; k <= 4; ++k) Gear.Bogies[k].MotorsOff = 0;
      Gear.Bogies[b].MotorsOff = m;
      Step();
      for (int32_t id : traction[b]) EXPECT_EQ(Closed(id), 1 - m) << id;
      for (int32_t id : braking[b]) EXPECT_EQ(Closed(id), m) << id;
    }
  }
  // Excitation: C(a) x P(valve) x C(b) / 4 for each bogie's power switches and its section's valve.
  struct {
    // Bogies 1 and 2 take section 1's valve, 3 and 4 section 2's. With both switches closed, 3.0
    // gives 0.75 and 2.0 gives 0.5.
    int32_t Bogie, A, B, Valve;
  } bogies[] = {{1, 28011, 29011, 35801}, {2, 29021, 28021, 35801}, {3, 28022, 29022, 35802}, {4, 29012, 28012, 35802}};
  VolumeById(35801).Pressure = 3.0f;
  VolumeById(35802).Pressure = 2.0f;
  for (const auto& b : bogies) {
    SetClosed(b.A, 1);
    SetClosed(b.B, 1);
  }
  Step();
  EXPECT_FLOAT_EQ(Gear.Bogies[1].BrakeExcitation, 0.75f);
  EXPECT_FLOAT_EQ(Gear.Bogies[2].BrakeExcitation, 0.75f);
  EXPECT_FLOAT_EQ(Gear.Bogies[3].BrakeExcitation, 0.5f);
  EXPECT_FLOAT_EQ(Gear.Bogies[4].BrakeExcitation, 0.5f);
  for (const auto& b : bogies) {
    SCOPED_TRACE(b.Bogie);
    SetClosed(b.A, 0);
    Step();
    EXPECT_EQ(Gear.Bogies[b.Bogie].BrakeExcitation, 0.0f);
    // Closes the first switch again before opening the second, to show that either one alone cuts
    // the excitation.
    SetClosed(b.A, 1);
    SetClosed(b.B, 0);
    Step();
    EXPECT_EQ(Gear.Bogies[b.Bogie].BrakeExcitation, 0.0f);
    SetClosed(b.B, 1);
  }
}

TEST_F(Chs8Steps, HeadlightCabLightAndLineVoltmeter) {
  // Battery 50 V: (50 / 56)^2 = 0.797193878; a quarter of it 0.199298469.
  struct {
    // When both feeds are live 6011 decides, giving the quarter value and not the full one or
    // their sum.
    uint8_t F62501, F6011;
    double Target;
  } cases[] = {{1, 0, 0.797193878}, {0, 1, 0.199298469}, {1, 1, 0.199298469}, {0, 0, 0.0}};
  Gear.Sections[1].BatteryVoltage = 50.0;
  for (const auto& c : cases) {
    // 5.0 lies outside the expected results, so the last row shows the step writing 0 when neither
    // feed is live.
    CabIndications.HeadlightTarget = 5.0;
    Feed(62501, c.F62501);
    Feed(6011, c.F6011);
    Step();
    EXPECT_NEAR(CabIndications.HeadlightTarget, c.Target, 1e-9) << int(c.F62501) << int(c.F6011);
  }
  Gear.Sections[1].LineVoltage = 25.5;
  Feed(6131);
  Feed(8800);
  Step();
  EXPECT_EQ(CabIndications.CabLightOn, 1);
  EXPECT_EQ(Chs8LineVoltmeter, 25.5f);
  Feed(6131, 0);
  Feed(8800, 0);
  Step();
  EXPECT_EQ(CabIndications.CabLightOn, 0);
  EXPECT_EQ(Chs8LineVoltmeter, 0.0f);
}

// Goes through the core's entry points instead of calling the ChS8's steps directly: type 812 must
// lead both of them to this model. The move from 10 to 15 shows the apparatus step ran.
TEST_F(Chs8Steps, ApparatusHookRunsThroughTheCoreDispatch) {
  InstallLocoHooks();
  Cfg.LocomotiveType = 812;
  Phase(1) = 10;
  Valves(Drives[0], High, Low);
  LocoStepApparatus();
  EXPECT_EQ(Phase(1), 15);
  // Opened by hand first, because at phase 15 the per-tick step closes this contact; finding it at
  // 1 shows that step ran too.
  SetClosed(157112, 0);
  LocoStepPerTick();
  EXPECT_EQ(Closed(157112), 1);
}

// --- The per-tick step ------------------------------------------------------------------------

TEST_F(Chs8Steps, CamContactsByPhaseOnBothSections) {
  // The order here is the order of the Closed columns, and ids2 lists section 2's contacts in the
  // same places. At phase 10, for example, columns 1 and 3 close 157112 and 157156 while 157134
  // between them is open.
  const int32_t ids[] = {157112, 157134, 157156, 157178, 1571910, 157111, 157113,
                         157115, 157117, 157119, 157121, 157123, 157125, 157127};
  const int32_t ids2[] = {157212, 157234, 157256, 157278, 1572910, 157211, 157213,
                          157215, 157217, 157219, 157221, 157223, 157225, 157227};
  struct {
    int32_t Phase;
    int Closed[14];
  } cases[] = {
      {10, {1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0}}, {15, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {20, {1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0}}, {25, {1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {30, {0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1}}, {35, {0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {40, {0, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0}}, {45, {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (int32_t section = 1; section <= 2; ++section) {
      SCOPED_TRACE(testing::Message() << "section " << section << " phase " << c.Phase);
      const int32_t* own = section == 1 ? ids : ids2;
      const int32_t* other = section == 1 ? ids2 : ids;
      for (size_t k = 0; k < 14; ++k) {
        SetClosed(ids[k], 2);
        SetClosed(ids2[k], 2);
      }
      Phase(section) = c.Phase;
      // 3 - section is the other section. Holding it off the table proves each section's phase
      // drives only its own contacts.
      Phase(3 - section) = 12;  // off the table: sets nothing
      Tick();
      for (size_t k = 0; k < 14; ++k) {
        EXPECT_EQ(Closed(own[k]), c.Closed[k]) << own[k];
        EXPECT_EQ(Closed(other[k]), 2) << other[k];
      }
    }
  }
}

TEST_F(Chs8Steps, CabLampFollowsItsFeedOnlyWhileTheCircuitsAreReady) {
  Gear.Sections[1].BatteryVoltage = 48.0;
  Feed(6041);
  Tick();
  EXPECT_EQ(Cab.CabLampLevels[0], 48.0);
  Feed(6041, 0);
  // The feed is already off when the circuits stop being ready, so the level staying at 48.0 shows
  // the tick leaves the lamp alone; once they are ready again the same feed brings it to 0.
  Stages.CircuitsReady = 0;
  Tick();
  EXPECT_EQ(Cab.CabLampLevels[0], 48.0);
  Stages.CircuitsReady = 1;
  Tick();
  EXPECT_EQ(Cab.CabLampLevels[0], 0.0);
}

TEST_F(Chs8Steps, LoadAmmeterMovesTowardTheLoadSum) {
  // 40 ticks a second: 3 / 40 = 0.075 of the way each tick. Towards 20 from 0: 1.5, then 2.8875;
  // towards 0 from 10: 9.25, then 8.55625.
  ::Run.TicksPerSecond = 40.0;
  struct {
    float Load;
    // First and Second are the values after one and two ticks; the second tick works from what the
    // first left: 1.5 + (20 - 1.5) x 0.075 = 2.8875. The last row starts at its target and must
    // not drift.
    double From, First, Second;
  } cases[] = {{20.0f, 0.0, 1.5, 2.8875}, {0.0f, 10.0, 9.25, 8.55625}, {20.0f, 20.0, 20.0, 20.0}};
  for (const auto& c : cases) {
    CircuitState.LoadSum = c.Load;
    Chs8LoadSumShown = c.From;
    Tick();
    EXPECT_NEAR(Chs8LoadSumShown, c.First, 1e-9);
    Tick();
    EXPECT_NEAR(Chs8LoadSumShown, c.Second, 1e-9);
  }
}

}  // namespace
}  // namespace chs8_test
