// The ChS8's 3D cab on the recorded engine calls: the cab transform before the first part, the
// controller by position, the toggles' frames, the EPT and brake-cylinder lamps with the solver
// running or not, the smoothing at low and high frame rates, the battery ammeter's sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/settings.h"
#include "core/loco_hooks.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "locos/common/cab_sway.h"
#include "tests/locos/chs8_fixture.h"
#include "tests/world/draw_recorder.h"

namespace {

using cab_draw_log::Frames;
using cab_draw_log::Last;
using cab_draw_log::Part;

// The cab: every smoothed value reaches its target in one frame unless a test says otherwise.
class Chs8CabTest : public cab_draw_log::TModelCabTest<chs8_test::TChs8> {
 protected:
  void SetUp() override {
    cab_draw_log::TModelCabTest<chs8_test::TChs8>::SetUp();
    ::Run.TicksPerSecond = 40;
    Train.LampFadeRate = 40;
    Cfg.LocomotiveType = LocoChs8;  // the sway the cab adds is the ChS8's
    for (int32_t id : {91212, 91234, 91256, 91278}) VolumeById(id).Pressure = 0.0f;
  }
};

uint32_t M(int K) { return Res.CabModels[K]; }
constexpr int Controller = 10, Toggle = 14, RoundLamp = 21, MeterNeedle = 18, Dial = 13;

// The alpha a part's colour call gives, -1 when it has none.
int Alpha(const std::vector<std::string>& PartCalls) {
  int alpha = -1;
  for (const std::string& c : PartCalls)
    if (c.rfind("Color3D ", 0) == 0) alpha = std::stoi(c.substr(c.rfind(' ') + 1));
  return alpha;
}

// The alphas of the round lamps whose colour is Colour, in drawing order.
std::vector<int> LampAlphas(const std::vector<std::string>& Calls, const std::string& Colour) {
  std::vector<int> alphas;
  for (size_t n = 0; n < Frames(Calls, M(RoundLamp)).size(); ++n) {
    const std::vector<std::string> part = Part(Calls, M(RoundLamp), static_cast<int>(n));
    for (const std::string& c : part)
      if (c.rfind("Color3D " + Colour + " ", 0) == 0) alphas.push_back(Alpha(part));
  }
  return alphas;
}

TEST_F(Chs8CabTest, EveryPartStandsInTheCabFrameWithTheSway) {
  View.EyeX = 0.1;
  View.EyeY = 0.2;
  View.EyeZ = 0.3;
  Train.Distance = 30;
  Train.SpeedMs = 10;
  draw_recorder::Calls.clear();
  Chs8DrawCab(30, -5);
  const std::vector<std::string> calls = draw_recorder::Calls;
  ASSERT_GE(calls.size(), 9u);
  const std::vector<std::string> frame = {"BeginObj3D", "RotateX -5", "RotateZ 15", "Position3D 0.2 -0.1 0.3"};
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), frame);
  // The sway's rotations come next, then the body ahead in its own bracket.
  const auto body = std::find(calls.begin() + 4, calls.end(), "Position3D -6.5 0.6 -3.75");
  ASSERT_NE(body, calls.end());
  const std::vector<std::string> sway(calls.begin() + 4, body - 1);
  draw_recorder::Calls.clear();
  SwayCab(LocoChs8, 30, 10);
  EXPECT_EQ(sway, draw_recorder::Calls);
  // The ChS8's own rotation about Y follows the sway's about Z and Y.
  EXPECT_EQ(std::count_if(sway.begin(), sway.end(), [](const std::string& c) { return c.rfind("RotateY ", 0) == 0; }),
            2);
  EXPECT_EQ(*(body - 1), "BeginObj3D");
  // A part repeats the frame and the sway inside its own bracket, then takes its place.
  std::vector<std::string> expected = frame;
  expected.insert(expected.end(), sway.begin(), sway.end());
  expected.push_back("Position3D 0.77 0.04 -0.541");
  const std::vector<std::string> handle = Part(calls, M(Controller), 0);
  ASSERT_GE(handle.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(handle.begin(), handle.begin() + static_cast<long>(expected.size())), expected);
}

TEST_F(Chs8CabTest, ControllerHandleByPosition) {
  const struct {
    uint8_t Position;  // as the control's byte holds it
    int Frame;
    double Z, Angle;
  } cases[] = {
      {254, 0, -0.541, -60}, {255, 0, -0.541, -45}, {0, 0, -0.541, -30}, {2, 0, -0.541, 0},
      {4, 0, -0.541, 30},    {5, 1, -0.57, -20},    {9, 1, -0.57, 20},
  };
  for (const auto& c : cases) {
    SwitchById(340211).Position = static_cast<int8_t>(c.Position);
    Stages.CircuitsReady = 0;  // the handle moves whether or not a solve runs
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(Frames(calls, M(Controller)), std::vector<int>{c.Frame}) << +c.Position;
    const std::vector<std::string> part = Part(calls, M(Controller), 0);
    EXPECT_EQ(Last(part, "RotateZ"), c.Angle) << +c.Position;
    EXPECT_NE(std::find(part.begin(), part.end(), "Position3D 0.77 0.04 " + draw_recorder::Num(c.Z)), part.end());
  }
}

TEST_F(Chs8CabTest, TogglesShowTheirPositionsFrames) {
  const struct {
    int8_t Position;
    int Frame4141, Frame3311;
  } cases[] = {{0, 7, 0}, {1, 0, 2}, {2, 1, 4}, {3, 2, 6}, {4, 3, 8}};
  for (const auto& c : cases) {
    SwitchById(4141).Position = c.Position;
    SwitchById(4151).Position = c.Position;
    SwitchById(3311).Position = c.Position;
    SwitchById(3681).Position = 1;
    SwitchById(8192).Position = 1;
    const std::vector<int> frames = Frames(Frame(), M(Toggle));
    // Row 1: 3681, 3961, 4181, 4141, two dummies; row 2: two dummies, 4151, 4191, 3971, 4561;
    // row 3: a dummy, 6081, two dummies, 3311; then 8192 alone.
    ASSERT_EQ(frames.size(), 18u);
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(frames[3], c.Frame4141) << +c.Position;
    EXPECT_EQ(frames[8], c.Frame4141) << +c.Position;
    EXPECT_EQ(frames[16], c.Frame3311) << +c.Position;
    EXPECT_EQ(frames[17], 1);
  }
  SwitchById(34031).Position = 2;
  SwitchById(3241).Position = 1;
  SwitchById(3471).Position = 2;
  const std::vector<std::string> calls = Frame();
  EXPECT_EQ(Frames(calls, M(11)), std::vector<int>{2});  // the reverser handle
  EXPECT_EQ(Frames(calls, M(22)), std::vector<int>{1});  // the rheostat controller
  EXPECT_EQ(Frames(calls, M(25)), std::vector<int>{2});  // the desk's packet switch
}

TEST_F(Chs8CabTest, EptLampsFollowTheCommandWhileFedAndHoldWhileASolveRuns) {
  const struct {
    uint8_t Ready, Fed;
    int8_t Command;
    std::vector<int> Green, Red, Yellow;
  } steps[] = {
      {1, 1, 1, {255}, {255}, {0}},   {1, 1, 2, {255}, {0}, {255}},
      {0, 0, 0, {255}, {0}, {255}},   // the solver runs: nothing moves
      {1, 0, 2, {0}, {0}, {0}},       // unfed: dark whatever the command
      {1, 1, 0, {255}, {0}, {0}},
  };
  for (const auto& s : steps) {
    Stages.CircuitsReady = s.Ready;
    ElementById(8963).Potential = s.Fed;
    CabIndications.EptCommand = s.Command;
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(LampAlphas(calls, "0x33FF33"), s.Green) << +s.Ready << +s.Fed << +s.Command;
    EXPECT_EQ(LampAlphas(calls, "0x5555FF"), s.Red) << +s.Ready << +s.Fed << +s.Command;
    EXPECT_EQ(LampAlphas(calls, "0xFFFF"), s.Yellow) << +s.Ready << +s.Fed << +s.Command;
  }
}

TEST_F(Chs8CabTest, BrakeCylinderLampIsReadOnlyWhileNoSolveRuns) {
  const struct {
    uint8_t Ready, Fed;
    float Pressure;
    bool Drawn;
  } steps[] = {
      {1, 1, 0.6f, true},  {1, 1, 0.5f, false}, {1, 0, 2.0f, false}, {1, 1, 2.0f, true},
      {0, 0, 0.0f, true},  // a solve rebuilds 823: the last state stays
      {1, 0, 0.0f, false}, {0, 1, 3.0f, false},
  };
  for (const auto& s : steps) {
    Stages.CircuitsReady = s.Ready;
    ElementById(823).Potential = s.Fed;
    VolumeById(91256).Pressure = s.Pressure;
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(LampAlphas(calls, "0xFFDDFF"), s.Drawn ? std::vector<int>{255} : std::vector<int>{})
        << +s.Ready << +s.Fed << " " << s.Pressure;
  }
}

TEST_F(Chs8CabTest, SmoothingNeverOvershootsAtAnyFrameRate) {
  ElementById(460).Potential = 1;  // main-switch dial 1 to 90
  ElementById(88301).ReturnState = 1;  // lamp 1 to 255
  const struct {
    float Fade;  // LampFadeRate: 750 / (fps + 1), 20 below 21 fps
    double Dial, Lamp;
  } cases[] = {
      {20, 90, 127.5},                        // 3 x 20 / 40 > 1: the dial stops at its target
      {750.0f / 61, 90 * 3 * (750.0 / 61) / 40, 255 * (750.0 / 61) / 40},
      {4, 90 * 0.3, 255 * 0.1},
  };
  for (const auto& c : cases) {
    Cab.CabLampLevels[26] = 0.0;
    Cab.CabLampLevels[1] = 0.0;
    Train.LampFadeRate = c.Fade;
    const std::vector<std::string> calls = Frame();
    EXPECT_NEAR(Cab.CabLampLevels[26], c.Dial, 1e-4) << c.Fade;
    EXPECT_NEAR(Cab.CabLampLevels[1], c.Lamp, 1e-4) << c.Fade;
    EXPECT_EQ(Last(Part(calls, M(Dial), 0), "RotateZ"), static_cast<int>(c.Dial)) << c.Fade;
    EXPECT_EQ(Alpha(Part(calls, M(RoundLamp), 0)), static_cast<int>(c.Lamp)) << c.Fade;
  }
  // Many frames at the fastest rate: the dial settles on 90 and stays there.
  Train.LampFadeRate = 20;
  for (int k = 0; k < 10; ++k) Frame();
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[26], 90);
  // Dial 2: 0 while 457 is fed, 45 with neither; held while a solve runs.
  ElementById(457).Potential = 1;
  Frame();
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[27], 0);
  ElementById(457).Potential = 0;
  Stages.CircuitsReady = 0;
  Frame();
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[27], 0);
  Stages.CircuitsReady = 1;
  Frame();
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[27], 45);
}

TEST_F(Chs8CabTest, BatteryAmmeterIsZeroInTheMiddleAndSignedByCurrent) {
  const struct {
    double Current, Angle;
  } cases[] = {{0, 0}, {10, -15}, {-10, 15}, {-100, 150}};
  for (const auto& c : cases) {
    Gear.Sections[1].BatteryCurrentShown = c.Current;
    const std::vector<std::string> calls = Frame();
    ASSERT_EQ(Frames(calls, M(MeterNeedle)).size(), 13u);
    EXPECT_DOUBLE_EQ(Last(Part(calls, M(MeterNeedle), 8), "RotateX"), c.Angle) << c.Current;
  }
  Cab.Gauges[17].Shown = 10;  // the line voltmeter: 115 - 5.8 x 10
  Chs8LoadSumShown = 20;      // the load ammeter: 115 - 1.5 x 20
  const std::vector<std::string> calls = Frame();
  EXPECT_DOUBLE_EQ(Last(Part(calls, M(MeterNeedle), 7), "RotateX"), 57);
  EXPECT_DOUBLE_EQ(Last(Part(calls, M(MeterNeedle), 9), "RotateX"), 85);
}

}  // namespace
