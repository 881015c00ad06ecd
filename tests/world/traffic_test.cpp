#include "world/traffic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/load_errors.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "tests/world/temp_data_root.h"
#include "world/instructor_events.h"
#include "world/track.h"
#include "core/world_state.h"

namespace {

// N segments of 100 m along +X; track 2 runs 4 m beside track 1, except on segments From..To
// where both tracks are one (a single-track stretch). Segment Junction of track 1 is a crossover.
std::string Track(int N, double Y, int From = 0, int To = -1, int Junction = 0) {
  std::string text;
  for (int i = 1; i <= N; ++i) {
    const double y = i >= From && i <= To ? 0.0 : Y;
    char line[200];
    std::snprintf(line, sizeof line, "%d,%g,0,%d,%g,0,%d,%d,%s,3,\r\n", (i - 1) * 100, y, i * 100, y,
                  i == 1 ? -1 : i - 1, i == N ? -2 : i + 1, i == Junction ? "1-2" : "0");
    text += line;
  }
  return text;
}

const char* const Kinds[] = {"plac_wagon", "er9_gol", "er9_pric", "er9_hv", "chs4kvr", "chs8a",
                             "chs8b",      "vl80t_a", "vl80t_b",  "vl82a",  "vl82b"};

class TrafficTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetTrainState();
    ResetTrafficState();
    ResetRunState();
    ClearLoadErrors();
    RegisterInstructorEvents();
    Cfg = TConfig{};
    ResetRunValues();
    Cfg.Route = 1;
    Train.TravelDirection = 1;
    Train.TrackPos = 5;
    int32_t handle = 0;
    for (const char* name : Kinds) {
      TObjectType& t = World.ObjectTypes.Append();
      t.Name = name;
      t.Model = ++handle;  // plac_wagon 1, er9_gol 2 ... in the order above
      t.Texture = 100 + handle;
      t.NightTexture = 200 + handle;
    }
    Lay(200);
  }
  void Lay(int N, int From = 0, int To = -1, int Junction = 0) {
    Root.WriteText("routes/r/route1.trk", Track(N, 0.0, 0, -1, Junction));
    Root.WriteText("routes/r/route2.trk", Track(N, 4.0, From, To));
    LoadTracks("routes\\r");
  }
  static double Kmh(double Ms) { return Ms * 3.6; }
  TempDataRoot Root;
  TTrafficTrain& T = Traffic.TrafficTrain;
  TTrafficTrain& O = Traffic.OncomingTrain;
};

TEST_F(TrafficTest, PlacedAThousandMetresAheadWithItsKindsSpeed) {
  const double speeds[] = {80, 40, 70, 100};
  for (uint8_t scenery = 0; scenery <= 4; ++scenery) {
    ResetTrafficState();
    T.Speed = 3.0;
    Cfg.Scenery = scenery;
    PlaceTrafficTrain();
    EXPECT_NEAR(Kmh(T.Speed), scenery <= 3 ? speeds[scenery] : 3.0 * 3.6, 1e-3) << int(scenery);
  }
  EXPECT_EQ(T.VehicleCount, 1);
  EXPECT_EQ(T.Vehicles[1].Model, 1);
  EXPECT_NEAR(T.Vehicles[1].X, 400 + 1000, 1e-3);  // segment 5 starts at 400 m
  EXPECT_EQ(T.Segment, 14);                         // a move ending on a segment's end stays on it
  // The multiple unit waits: five cars 21 m apart, head and tail models, the middle pantograph up.
  EXPECT_EQ(O.VehicleCount, 5);
  EXPECT_EQ(O.Vehicles[1].Model, 2);
  EXPECT_EQ(O.Vehicles[3].Model, 3);
  EXPECT_EQ(O.Vehicles[5].Model, 4);
  EXPECT_EQ(O.Vehicles[5].Texture, 103);  // the middle car's texture by day
  EXPECT_EQ(O.Vehicles[2].Spacing, 21.0);
  EXPECT_FLOAT_EQ(O.Vehicles[3].Pantograph1[1], 4.4f);
  EXPECT_FLOAT_EQ(O.Vehicles[3].Pantograph1[2], 1.5f);
  EXPECT_FLOAT_EQ(O.Vehicles[2].Pantograph1[2], 0.2f);
  EXPECT_EQ(O.Vehicles[1].Pantograph1[2], 0.0f);
  EXPECT_EQ(O.Speed, 22.0);
}

// 70 km/h, then four and five times 20 km/h less: 50, 30, 10, -10 (it backs), 0.
TEST_F(TrafficTest, InstructorSpeedsTheTrafficTrainUpAndDown) {
  Cfg.Scenery = 2;
  PlaceTrafficTrain();
  const double expected[] = {50, 30, 10, -10, 0};
  for (double v : expected) {
    InstructorEventState(EventTrafficSlower) = 1;
    MoveTrafficTrain();
    EXPECT_EQ(InstructorEventState(EventTrafficSlower), 0);
    EXPECT_NEAR(Kmh(T.Speed), v, 0.01);
  }
  InstructorEventState(EventTrafficFaster) = 1;
  MoveTrafficTrain();
  EXPECT_NEAR(Kmh(T.Speed), 20, 0.01);
  const double x = T.Vehicles[1].X;
  MoveTrafficTrain();
  EXPECT_NEAR(T.Vehicles[1].X - x, 5.5556 / 40, 1e-4);  // a tick's step at 40 ticks a second
  InstructorEventState(EventResetTraffic) = 1;
  MoveTrafficTrain();
  EXPECT_NEAR(Kmh(T.Speed), 70, 0.01);
  EXPECT_NEAR(T.Vehicles[1].X, 1400 + 19.4444 / 40, 1e-3);
}

TEST_F(TrafficTest, RunawayCarsAndRemoval) {
  PlaceTrafficTrain();
  InstructorEventState(EventRunawayWagons) = 1;
  MoveTrafficTrain();
  EXPECT_EQ(InstructorEventState(EventRunawayWagons), 2);
  EXPECT_NEAR(T.Vehicles[1].X, 400 + 10000, 1e-3);
  MoveTrafficTrain();
  EXPECT_NEAR(T.Vehicles[1].X, 10400 - 0.5, 1e-3);  // 20 m/s towards the train, whatever its speed
  Train.Crashed = 1;
  MoveTrafficTrain();
  EXPECT_NEAR(T.Vehicles[1].X, 10400 - 0.5, 1e-3);
  InstructorEventState(EventRemoveTraffic) = 1;
  for (int i = 0; i < 3; ++i) {
    MoveTrafficTrain();
    EXPECT_EQ(InstructorEventState(EventRunawayWagons), 0);
    EXPECT_NEAR(T.Vehicles[1].X, 400 + 15000, 1e-3);
    EXPECT_EQ(InstructorEventState(EventRemoveTraffic), 1);
  }
}

// Released 900 m ahead on the other track, the unit comes towards the train at 22 m/s, its cars
// strung out 21 m behind one another.
TEST_F(TrafficTest, MultipleUnitReleasedRunsAndEnds) {
  PlaceTrafficTrain();
  InstructorEventState(EventOncoming) = 1;
  MoveTrafficTrain();
  EXPECT_EQ(InstructorEventState(EventOncoming), 2);
  // The walk starts from track 1's point 4 m aside, so it lands within a metre of 900 m ahead.
  EXPECT_NEAR(O.Vehicles[1].X, 1300 - 0.55, 1.0);
  EXPECT_NEAR(O.Vehicles[1].Y, 4.0, 1e-6);
  for (int k = 2; k <= 5; ++k) EXPECT_NEAR(O.Vehicles[k].X - O.Vehicles[k - 1].X, 21.0, 1e-3) << k;
  const double x = O.Vehicles[1].X;
  MoveTrafficTrain();
  EXPECT_NEAR(O.Vehicles[1].X, x - 22.0 / 40, 1e-3);

  // Released from segment 121 it stands on segment 129 (12 900 m is that segment's end); with
  // route 1 it ends once the train is more than 20 segments past it.
  InstructorEventState(EventOncoming) = 1;
  Train.TrackPos = 121;
  MoveTrafficTrain();
  EXPECT_EQ(O.Segment, 129);
  Train.TrackPos = 149;
  MoveTrafficTrain();
  EXPECT_EQ(InstructorEventState(EventOncoming), 2);
  Train.TrackPos = 150;
  MoveTrafficTrain();
  EXPECT_EQ(InstructorEventState(EventOncoming), 0);
}

TEST_F(TrafficTest, NoMultipleUnitOnASingleTrack) {
  Lay(200, 10, 20);
  PlaceTrafficTrain();
  InstructorEventState(EventOncoming) = 1;
  MoveTrafficTrain();
  EXPECT_EQ(InstructorEventState(EventOncoming), 0);
}

// Before a crossover it brakes 0.5 m/s a tick and stops at 0, never backing.
TEST_F(TrafficTest, MultipleUnitBrakesToAStopBeforeAJunction) {
  Lay(200, 0, -1, 13);
  PlaceTrafficTrain();
  InstructorEventState(EventOncoming) = 1;
  MoveTrafficTrain();  // now on segment 14, running
  O.Segment = 13;
  O.Speed = 1.2;
  MoveTrafficTrain();
  EXPECT_NEAR(O.Speed, 0.7, 1e-9);
  O.Segment = 13;
  MoveTrafficTrain();
  EXPECT_NEAR(O.Speed, 0.2, 1e-9);
  O.Segment = 13;
  MoveTrafficTrain();
  EXPECT_EQ(O.Speed, 0.0);
  O.Segment = 40;
  MoveTrafficTrain();
  EXPECT_EQ(O.Speed, 22.0);
}

// Each tick the unit runs at the speed it had when the tick began: braking into the junction it
// covers the speed before each 0.5 m/s step, stopped it stands, and on the tick it sets off again
// (the junction gone) it still stands, running 0.55 m a tick from the next.
TEST_F(TrafficTest, MultipleUnitRunsEachTickAtTheSpeedItHadBeforeTheChange) {
  Lay(200, 0, -1, 13);
  PlaceTrafficTrain();
  InstructorEventState(EventOncoming) = 1;
  MoveTrafficTrain();
  ASSERT_EQ(InstructorEventState(EventOncoming), 2);
  // Released 900 m ahead, at the end of segment 13, the crossover: its first run began braking.
  ASSERT_EQ(O.Segment, 13);
  ASSERT_EQ(O.Speed, MultipleUnitSpeed - 0.5);
  int braking = 0, standing = 0;
  for (int tick = 0; tick < 400 && standing < 3; ++tick) {
    const double speed = O.Speed, x = O.Vehicles[1].X;
    MoveTrafficTrain();
    ASSERT_NEAR(x - O.Vehicles[1].X, speed / 40, 1e-9) << "tick " << tick;
    if (O.Speed < speed) ++braking;
    if (speed == 0.0) ++standing;
  }
  EXPECT_EQ(braking, 43);  // 21.5 m/s down to 0 by 0.5 a tick
  ASSERT_EQ(standing, 3);
  EXPECT_EQ(O.Segment, 13);

  Lay(200);  // the junction taken away: the unit sets off
  double x = O.Vehicles[1].X;
  MoveTrafficTrain();
  EXPECT_EQ(O.Vehicles[1].X, x);
  EXPECT_EQ(O.Speed, MultipleUnitSpeed);
  x = O.Vehicles[1].X;
  MoveTrafficTrain();
  EXPECT_NEAR(x - O.Vehicles[1].X, MultipleUnitSpeed / 40, 1e-9);
}

class NetworkTrainTest : public TrafficTest {
 protected:
  void Send(uint16_t Number, int16_t Type, uint16_t Segment, float Speed, uint8_t Wagons) {
    NetTrain.TrainNum = Number;
    NetTrain.LocomotiveType = Type;
    NetTrain.Segment = Segment;
    NetTrain.Speed = Speed;
    NetTrain.WagonsAmount = Wagons;
    UpdateNetworkTrain();
  }
};

TEST_F(NetworkTrainTest, BuiltByLocomotiveType) {
  struct Case {
    int16_t Type;
    uint8_t Wagons;
    int8_t Count;
    int32_t Model1, Model2;
    double Spacing1, Spacing2;
  };
  const Case cases[] = {
      {523, 10, 11, 5, 1, 22.0, 25.0}, {524, 3, 4, 5, 1, 22.0, 25.0},   {812, 5, 7, 6, 7, 16.5, 21.0},
      {880, 5, 7, 8, 9, 16.0, 20.5},   {882, 5, 7, 10, 11, 16.0, 20.5}, {1462, 10, 12, 1, 1, 25.0, 25.0},
      {523, 20, 15, 5, 1, 22.0, 25.0},
  };
  uint16_t number = 0;
  for (const Case& c : cases) {
    Send(++number, c.Type, 30, 10.0f, c.Wagons);
    EXPECT_EQ(O.TrainNum, number);
    EXPECT_EQ(O.VehicleCount, c.Count) << c.Type;
    EXPECT_EQ(O.Vehicles[1].Model, c.Model1) << c.Type;
    EXPECT_EQ(O.Vehicles[2].Model, c.Model2) << c.Type;
    EXPECT_EQ(O.Vehicles[1].Spacing, c.Spacing1) << c.Type;
    EXPECT_EQ(O.Vehicles[2].Spacing, c.Spacing2) << c.Type;
    EXPECT_EQ(InstructorEventState(EventOncoming), 2);
  }
  // Route 1: from the start of track-2 segment 30, moved back by a tick's step.
  EXPECT_NEAR(O.Vehicles[1].X, 2900 - 10.0 / 40, 1e-3);
  EXPECT_NEAR(O.Vehicles[2].X, 2900 - 10.0 / 40 + 22.0, 1e-3);
}

TEST_F(NetworkTrainTest, SameNumberNoTrainAndBadRecords) {
  Send(7, 523, 30, 10.0f, 2);
  const double x = O.Vehicles[1].X;
  Send(7, 812, 60, 20.0f, 9);  // the same number: only the speed is taken
  EXPECT_EQ(O.VehicleCount, 3);
  EXPECT_NEAR(O.Vehicles[1].X, x - 20.0 / 40, 1e-3);
  Send(0, 523, 30, 10.0f, 2);
  EXPECT_EQ(O.TrainNum, 0);
  EXPECT_EQ(InstructorEventState(EventOncoming), 0);
  for (const auto& [segment, speed] : {std::pair<uint16_t, float>{201, 10.0f}, {0, 10.0f},
                                       {30, std::numeric_limits<float>::quiet_NaN()}, {30, 150.0f}}) {
    Send(9, 523, segment, speed, 2);
    EXPECT_EQ(O.TrainNum, 0) << segment << " " << speed;
    EXPECT_EQ(InstructorEventState(EventOncoming), 0);
  }
  Send(9, 523, 30, 10.0f, 2);
  Send(9, 523, 30, 1e9f, 2);  // a wild speed under the same number keeps the last one
  EXPECT_NEAR(O.Speed, 10.0, 1e-6);
}

}  // namespace
