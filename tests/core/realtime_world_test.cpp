// Whole runs in real time with the railway around the train: a scenario whose rain and fog levels
// are due every second, with an oncoming train and timetable stops, and a train kind with the
// instructor's multiple unit. The scenario and train-kind steps run in stage A while the process
// tick moves the trains, the weather and the clock. These runs are also built with ThreadSanitizer
// (realtime_tsan_tests), where any data race between the two threads stops the run.
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/run_fixture.h"
#include "world/scenario.h"
#include "world/traffic.h"

namespace run_test {
namespace {

constexpr uint8_t Minus = 189;

using RealTimeWorld = RealTimeRun;

// Rain (level 6) and thick fog (level 8) due every second; the train stands at station A (segment
// 5) from 10:00 and leaves when the console sets it going; an oncoming train of two cars at
// 200 km/h is due at once, and a second one a minute later.
std::string RainFogScenario() {
  std::string header1;
  for (int i = 0; i < 12; ++i) header1 += "*\t";
  return "; test\r\n" + header1 + "10\t0\r\n" +
         "10\t0\t0\t0\t0\t0\t0\t6000\t0\t8000\t0\t0\t0\r\n"
         "[timetable]\r\n"
         "5\tСтанция А\t10.00\t10.00\r\n"
         "25\tСтанция Б\t10.30\t10.31\r\n"
         "[oncoming traffic]\r\n"
         "1\t9\t0\t200\t0\tplac_wagon\t0\tplac_wagon\t25\r\n"
         "2\t10\t1\t200\t0\tplac_wagon\t0\r\n";
}

TEST_F(RealTimeWorld, ScenarioWithRainFogAnOncomingTrainAndTimetableStops) {
  WriteWorld({30, 0.0, {}});
  WriteText("routes/t/scenaries/rt.scn", RainFogScenario());
  Start("scenery=4\r\nSceneryName=rt.scn\r\nWagonsAmount=5\r\nStartMeter=5\r\n");
  ASSERT_EQ(SimulationThreadMode(), TSimThreadMode::RealTime);
  ASSERT_EQ(Scenario.OncomingTraffic.Count(), 2);
  const std::vector<TKeyHold> keys = {
      {100, 101, {'4', '5'}},    // fog thicker
      {200, 201, {'8', Minus}},  // rain heavier
      {300, 301, {'5', '6'}},    // traffic reset, the oncoming entries due
      {400, 401, {'4', '6'}},    // fog thinner
      {500, 501, {'8', '0'}},    // rain lighter
      {900, 901, {'5', '6'}},
  };
  bool rain = false, fog = false, oncoming = false;
  WatchedTicks(keys, 1600, [&](int Tick) {
    // Away from station A at 30 km/h. The console's speed holds for one tick only: the tick's
    // standstill check reads the speed of the last stage C, so a tick that comes before the stage
    // has seen the new speed stops the train again. Set on every tick, it holds however the two
    // threads fall.
    if (Tick >= 600 && Tick < 1400) Sim.ConsoleSpeed = 30;
    rain = rain || (World.RainTarget == 180 && View.RainLevel > 0);
    fog = fog || (World.FogTarget == 100 && World.FogDistance < 2000);
    oncoming = oncoming || (OncomingState() == OncomingRunning && Traffic.OncomingTrain.VehicleCount == 2);
  });
  FreeProc();
  EXPECT_TRUE(rain);
  EXPECT_TRUE(fog);
  EXPECT_TRUE(oncoming);
  EXPECT_GT(Scenario.Timetable[1].ActualArrival, 0.0);
  EXPECT_GT(Scenario.Timetable[1].ActualDeparture, Scenario.Timetable[1].ActualArrival - 1e-9);
  EXPECT_EQ(Scenario.TimetableIndex, 2);
  EXPECT_GT(Train.Distance, 100.0);
  EXPECT_TRUE(std::isfinite(Train.Velocity));
}

TEST_F(RealTimeWorld, TrainKindWithTheInstructorsMultipleUnitAndFog) {
  WriteWorld({30, 0.0, {}});
  Start("scenery=2\r\nWagonsAmount=5\r\nStartMeter=5\r\n");
  ASSERT_EQ(SimulationThreadMode(), TSimThreadMode::RealTime);
  const std::vector<TKeyHold> keys = {
      {100, 101, {'5', '0'}},    // the multiple unit released
      {200, 201, {'8', Minus}},  // rain heavier: the kind's rain timer, run out, ends it again
      {300, 301, {'4', '5'}},    // fog thicker
      {400, 401, {'5', '6'}},    // traffic reset
  };
  bool unit = false, trafficByKind = false, fog = false;
  WatchedTicks(keys, 800, [&](int) {
    unit = unit || (OncomingState() == OncomingRunning && Traffic.OncomingTrain.VehicleCount == 5);
    // Placed at 70 km/h for kind 2; the kind's step sets 20 km/h behind a standing train.
    trafficByKind = trafficByKind || std::fabs(Traffic.TrafficTrain.Speed - 5.5556) < 1e-9;
    fog = fog || World.FogDistance < 2000;
  });
  FreeProc();
  EXPECT_TRUE(unit);
  EXPECT_TRUE(trafficByKind);
  EXPECT_TRUE(fog);
}

}  // namespace
}  // namespace run_test
