// The VL82's 3D cab on the recorded engine calls: the cab transform, the handle angles, the 2D
// texts, the desk toggles, the lamps and their slots, the debug needle; and the running gear of
// each section with the empty page-overlay hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "tests/locos/vl82_fixture.h"
#include "tests/world/draw_recorder.h"

namespace vl82_test {
namespace {

using cab_draw_log::Frames;
using cab_draw_log::Last;
using cab_draw_log::Part;
using cab_draw_log::RunningGear;
using cab_draw_log::Texts;

uint32_t ModelOf(int32_t Slot) { return Res.CabModels[Slot]; }

// The cab with the 2D calls written down too, and every slot reaching its target in one frame.
class Vl82CabTest : public cab_draw_log::TModelCabTest<TVl82> {
 protected:
  void SetUp() override {
    cab_draw_log::TModelCabTest<TVl82>::SetUp();
    ::Run.TicksPerSecond = 40;
    Train.LampFadeRate = 40;
    Stages.CircuitsReady.store(1);
    cab_draw_log::Bind2D();
  }
  void TearDown() override {
    cab_draw_log::Unbind2D();
    Stages.CircuitsReady.store(0);
    cab_draw_log::TModelCabTest<TVl82>::TearDown();
  }
  // The RotateZ of the Nth part drawing cab model Slot.
  static double AngleZ(const std::vector<std::string>& Calls, int32_t Slot, int N = 0) {
    return Last(Part(Calls, ModelOf(Slot), N), "RotateZ");
  }
  static double AngleY(const std::vector<std::string>& Calls, int32_t Slot, int N) {
    return Last(Part(Calls, ModelOf(Slot), N), "RotateY");
  }
  static double AngleX(const std::vector<std::string>& Calls, int32_t Slot, int N) {
    return Last(Part(Calls, ModelOf(Slot), N), "RotateX");
  }
  // The alpha the Nth lamp part was drawn with.
  static int LampAlpha(const std::vector<std::string>& Calls, int N) {
    for (const std::string& c : Part(Calls, ModelOf(12), N))
      if (c.rfind("Color3D ", 0) == 0) return std::stoi(c.substr(c.rfind(' ') + 1));
    return -1;
  }
};

// The frame opens with the cab transform: pitch, yaw, eye and the sway's three rotations, before
// the body and the first part.
TEST_F(Vl82CabTest, TheCabTransformComesFirst) {
  View.EyeX = 0.1;
  View.EyeY = 0.2;
  View.EyeZ = 0.3;
  draw_recorder::Calls.clear();
  Vl82DrawCab(10, 5);
  const std::vector<std::string>& calls = draw_recorder::Calls;
  ASSERT_GE(calls.size(), 8u);
  EXPECT_EQ(calls[0], "BeginObj3D");
  EXPECT_EQ(calls[1], "RotateX 5");
  EXPECT_EQ(calls[2], "RotateZ 35");
  EXPECT_EQ(calls[3], "Position3D 0.2 -0.1 0.3");
  EXPECT_EQ(calls[4].rfind("RotateZ ", 0), 0u);
  EXPECT_EQ(calls[5].rfind("RotateY ", 0), 0u);
  EXPECT_EQ(calls[6].rfind("RotateX ", 0), 0u);
  EXPECT_EQ(calls[7], "BeginObj3D");
  // The body of section 1 and then the desk, each with their own model.
  const auto body = std::find(calls.begin(), calls.end(), "DrawModel " + std::to_string(Gear.Sections[1].BodyModel) + " 0 1");
  const auto desk = std::find(calls.begin(), calls.end(), "DrawModel " + std::to_string(ModelOf(1)) + " 0 1");
  ASSERT_NE(body, calls.end());
  EXPECT_LT(body, desk);
  // A part repeats the cab transform inside its own bracket.
  const std::vector<std::string> handle = Part(calls, ModelOf(2), 0);
  ASSERT_GE(handle.size(), 4u);
  EXPECT_EQ(handle[1], "RotateX 5");
  EXPECT_EQ(handle[2], "RotateZ 35");
}

TEST_F(Vl82CabTest, HandleAnglesFollowControllerFieldAndReverser) {
  Train.LampFadeRate = 80;  // the controller moves at half the fade: here too in one frame
  const struct {
    uint8_t Controller;
    double Angle;
  } controller[] = {{255, 90 - 2.25}, {0, 90}, {38, 90 + 85.5}};
  for (const auto& c : controller) {
    Vl82.ControllerPos = c.Controller;
    EXPECT_NEAR(AngleZ(Frame(), 2), c.Angle, 1e-3) << +c.Controller;  // unrounded
  }
  for (int8_t p = -1; p <= 4; ++p) {
    SwitchById(341).Position = p;
    EXPECT_NEAR(AngleZ(Frame(), 9), 120 + 20.0 * p, 1e-3) << +p;
  }
  for (int8_t p = 0; p <= 2; ++p) {
    SwitchById(340).Position = p;
    EXPECT_NEAR(AngleZ(Frame(), 3), 90 - 30.0 * (p - 1), 1e-3) << +p;
  }
  // At half the fade: a quarter of the way at a fade of one half.
  Train.LampFadeRate = 20;
  Vl82.ControllerPos = 0;
  Frame();
  Frame();
  Cab.CabLampLevels[1] = 0;
  Vl82.ControllerPos = 4;  // target 9
  EXPECT_NEAR(AngleZ(Frame(), 2), 90 + 9 * 0.25, 1e-3);
}

TEST_F(Vl82CabTest, TextsOnTheCabViewOnly) {
  Vl82.ControllerPos = 255;
  SwitchById(341).Position = 3;
  EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"Begin2D", "DrawText2D 190 2 КМЭ -1",
                                                       "DrawText2D 260 2 ОП 3", "End2D"}));
  SwitchById(341).Position = -1;
  Vl82.ControllerPos = 12;
  EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"Begin2D", "DrawText2D 190 2 КМЭ 12",
                                                       "DrawText2D 260 2 Реостат", "End2D"}));
  CabControls.CurrentPage = 4;
  EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"Begin2D", "End2D"}));
}

// Toggle 8 (the 17 desk toggles): control 2234 shows on the eighth and ninth; 8192 on model 14's
// fifth and seventh.
TEST_F(Vl82CabTest, ToggleAnglesFollowTheirControls) {
  const struct {
    int8_t P2234;
    double First, Second;
  } cases[] = {{0, 30, 30}, {1, -30, 30}, {2, -30, -30}};
  for (const auto& c : cases) {
    SwitchById(2234).Position = c.P2234;
    const std::vector<std::string> calls = Frame();
    ASSERT_EQ(Frames(calls, ModelOf(8)).size(), 17u);
    EXPECT_EQ(AngleY(calls, 8, 7), c.First) << +c.P2234;
    EXPECT_EQ(AngleY(calls, 8, 8), c.Second) << +c.P2234;
    EXPECT_EQ(AngleY(calls, 8, 6), 30);
  }
  SwitchById(22318).Position = 1;
  EXPECT_EQ(AngleY(Frame(), 8, 0), -30);
  const struct {
    int8_t P8192;
    double Fifth, Seventh;
  } toggles[] = {{0, 120, 120}, {1, 60, 120}, {2, 60, 60}};
  for (const auto& c : toggles) {
    SwitchById(8192).Position = c.P8192;
    const std::vector<std::string> calls = Frame();
    ASSERT_EQ(Frames(calls, ModelOf(14)).size(), 7u);
    EXPECT_EQ(AngleY(calls, 14, 4), c.Fifth) << +c.P8192;
    EXPECT_EQ(AngleY(calls, 14, 5), 120);
    EXPECT_EQ(AngleY(calls, 14, 6), c.Seventh) << +c.P8192;
  }
  SwitchById(12159).Position = 1;
  EXPECT_EQ(AngleY(Frame(), 14, 1), 30);
}

// Lamp parts in order: EPT 4, 5, 6, then the vigilance lamps while on, then the panel 8..21.
TEST_F(Vl82CabTest, PanelLampsFollowTheirElementsWhileTheCircuitsAreReady) {
  // The lamps' elements, slots 8..21 (slot 15 has none and stays dark); the zero record lit too.
  const int32_t lit[] = {131950, 131990, 131910, 131960, 1319100, 131920, 131970,
                         131930, 131980, 24101,  131940, 131914, 1319120};
  const auto light = [&](uint8_t State) {
    Circuit.Elements[0].ReturnState = State;
    for (int32_t id : lit) ElementById(id).ReturnState = State;
  };
  light(1);
  std::vector<std::string> calls = Frame();
  ASSERT_EQ(Frames(calls, ModelOf(12)).size(), 3u + 14u);
  for (int n = 3; n < 17; ++n) EXPECT_EQ(LampAlpha(calls, n), n == 3 + 7 ? 0 : 255) << n;  // slot 15 dark
  // Held while the solver runs: the slots keep their values.
  Stages.CircuitsReady.store(0);
  light(0);
  Cab.CabLampLevels[8] = 100;
  calls = Frame();
  EXPECT_EQ(LampAlpha(calls, 3), 100);
  EXPECT_EQ(LampAlpha(calls, 4), 255);
}

TEST_F(Vl82CabTest, EptLampsFollowElement8963AndTheCommand) {
  const struct {
    uint8_t Fed;
    int8_t Command;
    int Fed4, Lap5, Brake6;
  } cases[] = {{1, 0, 255, 0, 0}, {1, 1, 255, 255, 0}, {1, 2, 255, 0, 255}, {0, 2, 0, 0, 0}};
  for (const auto& c : cases) {
    ElementById(8963).Potential = c.Fed;
    CabIndications.EptCommand = c.Command;
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(LampAlpha(calls, 0), c.Fed4) << +c.Fed << " " << +c.Command;
    EXPECT_EQ(LampAlpha(calls, 1), c.Lap5) << +c.Fed << " " << +c.Command;
    EXPECT_EQ(LampAlpha(calls, 2), c.Brake6) << +c.Fed << " " << +c.Command;
  }
  // Frozen while the circuits are not ready.
  ElementById(8963).Potential = 1;
  CabIndications.EptCommand = 1;
  Frame();
  Stages.CircuitsReady.store(0);
  ElementById(8963).Potential = 0;
  const std::vector<std::string> calls = Frame();
  EXPECT_EQ(LampAlpha(calls, 0), 255);
  EXPECT_EQ(LampAlpha(calls, 1), 255);
}

TEST_F(Vl82CabTest, VigilanceLampBlinksWithTheTimeOfDay) {
  Safety.VigilanceAlarm = 1;
  const double pi = std::acos(-1.0);
  const struct {
    double Time;
    int Alpha;
  } cases[] = {{0, 255}, {pi / 6, 255}, {pi / 12, 0}, {pi / 24, 180}};
  for (const auto& c : cases) {
    ::Run.TimeOfDay = c.Time;
    const std::vector<std::string> calls = Frame();
    ASSERT_EQ(Frames(calls, ModelOf(12)).size(), 3u + 1u + 14u);
    EXPECT_EQ(LampAlpha(calls, 3), c.Alpha) << c.Time;
  }
  Safety.VigilanceAlarm = 0;
  Safety.VigilanceLatch = 1;
  const std::vector<std::string> calls = Frame();
  ASSERT_EQ(Frames(calls, ModelOf(12)).size(), 3u + 1u + 14u);
  EXPECT_EQ(LampAlpha(calls, 3), 255);
}

TEST_F(Vl82CabTest, NeedlesAndTheDebugNeedle) {
  Cab.Gauges[3].Shown = 5.0;   // 130 - 16.4 x 5 = 48
  Cab.Gauges[9].Shown = 1.0;   // 112 - 55 = 57
  Train.EptCurrent = 2.0;      // 40 - 10 = 30
  std::vector<std::string> calls = Frame();
  ASSERT_EQ(Frames(calls, ModelOf(7)).size(), 4u);
  EXPECT_NEAR(AngleX(calls, 7, 1), 48, 1e-3);
  EXPECT_NEAR(AngleX(calls, 10, 3), 57, 1e-3);
  EXPECT_NEAR(AngleX(calls, 10, 2), 112, 1e-3);
  EXPECT_NEAR(AngleX(calls, 15, 0), 30, 1e-3);
  View.DebugMode = 1;
  Air.TrainAirDistributor.BrakeCylinder.Pressure = 2.0f;  // 130 - 51 = 79
  calls = Frame();
  const std::vector<int> frames = Frames(calls, ModelOf(7));
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[4], 0);
  const std::vector<std::string> debug = Part(calls, ModelOf(7), 4);
  EXPECT_NEAR(Last(debug, "RotateX"), 79, 1e-3);
  EXPECT_NE(std::find(debug.begin(), debug.end(), "Color3D 0xFF0000 128"), debug.end());
  // Placed and turned without a RotateZ of its own.
  const auto placed = std::find(debug.begin(), debug.end(), "Position3D 0.967 -0.019 -0.576");
  ASSERT_NE(placed, debug.end());
  EXPECT_EQ(std::count_if(placed, debug.end(), [](const std::string& c) { return c.rfind("RotateZ", 0) == 0; }), 0);
  EXPECT_EQ(*(placed + 1), "RotateY -30");
}

// The running gear: section 1's four wheelsets; any other section the second's with its pantograph
// first, each wheelset told by its turn (wheelset k turned k).
TEST_F(Vl82CabTest, RunningGearOfEachSection) {
  for (int32_t k = 1; k <= 8; ++k) Gear.Wheelsets[k].Angle = k;
  Gear.Sections[2].Pantograph1Position = 0.8;
  Gear.Sections[1].Pantograph1Position = 0.3;
  EXPECT_EQ(RunningGear(Vl82DrawRunningGear, 1), (std::vector<std::string>{
                           "Position3D 0 -0.85 0.925 wheelset 1", "Position3D 0 -3.85 0.925 wheelset 2",
                           "Position3D 0 -8.35 0.925 wheelset 3", "Position3D 0 -11.35 0.925 wheelset 4"}));
  const std::vector<std::string> second{"Position3D 0 -4.25 4.55 pantograph", "pantograph head at 1.08",
                                        "Position3D 0 5.25 0.925 wheelset 5", "Position3D 0 2.25 0.925 wheelset 6",
                                        "Position3D 0 -2.25 0.925 wheelset 7", "Position3D 0 -5.25 0.925 wheelset 8"};
  EXPECT_EQ(RunningGear(Vl82DrawRunningGear, 2), second);
  EXPECT_EQ(RunningGear(Vl82DrawRunningGear, 3), second);
  // The page-overlay hook draws nothing on any page.
  EXPECT_EQ(cab_draw_log::PagesDrawnOn(Vl82DrawPageOverlays, {0, 1, 4, 13}), std::vector<int32_t>{});
}

}  // namespace
}  // namespace vl82_test
