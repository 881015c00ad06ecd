// Whole runs of the bundled sample world on the headless engine with the railway around the train:
// the scenario sample1.scn, and the train kind 2 with the instructor's multiple unit. The seed of
// every reseed is fixed, and the simulation thread runs in lockstep, so each run is the same.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/pascal.h"
#include "core/cab_controls.h"
#include "headless_fixture.h"
#include "world/scenario.h"
#include "world/signals.h"
#include "world/traffic.h"

namespace run_test {
namespace {

// A sound device that only counts how often the detonator's slot (8) is started.
int DetonatorPlays = 0;
const TSoundBackend CountingDevice{
    [] { return true; },       [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return true; },
    [](int32_t) {},            [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {},
    [](int32_t Slot) { DetonatorPlays += Slot == 8; }, [](int32_t) {}};

class RailwayRun : public HeadlessRun {
 protected:
  void SetUp() override {
    HeadlessRun::SetUp();
    SetRandomizeFixedSeed(true, 20240314);
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    SetRandomizeFixedSeed(false);
    HeadlessRun::TearDown();
  }
  // The sample's own settings with the train kind or scenario changed.
  void UseSampleSettings(const std::string& Scenery, const std::string& Name) {
    std::string text = ReadBytes(Root / "Settings.ini");
    text.replace(text.find("scenery=0"), 9, "scenery=" + Scenery);
    text.replace(text.find("SceneryName="), 12, "SceneryName=" + Name);
    std::ofstream(Root / "Settings.ini", std::ios::binary) << text;
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    ::Run.StripEnabled = 1;
  }
  // The strip's rows: distance; speed; safety device; cab lamp; time; pressure; mark; limit.
  std::vector<std::vector<std::string>> StripRows() {
    std::vector<std::vector<std::string>> rows;
    for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) {
      std::istringstream in(ReadBytes(e.path()));
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ';');) f.push_back(x);
        if (f.size() == 8) rows.push_back(f);
      }
    }
    return rows;
  }
};

// Before 10:02 the exit of station A is held red and the cab shows red-yellow; the briefing is up.
TEST_F(RailwayRun, SampleScenarioHoldsTheExitUntilDeparture) {
  UseSampleSettings("4", "sample1.scn");
  RunEngine("4000 console quit\n", 5000);
  EXPECT_EQ(CabControls.BriefingShown, 1);
  EXPECT_EQ(Scenario.BriefingLines.size(), 4u);
  EXPECT_EQ(InstructorEventState(58), 1);
  EXPECT_EQ(Signalling.Signals[1].Kind, "ab_exit");
  EXPECT_EQ(Signalling.Signals[1].State, AspectRed);
  EXPECT_EQ(World.AlsnCode, 1);
  EXPECT_GT(Scenario.Timetable[1].ActualArrival, 0.0);  // standing at station A
  EXPECT_EQ(Scenario.TimetableIndex, 1);
  // The traffic train ahead runs by the first removal row, 60 km/h.
  EXPECT_NEAR(Traffic.TrafficTrain.Speed * 3.6, 60, 1e-6);
  EXPECT_GT(Traffic.TrafficTrain.Segment, 40);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

// The whole scenario: departure at 10:02 at about 45 km/h (the console holds the speed every ten
// seconds), through the restriction, past the detonator, the passing point and the oncoming train.
TEST_F(RailwayRun, SampleScenarioRunsItsTimetableTrafficAndTroubles) {
  UseSampleSettings("4", "sample1.scn");
  DetonatorPlays = 0;
  SetSoundBackend(&CountingDevice);
  std::string script;
  for (int tick = 4850; tick < 30000; tick += 400) script += std::to_string(tick) + " console speed 45\n";
  script += "30000 console quit\n";
  RunEngine(script, 31000);
  EXPECT_EQ(Train.Crashed, 0);
  EXPECT_GT(Train.TrackPos, 125);
  EXPECT_EQ(InstructorEventState(58), 0);  // cleared at departure
  EXPECT_GT(Scenario.Timetable[1].ActualDeparture, Scenario.Timetable[1].ActualArrival);
  EXPECT_GT(Scenario.Timetable[2].ActualDeparture, 0.0);  // the passing point
  EXPECT_EQ(Scenario.TimetableIndex, 3);
  EXPECT_EQ(Scenario.RemovalIndex, 2);  // the traffic train reached segment 150 and went on at 100
  EXPECT_NEAR(Traffic.TrafficTrain.Speed * 3.6, 100, 1e-6);
  EXPECT_EQ(Scenario.OncomingTrafficIndex, 0);  // the one oncoming train was sent
  EXPECT_EQ(Traffic.OncomingTrain.VehicleCount, 3);
  EXPECT_GE(DetonatorPlays, 1);  // the detonator laid at segment 60 went off
  bool limit = false, signalMark = false;
  for (const auto& row : StripRows()) {
    limit = limit || (std::stoi(row[7]) >= 60 && std::stoi(row[7]) <= 64);
    signalMark = signalMark || row[6] == "2";
  }
  EXPECT_TRUE(limit);
  EXPECT_TRUE(signalMark);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

// Train kind 2: the instructor releases the multiple unit (5+0); it comes towards the standing
// train on track 2, and the traffic train ahead crawls at 20 km/h behind a standing train.
TEST_F(RailwayRun, TrainKindTwoWithTheInstructorsMultipleUnit) {
  UseSampleSettings("2", "");
  RunEngine("100-101 key 5 0\n1000 console quit\n", 2000);
  EXPECT_EQ(InstructorEventState(EventOncoming), 2);
  const TTrafficTrain& unit = Traffic.OncomingTrain;
  EXPECT_EQ(unit.VehicleCount, 5);
  // Released 900 m ahead of segment 19 and running at 22 m/s for about 22 s.
  const double ahead = std::hypot(unit.Vehicles[1].X - Gear.Sections[1].X, unit.Vehicles[1].Y - Gear.Sections[1].Y);
  EXPECT_LT(ahead, 900.0 - 300.0);
  EXPECT_GT(ahead, 100.0);
  EXPECT_NEAR(std::hypot(unit.Vehicles[2].X - unit.Vehicles[1].X, unit.Vehicles[2].Y - unit.Vehicles[1].Y), 21.0, 0.5);
  EXPECT_NEAR(Traffic.TrafficTrain.Speed, 5.5556, 1e-9);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

}  // namespace
}  // namespace run_test

#endif
