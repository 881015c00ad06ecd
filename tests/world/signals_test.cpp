#include "world/signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "tests/world/temp_data_root.h"
#include "world/instructor_events.h"
#include "world/track.h"
#include "world/traffic.h"
#include "world/world_draw.h"
#include "world/world_files.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// N straight segments of Length m along +X (Dy = 1: along +Y instead), at height Z rising by Rise
// per segment, on line Y0 (X0 for +Y).
std::string Straight(int N, double Length = 10.0, double Offset = 0.0, bool AlongY = false, double Rise = 0.0) {
  std::string text;
  for (int i = 1; i <= N; ++i) {
    const double a = (i - 1) * Length, b = i * Length;
    char line[200];
    if (AlongY)
      std::snprintf(line, sizeof line, "%g,%g,%g,%g,%g,%g,%d,%d,0,3,\r\n", Offset, a, (i - 1) * Rise, Offset, b,
                    i * Rise, i == 1 ? -1 : i - 1, i == N ? -2 : i + 1);
    else
      std::snprintf(line, sizeof line, "%g,%g,%g,%g,%g,%g,%d,%d,0,3,\r\n", a, Offset, (i - 1) * Rise, b, Offset,
                    i * Rise, i == 1 ? -1 : i - 1, i == N ? -2 : i + 1);
    text += line;
  }
  return text;
}

std::vector<int32_t> Blocks(const TSvetofor& S) {
  return {S.BlockSegments.begin() + 1, S.BlockSegments.begin() + 1 + S.BlockSegmentCount};
}

class SignalFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetSignalState();
    ClearLoadErrors();
    Cfg = TConfig{};
    ResetRunValues();
    Cfg.Route = 1;
  }
  // Tracks of N segments (track 2 beside track 1 at Y = 5), the two signal files, then the load.
  void Load(const std::string& S1, const std::string& S2, int N = 40, bool WithKinds = true,
            const std::string& T1 = "", const std::string& T2 = "") {
    Root.WriteText("routes/r/route1.trk", T1.empty() ? Straight(N) : T1);
    Root.WriteText("routes/r/route2.trk", T2.empty() ? Straight(N, 10.0, 5.0) : T2);
    LoadTracks("routes\\r");
    if (WithKinds)
      for (const char* kind : {"signal_enter", "signal_exit", "signal_line", "signal_pred"}) {
        TObjectType& t = World.ObjectTypes.Append();
        t.Name = kind;
        t.Model = 7;
        t.Texture = 8;
      }
    ClearLoadErrors();
    if (!S1.empty()) Root.WriteText("routes/r/svetofor1.dat", S1);
    if (!S2.empty()) Root.WriteText("routes/r/svetofor2.dat", S2);
    LoadSignals("routes\\r");
  }
  const TSvetofor& Sig(int K) const { return Signalling.Signals[static_cast<size_t>(K)]; }
  TempDataRoot Root;
};

TEST(SignalNumbers, LeadingWholeNumberForms) {
  struct Case {
    const char* Text;
    int32_t Value;
  };
  const Case cases[] = {
      {"12", 12},    {"+7", 7},        {"-3", -3},    {"$1F", 31},   {"0x10", 16},        {"0X1a", 26},
      {"12abc", 12}, {"1 2", 1},       {"", 0},       {"abc", 0},    {"$", 0},            {"0x", 0},
      {"$G", 0},     {"007", 7},       {"-$10", -16}, {"12.9", 12},  {"99999999999", INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLeadingInt(c.Text), c.Value) << c.Text;
}

TEST_F(SignalFiles, BothFilesWithCommentsEmptyLinesAndTexts) {
  Load(";отрезок\tтип\r\n5\tab_exit\tН1\t\r\n\r\n$A\tab_line\t11\tY\r\n0x0F\tpb_line\tЧ\r\n",
       "; track 2\r\n30\tab_entr\tЧ2\tI\r\n");
  ASSERT_EQ(Signalling.SignalCount, 4);
  EXPECT_EQ(Signalling.Track1SignalCount, 3);
  EXPECT_EQ(Sig(1).Kind, "ab_exit");
  EXPECT_EQ(Sig(1).PlateText, "Н1");
  EXPECT_EQ(Sig(1).RouteLetter, "");
  EXPECT_EQ(Sig(2).RouteLetter, "Y");
  EXPECT_EQ(Sig(3).PlateText, "Ч");
  EXPECT_EQ(Sig(3).RouteLetter, "");  // a missing fourth field
  EXPECT_EQ(Sig(4).Kind, "ab_entr");
  EXPECT_EQ(Sig(4).RouteLetter, "I");
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(Sig(k).State, AspectRed);
    EXPECT_EQ(Sig(k).Code, 1);
  }
  EXPECT_EQ(Signalling.SignalEnterModel, 7);
  EXPECT_EQ(Signalling.SignalTexture, 8);
  EXPECT_THAT(LoadErrorList(), ElementsAre());
}

// 10 m segments, 5 m steps: a step that ends exactly on a segment's end stays on it, so the walk
// first stands 5 m into every further segment: segment s (s >= 2) is reached at x = 10 (s - 1) + 5.
// The signal stands 2.5 m to the right of the track (-Y when running along +X), facing its trains.
TEST_F(SignalFiles, TrackOnePlacementAndBlocks) {
  Load("5\tab_line\t1\r\n8\tab_line\t3\r\n8\tab_line\t5\r\n", "", 40);
  ASSERT_EQ(Signalling.SignalCount, 3);
  EXPECT_NEAR(Sig(1).X, 45.0, 1e-4);
  EXPECT_NEAR(Sig(1).Y, -2.5, 1e-4);
  EXPECT_NEAR(Sig(1).Yaw, 90.0, 1e-9);
  EXPECT_EQ(Sig(1).Roll, 0.0);
  EXPECT_THAT(Blocks(Sig(1)), ElementsAre(0, 1, 2, 3));  // segments 1..4, minus one
  EXPECT_THAT(Blocks(Sig(2)), ElementsAre(4, 5, 6));
  EXPECT_NEAR(Sig(2).X, 75.0, 1e-4);
  // The same segment again: the same point, an empty block.
  EXPECT_THAT(Blocks(Sig(3)), ElementsAre());
  EXPECT_NEAR(Sig(3).X, Sig(2).X, 1e-9);
}

// Track 2 is walked back from the end of segment N in 10 m steps; a 10 m step lands on the start
// of each segment, so the signal at segment s stands at x = 10 (s - 1), 2.5 m to the right of a
// train running along -X (+Y), and its block holds the segments from N down to s + 1, minus one.
TEST_F(SignalFiles, TrackTwoPlacementAndBlocks) {
  Load("", "37\tab_line\t2\r\n35\tab_entr\tЧ\tY\r\n", 40);
  ASSERT_EQ(Signalling.SignalCount, 2);
  EXPECT_EQ(Signalling.Track1SignalCount, 0);
  EXPECT_THAT(Blocks(Sig(1)), ElementsAre(39, 38, 37));
  EXPECT_THAT(Blocks(Sig(2)), ElementsAre(36, 35));
  EXPECT_NEAR(Sig(1).X, 360.0, 1e-4);
  EXPECT_NEAR(Sig(1).Y, 7.5, 1e-4);
  EXPECT_NEAR(std::fmod(Sig(1).Yaw + 720.0, 360.0), 270.0, 1e-9);  // -270 - 180
}

// Along +Y (heading 90) the signal's yaw is 0 and it stands 2.5 m towards +X; a climb of 1 m in
// 10 m gives the mast a pitch of -asin(0.1) in degrees.
TEST_F(SignalFiles, CurvesAndGradientsTurnTheMast) {
  Load("3\tab_line\t1\r\n", "", 10, true, Straight(10, 10.0, 0.0, true, 1.0), Straight(10, 10.0, 5.0, true));
  ASSERT_EQ(Signalling.SignalCount, 1);
  EXPECT_NEAR(Sig(1).Yaw, 0.0, 1e-6);
  EXPECT_NEAR(Sig(1).X, 2.5, 1e-4);
  EXPECT_NEAR(Sig(1).Pitch, -std::asin(1.0 / std::sqrt(101.0)) * 180.0 / M_PI, 1e-3);
}

// At the route's ends: track 1's last segment (reached 5 m into it, at 395 m) and track 2's first
// (its start, 0 m); the walks stop there.
TEST_F(SignalFiles, SignalsAtTheRouteEnds) {
  Load("40\tab_line\t1\r\n", "1\tab_entr\tЧ\tY\r\n", 40);
  ASSERT_EQ(Signalling.SignalCount, 2);
  EXPECT_NEAR(Sig(1).X, 395.0, 1e-4);
  EXPECT_EQ(Sig(1).BlockSegmentCount, 39);
  EXPECT_EQ(Sig(1).BlockSegments[39], 38);
  EXPECT_NEAR(Sig(2).X, 0.0, 1e-4);
  EXPECT_EQ(Sig(2).BlockSegmentCount, 39);  // segments 40 down to 2
  EXPECT_EQ(Sig(2).BlockSegments[39], 1);
}

TEST_F(SignalFiles, BlockOfMoreThan500EntriesKeepsTheNewestInItsLast) {
  Load("600\tab_line\t1\r\n", "", 600);
  const TSvetofor& s = Sig(1);
  ASSERT_EQ(s.BlockSegmentCount, 500);
  EXPECT_EQ(s.BlockSegments[499], 498);
  EXPECT_EQ(s.BlockSegments[500], 598);  // segments 1..599 walked; 599 - 1 written last
}

TEST_F(SignalFiles, The501stSignalIsRefused) {
  std::string s1, s2;
  for (int i = 0; i < 300; ++i) s1 += "10\tab_line\t1\r\n";
  for (int i = 0; i < 201; ++i) s2 += "5\tab_line\t2\r\n";
  Load(s1, s2, 20);
  EXPECT_EQ(Signalling.SignalCount, 500);
  EXPECT_EQ(Signalling.Track1SignalCount, 300);
  EXPECT_THAT(LoadErrorList(), ElementsAre("routes\\r\\svetofor2.dat, строка 201: больше 500 светофоров"));
}

TEST_F(SignalFiles, SegmentsOffTheTrackAreLineErrorsAndTheRestLoads) {
  Load("0\tab_line\t1\r\nabc\tab_line\t1\r\n41\tab_line\t1\r\n7\tab_line\t3\r\n", "-5\tab_line\t2\r\n40\tab_line\t4\r\n",
       40);
  EXPECT_EQ(Signalling.SignalCount, 2);
  EXPECT_EQ(Signalling.Track1SignalCount, 1);
  EXPECT_THAT(LoadErrorList(), ElementsAre("routes\\r\\svetofor1.dat, строка 1: нет отрезка 0",
                                           "routes\\r\\svetofor1.dat, строка 2: нет отрезка 0",
                                           "routes\\r\\svetofor1.dat, строка 3: нет отрезка 41",
                                           "routes\\r\\svetofor2.dat, строка 1: нет отрезка -5"));
}

// A walk that cannot reach its segment (the track ends early on track 2) stops where the point
// stops moving. Track 2's walk starts at the end of its segment 40, which it does not have: the
// zero record, the origin. The point cannot move from there, so the signal stands 2.5 m beside the
// origin, and its block holds the one segment recorded before the walk stopped (40, minus one).
TEST_F(SignalFiles, AWalkThatCannotGoOnEnds) {
  Load("", "5\tab_line\t2\r\n", 40, true, Straight(40), Straight(20, 10.0, 5.0));
  ASSERT_EQ(Signalling.SignalCount, 1);
  EXPECT_NEAR(Sig(1).X, 0.0, 1e-4);
  EXPECT_NEAR(Sig(1).Y, -2.5, 1e-4);
  EXPECT_EQ(Sig(1).Z, 0.0);
  EXPECT_NEAR(Sig(1).Yaw, -270.0, 1e-9);
  EXPECT_THAT(Blocks(Sig(1)), ElementsAre(39));
  EXPECT_EQ(Sig(1).State, AspectRed);
}

// A height typed as 5000 instead of 50 once made the 5 m walk swing between two segments for
// ever, and a 1.5e10 m segment took billions of steps. The steep and the overlong segment are left
// out of the chain at load; a long legal segment is crossed in a few moves and the signals stand on
// the same 5 m marks as a step-by-step walk gives.
TEST_F(SignalFiles, SteepAndLongSegmentsEndTheWalk) {
  const std::string track1 =
      "0,0,0,10,0,0,-1,2,0,3,\r\n"
      "10,0,0,60,0,5000,1,3,0,3,\r\n"            // left out: far too steep
      "10,0,0,50010,0,0,2,4,0,3,\r\n"            // 50 km: long but legal
      "50010,0,0,1.5e10,0,0,3,5,0,3,\r\n"        // left out: too long
      "50010,0,0,50020,0,0,4,-2,0,3,\r\n";
  Load("3\tab_line\t1\r\n5\tab_line\t2\r\n", ";\r\n", 5, true, track1, Straight(5, 10.0, 5.0));
  ASSERT_EQ(Signalling.Track1SignalCount, 2);
  EXPECT_NEAR(Sig(1).X, 15, 1e-6);  // the first 5 m mark on segment 3, 2.5 m to the right
  EXPECT_NEAR(Sig(1).Y, -2.5, 1e-6);
  EXPECT_THAT(Blocks(Sig(1)), ElementsAre(0));
  EXPECT_NEAR(Sig(2).X, 50015, 1e-6);
  EXPECT_THAT(Blocks(Sig(2)), ElementsAre(2));
  EXPECT_THAT(LoadErrorList(), ElementsAre());  // the track's own errors were cleared before
}

TEST_F(SignalFiles, MissingFilesAndModels) {
  Load("", "", 10, false);
  EXPECT_EQ(Signalling.SignalCount, 0);
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найден файл routes\\r\\svetofor1.dat", "не найден файл routes\\r\\svetofor2.dat",
                                           "не найдена модель signal_enter", "не найдена модель signal_exit",
                                           "не найдена модель signal_line", "не найдена модель signal_pred"));
}

// ------------------------------------------------------------------------------------------------
// The automatic block over signals built in place: signal k's block holds the segments
// 10 (k - 1) + 1 .. 10 k, as segment numbers minus one.

class AutomaticBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetSignalState();
    ResetTrainState();
    ResetTrafficState();
    ResetObstacles();
    RegisterInstructorEvents();
    Cfg = TConfig{};
    ResetRunValues();
    Cfg.Route = 1;
  }
  // Track-1 signals of the given kinds, then Track2 more on track 2.
  void Build(const std::vector<std::string>& Kinds, int Track2 = 0) {
    int k = 0;
    for (const std::string& kind : Kinds) Add(++k, kind);
    Signalling.Track1SignalCount = static_cast<int16_t>(k);
    for (int i = 0; i < Track2; ++i) Add(++k, "ab_line");
    Signalling.SignalCount = static_cast<int16_t>(k);
  }
  void Add(int K, const std::string& Kind) {
    TSvetofor& s = Signalling.Signals[static_cast<size_t>(K)];
    s.Kind = Kind;
    s.BlockSegmentCount = 10;
    for (int i = 1; i <= 10; ++i) s.BlockSegments[static_cast<size_t>(i)] = 10 * (K - 1) + i - 1;
  }
  TSvetofor& Sig(int K) { return Signalling.Signals[static_cast<size_t>(K)]; }
  std::vector<int32_t> States(int First, int Last) {
    std::vector<int32_t> v;
    for (int k = First; k <= Last; ++k) v.push_back(Sig(k).State);
    return v;
  }
  std::vector<int32_t> Codes(int First, int Last) {
    std::vector<int32_t> v;
    for (int k = First; k <= Last; ++k) v.push_back(Sig(k).Code);
    return v;
  }
};

// Clear line: the last signal red, then yellow, green (3), green (4) going back; codes 1, 2, 3, 3.
TEST_F(AutomaticBlock, ClearLineStepsUpFromTheLastRed) {
  Build({"ab_line", "ab_line", "ab_line", "ab_line", "ab_line"});
  Train.TrackPos = 5;  // block of signal 1 (entry 4)
  UpdateSignalAspects();
  EXPECT_THAT(States(1, 5), ElementsAre(4, 4, 3, 2, 1));
  EXPECT_THAT(Codes(1, 5), ElementsAre(3, 3, 3, 2, 1));
  EXPECT_EQ(World.AlsnCode, 3);
}

// A train on segment 25 (entry 24: block of signal 3): signal 2 red with code 1, signal 3 code 0,
// signal 1 yellow with code 2.
TEST_F(AutomaticBlock, TrafficTrainAndObstacleOccupyTheirBlock) {
  struct Case {
    bool Traffic, ObstaclePlaced;
    bool Occupied;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    SetUp();
    Build({"ab_line", "ab_line", "ab_line", "ab_line"});
    Traffic.TrafficTrain.Segment = c.Traffic ? 25 : 0;
    Obstacles.ObstacleSegment = 25;
    Obstacles.ObstaclePlaced = c.ObstaclePlaced;
    Train.TrackPos = 15;
    UpdateSignalAspects();
    if (c.Occupied) {
      EXPECT_THAT(States(1, 4), ElementsAre(2, 1, 2, 1));
      EXPECT_THAT(Codes(1, 4), ElementsAre(2, 1, 0, 1));
      EXPECT_EQ(Sig(3).Free, 0);
      EXPECT_EQ(World.AlsnCode, 1);
    } else {
      EXPECT_THAT(States(1, 4), ElementsAre(4, 3, 2, 1));
      EXPECT_EQ(World.AlsnCode, 3);
    }
  }
}

TEST_F(AutomaticBlock, EntranceAndExitHeldByEvents57And58) {
  Build({"ab_line", "ab_entr", "ab_exit", "ab_line", "ab_line"});
  InstructorEventState(57) = 1;
  UpdateSignalAspects();
  EXPECT_EQ(Sig(2).State, AspectRed);  // "n" fifth: held
  EXPECT_EQ(Sig(1).State, AspectYellow);
  InstructorEventState(57) = 0;
  InstructorEventState(58) = 1;
  UpdateSignalAspects();
  // Signal 3 held red; signal 4's block counts as not clear, so its code stays from before (2).
  EXPECT_THAT(States(1, 5), ElementsAre(3, 2, 1, 2, 1));
  EXPECT_THAT(Codes(1, 5), ElementsAre(3, 2, 1, 2, 1));
}

// The switch rule: event 1 at 1 - I turns a route signal's yellow into two yellows and a brighter
// aspect into the upper flashing yellow; an exit or route signal is red with no code while event 1
// is on. "Y" does the same on its own: yellow to 20, brighter to 21.
TEST_F(AutomaticBlock, SwitchRuleRouteLettersAndKinds) {
  struct Case {
    const char* Kind;
    const char* Letter;
    int8_t Strelka;
    int32_t State, Code;  // of signal 3, which would show yellow (next is the last, red)
  };
  const Case cases[] = {
      {"ab_entr", "", 1, 20, 2},  {"ab_entr", "I", 1, 2, 2},    {"ab_entr", "I", 0, 20, 2},
      {"ab_rout", "", 1, 1, 0},   {"ab_exit", "", 1, 1, 0},     {"ab_rout", "I", 0, 20, 2},
      {"ab_line", "", 1, 2, 2},   {"ab_line", "Y", 0, 20, 2},   {"ab_line", "4", 0, 2, 2},
      {"pb_line", "", 0, 2, 0},   {"ab", "", 1, 2, 2},  // a kind too short to test never matches
  };
  for (const Case& c : cases) {
    SetUp();
    Build({"ab_line", "ab_line", c.Kind, "ab_line"});
    Sig(3).RouteLetter = c.Letter;
    InstructorEventState(EventStrelka) = c.Strelka;
    UpdateSignalAspects();
    EXPECT_EQ(Sig(3).State, c.State) << c.Kind << " " << c.Letter << " " << int(c.Strelka);
    EXPECT_EQ(Sig(3).Code, c.Code) << c.Kind << " " << c.Letter << " " << int(c.Strelka);
  }
}

// "Y" on a signal that would show green: 21, and the signal behind it then shows 22 (code 3),
// and the one behind that, 4 (kept: 22 gives 4).
TEST_F(AutomaticBlock, FlashingYellowsStepBack) {
  Build({"ab_line", "ab_line", "ab_line", "ab_line", "ab_line"});
  Sig(3).RouteLetter = "Y";
  UpdateSignalAspects();
  EXPECT_THAT(States(1, 5), ElementsAre(4, 22, 21, 2, 1));
  EXPECT_THAT(Codes(1, 5), ElementsAre(3, 3, 2, 2, 1));
}

TEST_F(AutomaticBlock, InstructorOverrides) {
  const int32_t expected[4][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  for (int e = 0; e < 4; ++e) {
    SetUp();
    Build({"ab_line", "ab_line", "ab_line"});
    InstructorEventState(EventNoSignal + e) = 1;
    if (e < 3) InstructorEventState(EventNoSignal + e + 1) = 1;  // the lower number wins
    Train.TrackPos = 12;
    UpdateSignalAspects();
    EXPECT_THAT(States(1, 3), ElementsAre(expected[e][0], expected[e][0], expected[e][0]));
    EXPECT_EQ(World.AlsnCode, expected[e][1]);
  }
}

// Route 2 takes the track-2 signals; the strip mark comes from the last entry there and from the
// second entry on route 1, compared with TrackPos itself.
TEST_F(AutomaticBlock, BothRoutesAndTheStripMark) {
  Build({"ab_line", "ab_line"}, 3);
  Train.TrackPos = 11;  // signal 2's second entry is 11
  UpdateSignalAspects();
  EXPECT_EQ(Train.StripMark, 2);
  EXPECT_THAT(States(1, 5), ElementsAre(2, 1, 1, 1, 1));  // track 2 untouched

  Cfg.Route = 2;
  Train.StripMark = 0;
  Train.TrackPos = 39;  // signal 4's last entry
  UpdateSignalAspects();
  EXPECT_EQ(Train.StripMark, 2);
  EXPECT_THAT(States(3, 5), ElementsAre(3, 2, 1));
  EXPECT_EQ(World.AlsnCode, 2);  // segment 39 lies in signal 4's block (entry 38), yellow
}

TEST_F(AutomaticBlock, TheLastMatchingBlockGivesTheCode) {
  Build({"ab_line", "ab_line", "ab_line"});
  Sig(3).BlockSegments[1] = 4;  // segment 5 also in the last signal's block
  Train.TrackPos = 5;
  UpdateSignalAspects();
  EXPECT_EQ(World.AlsnCode, 1);
}

TEST_F(AutomaticBlock, EmptyRangeTouchesNothing) {
  Build({}, 2);
  World.AlsnCode = 3;
  UpdateSignalAspects();
  EXPECT_EQ(World.AlsnCode, 0);
  EXPECT_EQ(Signalling.Signals[0].State, AspectRed);
  EXPECT_EQ(Signalling.Signals[0].Code, 1);
  Cfg.Route = 2;
  Build({"ab_line"});
  World.AlsnCode = 2;
  UpdateSignalLamps();
  EXPECT_EQ(World.AlsnCode, 2);
}

TEST_F(AutomaticBlock, NetworkCodesFromTheServersAspects) {
  Build({"ab_line", "ab_line", "pb_line", "ab_line", "ab_line", "ab_line"});
  const int32_t states[] = {4, 20, 4, 21, 22, 3};
  for (int k = 1; k <= 6; ++k) Sig(k).State = states[k - 1];
  World.AlsnCode = 2;
  Train.TrackPos = 500;  // in no block: the code stays
  UpdateSignalLamps();
  EXPECT_THAT(Codes(1, 6), ElementsAre(3, 2, 0, 2, 3, 1));  // the last is red
  EXPECT_EQ(World.AlsnCode, 2);
  Train.TrackPos = 42;
  UpdateSignalLamps();
  EXPECT_EQ(World.AlsnCode, 3);
}

}  // namespace
