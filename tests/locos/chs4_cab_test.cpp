// The ChS4's 3D cab on the recorded engine calls: switch frames by position, the controller's two
// parts, needle angles from their values, the battery ammeter's clamp, values held while the
// solver runs, and the debug needle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/pascal.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4/chs4_state.h"
#include "tests/locos/chs4_fixture.h"
#include "tests/world/draw_recorder.h"

namespace {

using Chs4CabTest = chs4_test::TFamilyCabTest<chs4_test::TChs4>;

using cab_draw_log::Frames;
using cab_draw_log::Last;
using cab_draw_log::Model;
using cab_draw_log::Part;

TEST_F(Chs4CabTest, PacketSwitchesShowTheirPositionsFrames) {
  const struct {
    int8_t P456, P331;
    int Frame456, Frame331;
  } cases[] = {{0, 0, 7, 0}, {1, 1, 0, 2}, {2, 2, 1, 4}, {3, 3, 2, 6}};
  for (const auto& c : cases) {
    SwitchById(456).Position = c.P456;
    SwitchById(331).Position = c.P331;
    SwitchById(396).Position = 1;
    SwitchById(368).Position = 2;
    const std::vector<int> frames = Frames(Frame(), Chs4CabModels.PacketSwitch);
    // 368 at the console's origin, then 456, 396, 402, 608, 420, 418, 8192, 414, 331.
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0], 2);
    EXPECT_EQ(frames[1], c.Frame456);
    EXPECT_EQ(frames[2], 1);
    EXPECT_EQ(frames[9], c.Frame331);
  }
  SwitchById(3401).Position = 2;
  EXPECT_EQ(Frames(Frame(), Chs4CabModels.ReverserHandle), std::vector<int>{2});
}

TEST_F(Chs4CabTest, ControllerHandleHasOnePartPerRange) {
  const struct {
    int8_t Position;
    int Frame;
    double Z, Angle;
  } cases[] = {
      {-2, 0, -0.585, -60},  // 15 x -2 - 30
      {2, 0, -0.585, 0},     // 15 x 2 - 30
      {4, 0, -0.585, 30},    // 15 x 4 - 30
      {5, 1, -0.62, -20},    // 10 x (5 - 4) - 30
      {9, 1, -0.62, 20},     // 10 x (9 - 4) - 30
  };
  for (const auto& c : cases) {
    SwitchById(34021).Position = c.Position;
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(Frames(calls, Chs4CabModels.ControllerHandle), std::vector<int>{c.Frame}) << +c.Position;
    const std::vector<std::string> part = Part(calls, Chs4CabModels.ControllerHandle, 0);
    EXPECT_EQ(Last(part, "RotateZ"), c.Angle) << +c.Position;
    EXPECT_NE(std::find(part.begin(), part.end(), "Position3D 0.727 0.057 " + draw_recorder::Num(c.Z)),
              part.end());
  }
  // A slow fade moves a quarter of the way a frame: from 20 toward 30 (position 4) by 2.5.
  Train.LampFadeRate = 10;
  SwitchById(34021).Position = 4;
  EXPECT_EQ(Last(Part(Frame(), Chs4CabModels.ControllerHandle, 0), "RotateZ"), 22);  // Trunc(22.5)
}

TEST_F(Chs4CabTest, NeedlesTurnWithTheirValuesAndTheBatteryAmmeterStopsAt115) {
  Cab.Gauges[1].Shown = 9.0;   // 130 - 16.4 x 9 = -17.6
  Cab.Gauges[2].Shown = 2.0;   // 130 - 24.5 x 2 = 81
  Cab.Gauges[8].Shown = 500;   // 115 - 0.115 x 500 = 57.5
  Cab.Gauges[10].Shown = 25;   // 115 - 4.4 x 25 = 5
  Gear.Sections[1].BatteryVoltageShown = 50;  // 115 - 2.3 x 50 = 0
  Gear.Sections[1].BatteryCurrentShown = -100;  // -1.5 x -100 = 150: clamped to 115
  std::vector<std::string> calls = Frame();
  const uint32_t gauge = Chs4CabModels.GaugeNeedle, meter = Chs4CabModels.AmmeterNeedle;
  EXPECT_DOUBLE_EQ(Last(Part(calls, gauge, 0), "RotateX"), -17.6);
  EXPECT_DOUBLE_EQ(Last(Part(calls, gauge, 1), "RotateX"), 81);
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 0), "RotateX"), 57.5);
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 2), "RotateX"), 5);
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 5), "RotateX"), 115);
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 6), "RotateX"), 115 - 2.4 * 50);  // control voltmeter 50
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 7), "RotateX"), 0);
  Gear.Sections[1].BatteryCurrentShown = 10;  // charging: -15, not clamped
  EXPECT_DOUBLE_EQ(Last(Part(Frame(), meter, 5), "RotateX"), -15);
  EXPECT_EQ(Frames(Frame(), meter).size(), 8u);  // one battery-ammeter part a frame
}

TEST_F(Chs4CabTest, ElementStatesAreHeldWhileTheSolverRuns) {
  Gear.Sections[1].TapPosition = 10;
  ElementById(205).Potential = 1;
  ElementById(3550).Potential = 1;
  ElementById(50).Potential = 1;
  ElementById(8890).ReturnState = 1;
  Cab.Gauges[7].Shown = 100;  // 115 - 0.23 x 1 x 100 = 92
  const uint32_t pointer = Chs4CabModels.TapPointer, meter = Chs4CabModels.AmmeterNeedle;
  std::vector<std::string> calls = Frame();
  // Rate 15 at 40 ticks: from 0 the pointer goes 10 x 15 / 40 = 3.75, angle 141 - 9.9 x 3.75.
  EXPECT_DOUBLE_EQ(Chs4TapPointerValue, 3.75);
  EXPECT_NEAR(Last(Part(calls, pointer, 0), "RotateX"), 141 - 9.9 * 3.75, 1e-3);
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 3), "RotateX"), 92);
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[5], 255);
  // The solver runs: the potentials drop, but nothing the cab shows moves except vigilance.
  Stages.CircuitsReady = 0;
  ElementById(205).Potential = 0;
  ElementById(50).Potential = 0;
  ElementById(8890).ReturnState = 0;
  Safety.VigilanceAlarm = 1;
  calls = Frame();
  EXPECT_DOUBLE_EQ(Chs4TapPointerValue, 3.75);
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 3), "RotateX"), 92);
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[5], 255);
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[19], 255);
  // Ready again: the selsyn unfed sends the pointer toward 4 at rate 8 (factor 0.2).
  Stages.CircuitsReady = 1;
  Frame();
  EXPECT_DOUBLE_EQ(Chs4TapPointerValue, 3.75 + (4 - 3.75) * 0.2);
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[5], 0);
}

TEST_F(Chs4CabTest, DebugNeedleShowsTheCarsBrakeCylinderHalfTransparent) {
  Air.TrainAirDistributor.BrakeCylinder.Pressure = 2.0f;  // 130 - 24.5 x 2 = 81
  std::vector<std::string> calls = Frame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Color3D 0xFF0000 128"), 0);
  const size_t plain = calls.size();
  View.DebugMode = 1;
  calls = Frame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Color3D 0xFF0000 128"), 1);
  EXPECT_EQ(Frames(calls, Chs4CabModels.GaugeNeedle), (std::vector<int>{1, 1, 0, 1, 1}));
  const std::vector<std::string> debug = Part(calls, Chs4CabModels.GaugeNeedle, 2);
  EXPECT_DOUBLE_EQ(Last(debug, "RotateX"), 81);
  EXPECT_EQ(std::count_if(debug.begin(), debug.end(),
                          [](const std::string& c) { return c.rfind("SetTexture", 0) == 0; }),
            0);
  EXPECT_EQ(calls.size(), plain + 13);  // bracket 2, transform 3, sway 3, place 3, colour, model
}

}  // namespace
