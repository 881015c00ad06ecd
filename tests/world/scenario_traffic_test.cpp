#include "world/scenario_traffic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/fault_tables.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/scenario.h"
#include "world/traffic.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;

// The first seed from which the draws Check makes come out as it wants.
uint32_t SeedFor(const std::function<bool()>& Check) {
  for (uint32_t seed = 1; seed < 20'000'000; ++seed) {
    SetRandSeed(seed);
    if (Check()) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 0;
}

class StepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetTrainState();
    ResetTrafficState();
    ResetScenarioState();
    ResetRunState();
    ResetFaultTables();
    ClearLoadErrors();
    RegisterInstructorEvents();
    Cfg = TConfig{};
    ResetRunValues();
    Cfg.Route = 1;
    for (int i = 1; i <= 200; ++i) {
      TTrackSegment& s = World.Track1.Append();
      s.CatenaryType = i < 100 ? 25 : 3;
    }
  }
  void TearDown() override {
    SetRandomizeFixedSeed(false);
    SetRandomLog(false);
  }
  int8_t Event(int32_t N) { return InstructorEventState(N); }
  int16_t Timer(int32_t N) { return ScenarioTraffic.RandomEventTimers[static_cast<size_t>(N)]; }
};

// A draw of n that Want accepts.
struct TDraw {
  int32_t N;
  std::function<bool(int32_t)> Want;
};
bool Is(int32_t N, int32_t V) { return Random(N) == V; }

// Train kind 1: the oncoming and slow-phase draws miss, r hits, then the outcome's own draws.
uint32_t KindSeed(int32_t R, const std::vector<TDraw>& Then) {
  return SeedFor([&] {
    if (Is(400, 10) || Is(500, 10) || !Is(1500, R)) return false;
    for (const TDraw& d : Then)
      if (!d.Want(Random(d.N))) return false;
    return true;
  });
}

TEST_F(StepTest, NoSceneryDoesNothing) {
  Traffic.TrafficTrain.Speed = 5.0;
  InstructorEventState(EventNoCode) = 1;
  SetRandomLog(true);
  StepScenarioTraffic();
  EXPECT_EQ(Traffic.TrafficTrain.Speed, 5.0);
  EXPECT_EQ(Event(EventNoCode), 1);
  EXPECT_THAT(TakeRandomLog(), ElementsAre());
}

// Every outcome of the train kind's draw r, each from a seed searched for; a timer it sets is
// already lowered by one in the same second.
TEST_F(StepTest, TrainKindOutcomes) {
  auto positive = [](int32_t v) { return v > 0; };
  auto one = [](int32_t v) { return v == 1; };
  struct Case {
    const char* Name;
    int32_t R;
    double SpeedKmh, Voltage;
    std::vector<TDraw> Draws;
    int32_t Event;  // switched on, 0: see below
    int32_t Timer;  // set and lowered, -1 none
  };
  const std::vector<Case> cases = {
      {"voltage down", 14, 30, 25, {}, EventVoltageDown, -1},
      {"voltage up", 15, 0, 25, {}, EventVoltageUp, -1},
      {"track worker", 16, 30, 25, {}, 9, -1},
      {"no code", 17, 30, 25, {{2, one}, {60, positive}}, EventNoCode, 1},
      {"ept down", 18, 50, 25, {{4, [](int32_t v) { return v == 0; }}, {1800, positive}}, EventEptDown, 2},
      {"rain", 19, 0, 25, {{2, one}, {360, positive}}, EventAdhesion, 3},
      {"weak brakes", 20, 0, 25, {{60, positive}}, EventLowBrakePressure, 4},
      {"quick leak", 22, 10, 25, {{30, positive}}, EventQuickLeak, 7},
      {"end cock", 25, 0, 25, {{2, one}}, EventEndCock, -1},
      {"angle", 26, 30, 25, {{3, one}}, 54, -1},
      {"pantograph", 27, 30, 25, {{10, one}}, EventPantograph2Burn, -1},
      {"rail 1500", 28, 30, 25, {{20, one}}, 3, -1},
      {"rail 750", 28, 30, 25, {{20, [](int32_t v) { return v != 1; }}, {20, [](int32_t v) { return v == 2; }}}, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Cfg.Scenery = 1;
    Train.SpeedKmh = c.SpeedKmh;
    World.ContactVoltage = c.Voltage;
    const uint32_t seed = KindSeed(c.R, c.Draws);
    // The timer's value: the last draw again from the same seed.
    int32_t drawn = 0;
    SetRandSeed(seed);
    Random(400), Random(500), Random(1500);
    for (const TDraw& d : c.Draws) drawn = Random(d.N);
    SetRandSeed(seed);
    StepScenarioTraffic();
    EXPECT_EQ(Event(c.Event), 1);
    if (c.Timer >= 0) { EXPECT_EQ(Timer(c.Timer), drawn - 1); }
  }
}

TEST_F(StepTest, TrainKindFaultFogAndExitSignal) {
  Cfg.Scenery = 1;
  AddFaultCandidate(550, tkEarth);
  AddFaultCandidate(3800, tkBreak);
  SetRandSeed(KindSeed(13, {}));
  StepScenarioTraffic();
  ASSERT_EQ(Faults.Troubles.Count(), 1);
  EXPECT_EQ(Faults.Troubles.Snapshot()[0].Id, 550);  // 1 + Random(1): never the last candidate

  SetRandSeed(KindSeed(24, {{300, [](int32_t v) { return v > 0; }}}));
  StepScenarioTraffic();
  EXPECT_EQ(World.FogTarget, 100);

  // r = 21 reseeds: with the test switch the seed is fixed, so the timer's draw is known.
  const uint32_t fixed = SeedFor([] { return Random(120) > 0; });
  SetRandomizeFixedSeed(true, fixed);
  SetRandSeed(fixed);
  const int32_t timer = Random(120);
  SetRandSeed(KindSeed(21, {}));
  SetRandomLog(true);
  StepScenarioTraffic();
  EXPECT_EQ(Event(58), 1);
  EXPECT_EQ(Timer(6), timer - 1);
  const std::vector<TRandomLogEntry> log = TakeRandomLog();
  ASSERT_GE(log.size(), 4u);
  EXPECT_TRUE(log[3].Reseed);
  EXPECT_EQ(log[3].Seed, fixed);
  EXPECT_EQ(log[4].N, 120);
}

// A timer that has run out ends the event it was started for, once; the same events switched on by
// the instructor, with no timer of this step's counting, stay on.
TEST_F(StepTest, RunOutTimersEndTheirOwnEventsOnlyOnce) {
  Cfg.Scenery = 1;
  Train.SpeedKmh = 50;
  const int32_t events[] = {EventNoCode, EventEptDown, EventAdhesion, EventLowBrakePressure, 57, 58, EventQuickLeak};
  for (const bool armed : {true, false}) {
    SCOPED_TRACE(armed ? "started by the step" : "the instructor's");
    ScenarioTraffic = TScenarioTrafficState{};
    ScenarioTraffic.TimerArmed.fill(armed);
    for (int32_t e : events) InstructorEventState(e) = 1;
    World.FogTarget = 1000;
    World.RainTarget = 180;
    SetRandSeed(SeedFor([] { return !Is(400, 10) && !Is(500, 10) && Random(1500) < 13; }));
    StepScenarioTraffic();
    for (int32_t e : events) EXPECT_EQ(Event(e), armed ? 0 : 1) << e;
    EXPECT_EQ(World.FogTarget, armed ? 2000 : 1000);
    EXPECT_EQ(World.RainTarget, armed ? 0 : 180);
    // Run out, they act no more: the instructor's rain that follows stays.
    World.RainTarget = 120;
    SetRandSeed(SeedFor([] { return !Is(400, 10) && !Is(500, 10) && Random(1500) < 13; }));
    StepScenarioTraffic();
    EXPECT_EQ(World.RainTarget, 120);
  }
}

// A timer set to 3 holds its event on through three seconds and ends it in the fourth, each timer
// with its own event; the draws of those seconds start no event of their own.
TEST_F(StepTest, ATimerHoldsItsEventForItsSecondsAndEndsItInTheNext) {
  Cfg.Scenery = 1;
  Train.SpeedKmh = 50;  // "ept_down" ends only above 40 km/h
  const struct {
    int32_t Timer, Event;
  } timers[] = {{1, EventNoCode}, {2, EventEptDown}, {3, EventAdhesion}, {4, EventLowBrakePressure},
                {5, 57},          {6, 58},           {7, EventQuickLeak}};
  for (const auto& t : timers) {
    SCOPED_TRACE(t.Timer);
    ScenarioTraffic = TScenarioTrafficState{};
    ScenarioTraffic.RandomEventTimers[static_cast<size_t>(t.Timer)] = 3;
    ScenarioTraffic.TimerArmed[static_cast<size_t>(t.Timer)] = true;
    for (int32_t e : {EventNoCode, EventEptDown, EventAdhesion, EventLowBrakePressure, 57, 58, EventQuickLeak})
      InstructorEventState(e) = e == t.Event ? 1 : 0;
    SetRandSeed(SeedFor([] {
      for (int second = 0; second < 4; ++second) {
        if (Is(400, 10) || Is(500, 10)) return false;
        const int32_t r = Random(1500);
        if (r >= 13 && r <= 28) return false;
      }
      return true;
    }));
    for (int second = 1; second <= 3; ++second) {
      StepScenarioTraffic();
      EXPECT_EQ(Event(t.Event), 1) << "second " << second;
      EXPECT_EQ(Timer(t.Timer), 3 - second);
    }
    StepScenarioTraffic();
    EXPECT_EQ(Event(t.Event), 0);
  }
}

// Kind 2 runs the traffic train at 100 km/h behind a moving train and 20 km/h otherwise; a slow
// phase gives 70 km/h for Random(300) seconds.
TEST_F(StepTest, TrafficSpeedsByKindAndSlowPhase) {
  Cfg.Scenery = 2;
  SetRandSeed(SeedFor([] { return !Is(400, 10) && !Is(500, 10) && Random(3000) < 13; }));
  Train.SpeedKmh = 50;
  StepScenarioTraffic();
  EXPECT_NEAR(Traffic.TrafficTrain.Speed * 3.6, 100, 1e-9);
  SetRandSeed(SeedFor([] { return !Is(400, 10) && !Is(500, 10) && Random(3000) < 13; }));
  Train.SpeedKmh = 8;
  StepScenarioTraffic();
  EXPECT_NEAR(Traffic.TrafficTrain.Speed, 5.5556, 1e-9);
  const uint32_t slow = SeedFor([] { return !Is(400, 10) && Is(500, 10) && Random(300) > 1 && Random(3000) < 13; });
  SetRandSeed(slow);
  Random(400), Random(500);
  const int32_t timer = Random(300);
  SetRandSeed(slow);
  Train.SpeedKmh = 50;
  StepScenarioTraffic();
  EXPECT_NEAR(Traffic.TrafficTrain.Speed * 3.6, 70, 1e-9);
  EXPECT_EQ(Timer(0), timer - 1);
  // The oncoming unit released by the 1-in-400 draw.
  SetRandSeed(SeedFor([] { return Is(400, 10); }));
  StepScenarioTraffic();
  EXPECT_EQ(Event(EventOncoming), 1);
}

TEST_F(StepTest, ContactVoltageFollowsTheCatenaryAtACurveMark) {
  Cfg.Scenery = 1;
  Train.StripMark = 1;
  Train.TrackPos = 150;
  SetRandSeed(SeedFor([] { return !Is(400, 10) && !Is(500, 10) && Random(1500) < 13; }));
  StepScenarioTraffic();
  EXPECT_EQ(World.ContactVoltage, 3.0);
  Train.TrackPos = 50;
  SetRandSeed(SeedFor([] { return !Is(400, 10) && !Is(500, 10) && Random(1500) < 13; }));
  StepScenarioTraffic();
  EXPECT_EQ(World.ContactVoltage, 29.0);
}

class ScenarioStep : public StepTest {
 protected:
  void SetUp() override {
    StepTest::SetUp();
    Cfg.Scenery = 4;
    ::Run.TimeOfDay = 10 * 3600;
    Scenario.DepartureTime = 0;
  }
};

TEST_F(ScenarioStep, TimetableArrivalAndDeparture) {
  TTimetableEntry& stop = Scenario.Timetable.Append();
  stop.Segment = 10;
  stop.Arrival = 0.4;
  TTimetableEntry& point = Scenario.Timetable.Append();
  point.Segment = 50;
  // The clock's time to the second: a departure at 10:09:04 is not 10:09:00.
  ::Run.TimeOfDay = 10 * 3600 + 7 * 60 + 59.9;
  Train.TrackPos = 11;
  Train.SpeedKmh = 80;  // passing a stop records nothing
  StepScenarioTraffic();
  EXPECT_EQ(Scenario.Timetable[1].ActualArrival, 0.0);
  EXPECT_EQ(Scenario.TimetableIndex, 1);
  Train.SpeedKmh = 0;
  StepScenarioTraffic();
  EXPECT_DOUBLE_EQ(Scenario.Timetable[1].ActualArrival, (10 * 3600 + 7 * 60 + 59) / 86400.0);
  ::Run.TimeOfDay = 10 * 3600 + 9 * 60 + 4.3;
  Train.SpeedKmh = 5;
  StepScenarioTraffic();
  EXPECT_DOUBLE_EQ(Scenario.Timetable[1].ActualDeparture, (10 * 3600 + 9 * 60 + 4) / 86400.0);
  EXPECT_EQ(Scenario.TimetableIndex, 2);
  Train.TrackPos = 49;  // a passing point: its departure at once
  Train.SpeedKmh = 90;
  StepScenarioTraffic();
  EXPECT_GT(Scenario.Timetable[2].ActualDeparture, 0.0);
  EXPECT_EQ(Scenario.TimetableIndex, 3);
  StepScenarioTraffic();  // past the last entry: nothing
  EXPECT_EQ(Scenario.TimetableIndex, 3);
}

// 7 km/h over the limit are tolerated; a limit of 0 is none.
TEST_F(ScenarioStep, OverspeedCrashesOrDerails) {
  World.Track1[20].SpeedLimit = 60;
  World.Track1[30].SpeedLimit = 0;
  struct Case {
    int32_t Head, Tail;
    double Speed;
    uint8_t Crashed, Derailed;
  };
  for (const Case& c : {Case{20, 30, 67.0, 0, 0}, Case{20, 30, 67.5, 1, 0}, Case{30, 20, 67.5, 0, 1},
                        Case{30, 30, 300, 0, 0}}) {
    Train.Crashed = Train.Derailed = 0;
    Train.TrackPos = c.Head;
    Train.TailTrackPos = c.Tail;
    Train.SpeedKmh = c.Speed;
    StepScenarioTraffic();
    EXPECT_EQ(Train.Crashed, c.Crashed) << c.Speed;
    EXPECT_EQ(Train.Derailed, c.Derailed) << c.Speed;
  }
}

TEST_F(ScenarioStep, RemovalRowsDriveTheTrafficTrain) {
  for (auto [segment, speed] : {std::pair{40, 60}, {150, 100}}) {
    Scenario.RemovalSegments.Append() = static_cast<int16_t>(segment);
    Scenario.RemovalSpeeds.Append() = static_cast<int16_t>(speed);
  }
  Scenario.RemovalIndex = 1;
  Traffic.TrafficTrain.Segment = 100;
  StepScenarioTraffic();
  EXPECT_NEAR(Traffic.TrafficTrain.Speed * 3.6, 60, 1e-9);
  Traffic.TrafficTrain.Segment = 150;
  StepScenarioTraffic();
  EXPECT_EQ(Scenario.RemovalIndex, 2);
  StepScenarioTraffic();
  EXPECT_NEAR(Traffic.TrafficTrain.Speed * 3.6, 100, 1e-9);
  EXPECT_EQ(Scenario.RemovalIndex, 2);
}

// Released when the time has come and it would have reached the own train's distance:
// 10 s x 20 m/s + 400 m > 500 m; and only while the line is free.
TEST_F(ScenarioStep, OncomingTrainsAtTheirTimeWhileTheLineIsFree) {
  TObjectType& kind = World.ObjectTypes.Append();
  kind.Name = "chs4kvr";
  kind.Model = 9;
  kind.Texture = 10;
  for (int i = 0; i < 2; ++i) {
    TSceneryOncomingTraffic& t = Scenario.OncomingTraffic.Append();
    t.Time = 10 * 3600 - 10;
    t.Speed = 20;
    t.Coordinate = 500;
    t.VehicleCount = 2;
    t.VehicleNames[1] = "chs4kvr";
    t.VehicleNames[2] = "nope";
    t.VehicleValues[2] = 22;
  }
  Scenario.OncomingTrafficIndex = 1;
  Train.Distance = 300;
  StepScenarioTraffic();
  EXPECT_EQ(Event(EventOncoming), 0);
  Train.Distance = 400;
  InstructorEventState(EventOncoming) = 2;  // a unit still runs
  StepScenarioTraffic();
  EXPECT_EQ(Scenario.OncomingTrafficIndex, 1);
  InstructorEventState(EventOncoming) = 0;
  StepScenarioTraffic();
  // The step hands the entry over; the process tick fills the train and releases it.
  EXPECT_EQ(Event(EventOncoming), 0);
  EXPECT_EQ(Traffic.DueOncomingEntry, 1);
  EXPECT_EQ(Scenario.OncomingTrafficIndex, 2);
  StepScenarioTraffic();  // nothing more while the entry waits
  EXPECT_EQ(Scenario.OncomingTrafficIndex, 2);
  TakeDueOncomingTrain();
  EXPECT_EQ(Event(EventOncoming), 1);
  EXPECT_EQ(Traffic.DueOncomingEntry, 0);
  const TTrafficTrain& o = Traffic.OncomingTrain;
  EXPECT_EQ(o.VehicleCount, 2);
  EXPECT_EQ(o.Vehicles[1].Model, 9);
  EXPECT_EQ(o.Vehicles[1].Texture, 10);
  EXPECT_EQ(o.Vehicles[2].Model, 0);
  EXPECT_EQ(o.Vehicles[2].Spacing, 22);
  EXPECT_FLOAT_EQ(static_cast<float>(o.Speed), 20.0f);
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель nope"));
  InstructorEventState(EventOncoming) = 0;
  StepScenarioTraffic();
  EXPECT_EQ(Scenario.OncomingTrafficIndex, 0);  // no more entries
}

// With departure at 8:00:00 the exit clears from 7:59:56 to 8:00:04.
TEST_F(ScenarioStep, DepartureWindowClearsTheExit) {
  Scenario.DepartureTime = 8 * 3600;
  for (auto [time, held] : {std::pair{8 * 3600 - 5, 1}, {8 * 3600 - 4, 0}, {8 * 3600 + 4, 0}, {8 * 3600 + 5, 1}}) {
    InstructorEventState(58) = 1;
    ::Run.TimeOfDay = time;
    StepScenarioTraffic();
    EXPECT_EQ(Event(58), held) << time;
  }
}

// c(k) = 10000, 1000, 2000 ... 9000: a level at c(k) never fires, one above fires every second.
TEST_F(ScenarioStep, LevelsFireOnlyAboveTheirComparisonValue) {
  EXPECT_EQ(RandomEventThreshold(1), 10000);
  EXPECT_EQ(RandomEventThreshold(2), 1000);
  EXPECT_EQ(RandomEventThreshold(10), 9000);
  Train.SpeedKmh = 30;
  struct Case {
    int32_t Level;
    int16_t Value;
    int32_t Event;
    int8_t State;
  };
  for (const Case& c : {Case{3, 2000, 9, 0}, Case{3, 2001, 9, 1}, Case{10, 9000, EventPantograph2Burn, 0},
                        Case{10, 9001, EventPantograph2Burn, 1}, Case{9, 9000, EventEndCock, 0}}) {
    SetUp();
    Train.SpeedKmh = 30;
    Scenario.RandomEventLevels[static_cast<size_t>(c.Level)] = c.Value;
    StepScenarioTraffic();
    EXPECT_EQ(Event(c.Event), c.State) << c.Level << " " << c.Value;
  }
  // Level 8 above its value: thick fog, and its timer (fixed seed) lowered in the same second.
  SetUp();
  SetRandomizeFixedSeed(true, 99);
  SetRandSeed(99);
  const int32_t timer = Random(300);
  Scenario.RandomEventLevels[8] = 7001;
  StepScenarioTraffic();
  EXPECT_EQ(World.FogTarget, 100);
  EXPECT_EQ(Timer(8), timer > 0 ? timer - 1 : 0);
}

TEST_F(ScenarioStep, TroublesSwitchOnAtTheirSegment) {
  TScenarioTrouble& t = Scenario.ScenarioTroubles.Append();
  t.Segment = 120;
  t.EventIndex = EventEndCock;
  t.Value = 1;
  Train.TrackPos = 119;
  StepScenarioTraffic();
  EXPECT_EQ(Event(EventEndCock), 0);
  Train.TrackPos = 120;
  StepScenarioTraffic();
  EXPECT_EQ(Event(EventEndCock), 1);
}

}  // namespace
