#include "world/track.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "tests/world/temp_data_root.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const double Deg = 180.0 / std::numbers::pi;
const double Base53 = std::acos(0.6) * Deg;  // 53.13 degrees: the 3-4-5 triangle

// Track 1 turns through every heading quadrant; track 2 runs beside it, climbs down and turns.
//   1: (0,0,0)->(100,0,0)       heading 0
//   2: (100,0,0)->(100,50,5)    heading 90, climbing
//   3: (100,50,5)->(70,90,5)    -X +Y
//   4: (70,90,5)->(40,50,5)     -X -Y
//   5: (40,50,5)->(70,10,5)     +X -Y, end of track
const char* const Route1 =
    "0,0,0,100,0,0,-1,2,0,3,1000;\r\n"
    "100,0,0,100,50,5,1,3,750,3,\r\n"
    "100,50,5,70,90,5,2,4,1-2,25,\r\n"
    "70,90,5,40,50,5,3,5,0,25,\r\n"
    "40,50,5,70,10,5,4,-2,0,25,\r\n";
const char* const Route2 =
    "0,5,0,100,5,0,-1,2,0,3,\r\n"
    "100,5,0,200,5,-10,1,3,0,3,\r\n"
    "200,5,-10,170,-35,-10,2,4,0,3,\r\n"
    "170,-35,-10,170,-85,-10,3,5,0,3,\r\n"
    "170,-85,-10,170,-135,-10,4,-2,0,3,\r\n";

// n straight 10 m segments along +X.
std::string Straight(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += std::to_string((i - 1) * 10) + ",0,0," + std::to_string(i * 10) + ",0,0," +
            std::to_string(i == 1 ? -1 : i - 1) + "," + std::to_string(i == n ? -2 : i + 1) +
            ",0,3,\r\n";
  }
  return text;
}

class TrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ClearLoadErrors();
  }
  void Load(const std::string& R1, const std::string& R2) {
    Root.WriteText("routes/line/route1.trk", R1);
    Root.WriteText("routes/line/route2.trk", R2);
    LoadTracks("routes\\line");
  }
  TempDataRoot Root;
};

struct MoveCase {
  const char* Name;
  double X, Y, Z;
  int32_t Seg;
  double Distance;
  uint8_t Route, Crossover;
  double ExpX, ExpY, ExpZ;
  int32_t ExpSeg;
  double ExpHeading, ExpPitch;
};

TEST_F(TrackTest, MovesFollowTheTrackGeometry) {
  Load(Route1, Route2);
  ASSERT_THAT(LoadErrorList(), ElementsAre());
  const double seg2Len = std::sqrt(2525.0);
  const double seg2Pitch = std::asin(5.0 / seg2Len);
  const double down = std::asin(-10.0 / std::sqrt(10100.0));
  const MoveCase cases[] = {
      {"inside a segment", 0, 0, 0, 1, 30, 1, 0, 30, 0, 0, 1, 0, 0},
      {"onto the far end, inclusive", 90, 0, 0, 1, 10, 1, 0, 100, 0, 0, 1, 0, 0},
      {"across an end: angles of the start segment", 90, 0, 0, 1, 20, 1, 0, 100, 10,
       10 * 5 / seg2Len, 2, 0, 0},
      {"boundary within the tolerance", 90, 0, 0, 1, 10.00005, 1, 0, 100, 0, 0, 2, 0, 0},
      // Distances are along the ground across segment ends too: segment 2 counts 50 m, not its
      // 50.25 m slope.
      {"several segments in one move", 0, 0, 0, 1, 100 + 50 + 50 + 50 + 25, 1, 0, 55, 30, 5, 5, 0, 0},
      {"past the last segment", 40, 50, 5, 5, 60, 1, 0, 40, 50, 5, 5, 360 - Base53, 0},
      {"back past the first segment", 10, 0, 0, 1, -20, 1, 0, 10, 0, 0, 1, 0, 0},
      {"backwards across an end", 100, 0, 0, 2, -10, 1, 0, 90, 0, 0, 1, 90, seg2Pitch},
      {"heading +X +Y, climbing", 100, 0, 0, 2, 0, 1, 0, 100, 0, 0, 2, 90, seg2Pitch},
      {"heading -X +Y", 100, 50, 5, 3, 0, 1, 0, 100, 50, 5, 3, 180 - Base53, 0},
      {"heading -X -Y", 70, 90, 5, 4, 0, 1, 0, 70, 90, 5, 4, 180 + Base53, 0},
      {"heading +X -Y", 40, 50, 5, 5, 0, 1, 0, 40, 50, 5, 5, 360 - Base53, 0},
      {"route 2 walks track 2, turned round", 150, 5, -5, 2, -10, 2, 0, 140, 5,
       -5 + 10 * 10 / std::sqrt(10100.0), 2, 180, -down},
      {"route 2 on -X -Y gives 360 + base", 200, 5, -10, 3, 0, 2, 0, 200, 5, -10, 3, 360 + Base53,
       0},
      {"route 2 backwards onto track 2's first segment", 100, 5, 0, 2, -30, 2, 0, 70, 5, 0, 1,
       180, -down},
      {"crossover on route 1 walks track 2", 0, 5, 0, 1, 10, 1, 1, 10, 5, 0, 1, 0, 0},
      {"crossover on route 2 walks track 1", 50, 0, 0, 1, -10, 2, 1, 40, 0, 0, 1, 180, 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    double x = c.X, y = c.Y, z = c.Z, heading = -1, pitch = -1;
    int32_t seg = c.Seg;
    MoveAlongTrack(x, y, z, c.Distance, heading, pitch, seg, c.Route, c.Crossover);
    EXPECT_NEAR(x, c.ExpX, 1e-4);
    EXPECT_NEAR(y, c.ExpY, 1e-4);
    EXPECT_NEAR(z, c.ExpZ, 1e-4);
    EXPECT_EQ(seg, c.ExpSeg);
    EXPECT_NEAR(heading, c.ExpHeading, 1e-9);
    EXPECT_NEAR(pitch, c.ExpPitch, 1e-9);
  }
}

TEST_F(TrackTest, AMoveOfZeroRefreshesTheAnglesOfTheNewSegment) {
  Load(Route1, Route2);
  double x = 90, y = 0, z = 0, heading = 0, pitch = 0;
  int32_t seg = 1;
  MoveAlongTrack(x, y, z, 20, heading, pitch, seg, 1, 0);
  EXPECT_EQ(heading, 0);
  MoveAlongTrack(x, y, z, 0, heading, pitch, seg, 1, 0);
  EXPECT_EQ(seg, 2);
  EXPECT_NEAR(heading, 90, 1e-9);
  EXPECT_GT(pitch, 0);
}

TEST_F(TrackTest, SegmentsOutsideTheTrackMoveNothing) {
  Load(Route1, "0,5,0,100,5,0,-1,-2,0,3,\r\n");  // track 2 shorter than track 1
  for (int32_t start : {0, 4, 99, -7}) {
    double x = 3, y = 4, z = 5, heading = 77, pitch = 0.5;
    int32_t seg = start;
    MoveAlongTrack(x, y, z, 10, heading, pitch, seg, 2, 0);
    EXPECT_EQ(seg, start);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(heading, 77);
    EXPECT_EQ(pitch, 0.5);
  }
  EXPECT_EQ(World.Track2[4].Radius, "");  // reads past the end give the zero record
  EXPECT_THAT(LoadErrorList(), ElementsAre(HasSubstr("route2.trk короче route1.trk")));
}

TEST_F(TrackTest, AFifteenKilometreMoveIsWalkedInOneCall) {
  Load(Straight(1500), Straight(1500));
  double x = 0, y = 0, z = 0, heading = 0, pitch = 0;
  int32_t seg = 1;
  MoveAlongTrack(x, y, z, 14995, heading, pitch, seg, 1, 0);
  EXPECT_EQ(seg, 1500);
  EXPECT_NEAR(x, 14995, 1e-3);
  MoveAlongTrack(x, y, z, -14990, heading, pitch, seg, 1, 0);
  EXPECT_EQ(seg, 1);
  EXPECT_NEAR(x, 5, 1e-3);
}

TEST_F(TrackTest, ReadsTheFieldsOfALine) {
  Load("0,0,0,10,0,0,-1,2,0,3,\r\n"
       "10,0,0,20,0,0,1,3,-1000,1,1250;\r\n"
       "20;0;0;30.5;0;-1.25;2;4;2-1,25;77;ignored;\r\n"
       "30.5,0,-1.25,40,0,0,3,-2,1+22xyz,3\r\n",
       "0,0,0,10,0,0,-1,2,,,\r\n" + Straight(4).substr(Straight(4).find('\n') + 1));
  ASSERT_THAT(LoadErrorList(), ElementsAre());
  ASSERT_EQ(World.Track1.Count(), 4);
  const TTrackSegment& s1 = World.Track1[1];
  EXPECT_EQ(s1.X2, 10.0f);
  EXPECT_EQ(s1.Prev, -1);
  EXPECT_EQ(s1.Next, 2);
  EXPECT_EQ(s1.Radius, "0");
  EXPECT_EQ(s1.CatenaryType, 3);
  EXPECT_EQ(s1.Coordinate, 0);
  EXPECT_EQ(World.Track1[2].Coordinate, 1250);
  EXPECT_EQ(World.Track1[2].Radius, "-1000");
  const TTrackSegment& s3 = World.Track1[3];
  EXPECT_EQ(s3.X2, 30.5f);
  EXPECT_EQ(s3.Z2, -1.25f);
  EXPECT_EQ(s3.Radius, "2-1");
  EXPECT_EQ(s3.CatenaryType, 25);
  EXPECT_EQ(s3.Coordinate, 77);
  // The last field has no separator after it and is lost; the radius keeps five characters.
  EXPECT_EQ(World.Track1[4].CatenaryType, 0);
  EXPECT_EQ(World.Track1[4].Radius, "1+22x");
  EXPECT_EQ(World.Track2[1].CatenaryType, 0);
}

TEST_F(TrackTest, BrokenLinesAreReportedAndKeepTheNumbering) {
  Load("0,0,0,10,0,0,-1,2,0,3,\r\n"
       "x,0,0,20,0,0,1,3,0,3,\r\n"
       "\r\n"
       "20,0,0,30,0,0,3,5,0,3,\r\n"
       "30,0,0,40,0,0,4,9,0,3,\r\n",
       "0,0,0,10,0,0,-1,2,0,3,\r\n"
       "0,0,0,10,0,0,1,-2,0,3,7.5,\r\n"
       "0,0,0,10,0,0,1,-2,0,3,1,2,3,\r\n"
       "0,0,0,10,0,0,-1,-2,0,3,\r\n"
       "0,0,0,10,0,0,-1,-2,0,3,\r\n");
  EXPECT_THAT(LoadErrorList(),
              ElementsAre("routes\\line\\route1.trk, строка 2: неверное поле 1",
                          "routes\\line\\route1.trk, строка 3: мало полей",
                          "routes\\line\\route1.trk, строка 5: нет отрезка 9",
                          "routes\\line\\route2.trk, строка 2: неверное поле 11",
                          "routes\\line\\route2.trk, строка 3: лишние поля"));
  EXPECT_EQ(World.Track1.Count(), 5);
  EXPECT_EQ(World.Track1[4].X1, 20.0f);  // still line 4
  EXPECT_EQ(World.Track1[1].Next, -2);   // a broken neighbour ends the track
  EXPECT_EQ(World.Track1[5].Next, -2);
  EXPECT_EQ(World.Track2.Count(), 5);
}

TEST_F(TrackTest, ZeroLengthSegmentsAreLeftOutOfTheChain) {
  Load("0,0,0,10,0,0,-1,2,0,3,\r\n"
       "10,0,0,10,0,4,1,3,0,3,\r\n"
       "10,0,4,10,0,4,2,4,0,3,\r\n"
       "10,0,4,20,0,4,3,-2,0,3,\r\n",
       Straight(4));
  EXPECT_THAT(LoadErrorList(),
              ElementsAre("routes\\line\\route1.trk, строка 2: отрезок нулевой длины",
                          "routes\\line\\route1.trk, строка 3: отрезок нулевой длины"));
  EXPECT_EQ(World.Track1[1].Next, 4);
  EXPECT_EQ(World.Track1[4].Prev, 1);
  double x = 5, y = 0, z = 0, heading = 0, pitch = 0;
  int32_t seg = 1;
  MoveAlongTrack(x, y, z, 10, heading, pitch, seg, 1, 0);
  EXPECT_EQ(seg, 4);
  EXPECT_NEAR(x, 15, 1e-6);
  EXPECT_NEAR(z, 4, 1e-6);
  EXPECT_FALSE(std::isnan(heading) || std::isnan(pitch));
}

// Two segments of 1e-30 m joined in a ring once made every move walk a million steps; a
// coordinate of 1e39 became an infinity in single precision and stopped the train before it.
TEST_F(TrackTest, TinySegmentsRingsAndOverlargeCoordinatesAreLoadErrors) {
  Load("0,0,0,10,0,0,-1,2,0,3,\r\n"
       "0,0,0,1e-30,0,0,1,3,0,3,\r\n"       // the ring of two 1e-30 m segments, 2 <-> 3
       "1e-30,0,0,0,0,0,2,2,0,3,\r\n"
       "10,0,0,10.0009,0,0,3,5,0,3,\r\n"    // 0.9 mm: short of the 1 mm a segment needs
       "10,0,0,1e39,0,0,4,6,0,3,\r\n"       // beyond single precision
       "10,0,0,inf,0,0,5,7,0,3,\r\n"        // not finite
       "10,0,0,20,0,nan,6,8,0,3,\r\n"
       "10,0,0,20,0,0,7,9,0,3,\r\n"
       "20,0,0,30,0,0,8,10,0,3,\r\n"
       "30,0,0,40,0,0,9,8,0,3,\r\n",       // 8 -> 9 -> 10 -> 8: a ring of real segments
       Straight(10));
  const std::string f = "routes\\line\\route1.trk, строка ";
  EXPECT_THAT(LoadErrorList(),
              ElementsAre(f + "2: отрезок короче 1 мм", f + "3: отрезок короче 1 мм",
                          f + "4: отрезок короче 1 мм", f + "5: неверное поле 4",
                          f + "6: неверное поле 4", f + "7: неверное поле 6",
                          f + "10: цепь отрезков замыкается на отрезок 8"));
  // Every line keeps its number; what is left out of the chain is stepped over or cut.
  EXPECT_EQ(World.Track1.Count(), 10);
  EXPECT_EQ(World.Track1[1].Next, TrackEnd);  // everything after segment 1 up to 8 is gone
  EXPECT_EQ(World.Track1[8].Prev, TrackStart);
  EXPECT_EQ(World.Track1[10].Next, TrackEnd);
  // A move of 1000 km from segment 8 ends at the end of segment 10 where the ring was cut.
  double x = 10, y = 0, z = 0, heading = 0, pitch = 0;
  int32_t seg = 8;
  MoveAlongTrack(x, y, z, 1e6, heading, pitch, seg, 1, 0);
  EXPECT_EQ(seg, 10);
  EXPECT_NEAR(x, 30, 1e-6);  // stopped on the start of segment 10: its box cannot hold the rest
  // Segment 1 ends the track: the move stays on it.
  x = 5, seg = 1;
  MoveAlongTrack(x, y, z, 1e6, heading, pitch, seg, 1, 0);
  EXPECT_EQ(seg, 1);
  EXPECT_EQ(x, 5);
  for (int32_t i = 1; i <= 10; ++i) EXPECT_TRUE(std::isfinite(World.Track1[i].X2)) << i;
}

TEST_F(TrackTest, MissingFilesAreLoadErrors) {
  Root.WriteText("routes/line/route1.trk", Route1);
  LoadTracks("routes\\line");
  EXPECT_EQ(World.Track1.Count(), 5);
  EXPECT_EQ(World.Track2.Count(), 0);
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найден файл routes\\line\\route2.trk"));
}

// A segment of the chain 1..N along +X: its ground length taken from X, any rise.
struct ShapeSegment {
  double Ground, Rise;
};

// Builds track 1 (and the same as track 2) straight from segments, bypassing the loader, so that the
// move is checked on shapes the loader would refuse as well.
void BuildTrack(const std::vector<ShapeSegment>& Shape) {
  for (TTable<TTrackSegment>* track : {&World.Track1, &World.Track2}) {
    track->Reset();
    double x = 0, z = 0;
    const auto n = static_cast<int32_t>(Shape.size());
    for (int32_t i = 1; i <= n; ++i) {
      TTrackSegment& s = track->Append();
      s.X1 = static_cast<float>(x), s.Z1 = static_cast<float>(z);
      x += Shape[static_cast<size_t>(i - 1)].Ground;
      z += Shape[static_cast<size_t>(i - 1)].Rise;
      s.X2 = static_cast<float>(x), s.Z2 = static_cast<float>(z);
      s.Prev = i == 1 ? TrackStart : i - 1;
      s.Next = i == n ? TrackEnd : i + 1;
    }
  }
}

// Where a point stands along the chain: the ground lengths of the segments before its own, plus
// its ground distance from its segment's start.
double ChainPosition(const TTable<TTrackSegment>& Track, int32_t Seg, double X) {
  double before = 0;
  for (int32_t i = 1; i < Seg; ++i) before += Track[i].X2 - Track[i].X1;
  return before + (X - Track[Seg].X1);
}

// A height step of 5000 m on a 50 m segment once made a move across its end go backwards, and the
// signal walk swing between two segments for ever. Now the rest across an end is measured along
// the ground as inside a segment: forwards ends ahead, backwards behind, by the whole distance
// wherever the track goes on.
TEST_F(TrackTest, EveryMoveEndsOnItsOwnSideWhateverTheSegments) {
  const struct {
    const char* Name;
    std::vector<ShapeSegment> Shape;
  } shapes[] = {
      {"steep: 45 degrees", {{100, 0}, {50, 50}, {100, 0}}},
      {"near-vertical: 50 m climbing 5000 m", {{100, 0}, {50, 4950}, {100, 0}}},
      {"near-vertical downhill", {{100, 0}, {50, -4950}, {100, 0}}},
      {"long: 1e6 m", {{100, 0}, {1e6, 30}, {100, 0}}},
      {"short: 2 mm and 0.1 mm", {{100, 0}, {0.002, 0.001}, {0.0001, 0}, {100, 0}}},
      {"mixed", {{10, 0}, {0.5, 3}, {20, -20}, {1, 900}, {30, 0}}},
  };
  const double distances[] = {0.3, 5, 10, 49.9, 60, 250, 5000};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    BuildTrack(shape.Shape);
    const TTable<TTrackSegment>& track = World.Track1;
    const double total = ChainPosition(track, track.Count(), track[track.Count()].X2);
    const double lastStart = ChainPosition(track, track.Count(), track[track.Count()].X1);
    for (int32_t seg = 1; seg <= track.Count(); ++seg) {
      for (const double at : {0.0, 0.5}) {
        const double x0 = track[seg].X1 + at * (track[seg].X2 - track[seg].X1);
        const double from = ChainPosition(track, seg, x0);
        for (const double magnitude : distances) {
          for (const double d : {magnitude, -magnitude}) {
            double x = x0, y = 0, z = track[seg].Z1 + at * (track[seg].Z2 - track[seg].Z1);
            double heading = 0, pitch = 0;
            int32_t s = seg;
            EXPECT_TRUE(MoveAlongTrack(x, y, z, d, heading, pitch, s, 1, 0));
            const double to = ChainPosition(track, s, x);
            SCOPED_TRACE("segment " + std::to_string(seg) + " at " + std::to_string(at) + " by " +
                         std::to_string(d));
            if (d > 0) {
              EXPECT_GE(to, from - 1e-3);
              EXPECT_LE(to, from + d + 1e-3);
              if (from + d < lastStart) {
                EXPECT_NEAR(to, from + d, 1e-3 + 1e-7 * total);
              }
            } else {
              EXPECT_LE(to, from + 1e-3);
              EXPECT_GE(to, from + d - 1e-3);
              if (from + d > track[1].X2) {
                EXPECT_NEAR(to, from + d, 1e-3 + 1e-7 * total);
              }
            }
            EXPECT_TRUE(std::isfinite(z));
          }
        }
      }
    }
  }
}

// A segment taken out of the chain is out of every link, its own included: two sub-millimetre
// segments linked to each other once made every move from them walk a million steps. Steep and
// overlong segments are left out the same way.
TEST_F(TrackTest, SegmentsLeftOutLinkNowhereAndCarryNothing) {
  Load("0,0,0,50,0,0,-1,2,0,3,\r\n"
       "50,0,0,100,0,5000,1,3,0,3,\r\n"          // a height typed as 5000 instead of 50
       "100,0,5000,1.5e10,0,0,2,6,0,3,\r\n"      // an end typed far off
       "0,0,0,0.0004,0,0,5,5,0,3,\r\n"           // two 0.4 mm segments linked to each other
       "0.0004,0,0,0.0008,0,0,4,4,0,3,\r\n"
       "50,0,0,150,0,1,3,-2,0,3,\r\n"            // a real climb of 1 m in 100 m stays
       "150,0,1,151,0,3,6,-2,0,3,\r\n",           // a short segment climbing 2 m in 1 m
       Straight(7));
  const std::string f = "routes\\line\\route1.trk, строка ";
  EXPECT_THAT(LoadErrorList(),
              ElementsAre(f + "2: уклон отрезка больше 1000 ‰", f + "3: отрезок длиннее 100000 м",
                          f + "4: отрезок короче 1 мм", f + "5: отрезок короче 1 мм",
                          f + "7: уклон отрезка больше 1000 ‰"));
  for (int32_t i : {2, 3, 4, 5, 7}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(World.Track1[i].Next, TrackEnd);
    EXPECT_EQ(World.Track1[i].Prev, TrackStart);
    EXPECT_FALSE(SegmentCarries(i, 1, 0));
    double x = World.Track1[i].X1, y = 0, z = World.Track1[i].Z1, heading = 0, pitch = 0;
    int32_t seg = i;
    EXPECT_TRUE(MoveAlongTrack(x, y, z, 1e5, heading, pitch, seg, 1, 0));
    EXPECT_EQ(seg, i);
    EXPECT_EQ(x, World.Track1[i].X1);
  }
  EXPECT_EQ(World.Track1[1].Next, 6);  // the neighbours are joined around what is left out
  EXPECT_EQ(World.Track1[6].Prev, 1);
  EXPECT_TRUE(SegmentCarries(6, 1, 0));
  double x = 10, y = 0, z = 0, heading = 0, pitch = 0;
  int32_t seg = 1;
  MoveAlongTrack(x, y, z, 90, heading, pitch, seg, 1, 0);
  EXPECT_EQ(seg, 6);
  EXPECT_NEAR(x, 100, 1e-6);
}

TEST_F(TrackTest, AnEmptyTrackFileIsNamed) {
  Load("", Straight(3));
  EXPECT_THAT(LoadErrorList(), ElementsAre("пустой файл routes\\line\\route1.trk"));
  EXPECT_EQ(World.Track1.Count(), 0);
}

}  // namespace
