// The M62's 3D cab on the engine's draw log: the cab transform with its sway, each part's model,
// place, turns, alpha and light, the handles' smoothing, the needles and the vigilance lamps.
#include <algorithm>

#include "core/cab_controls.h"
#include "locos/common/cab_sway.h"
#include "locos/m62/m62_cab.h"
#include "m62_fixture.h"
#include "tests/locos/cab_draw_log.h"
#include "tests/world/draw_recorder.h"

namespace m62_test {
namespace {

using draw_recorder::Calls;

// Cab models 1..8 are handles 101..108, textures 1 and 2 are 109 and 110.
class M62Cab : public cab_draw_log::TModelCabTest<TM62> {
 protected:
  // The calls of the K-th part drawn with cab model Handle, from its BeginObj3D to its EndObj3D.
  static std::vector<std::string> Part(uint32_t Handle, int K = 1) {
    // K counts parts from 1, as the tables below do, and the shared helper takes it one lower:
    // Part(106, 3) is the third part drawn with handle 106.
    return cab_draw_log::Part(Calls, Handle, K - 1);
  }
};

// A lit part gains SetLight right after BeginObj3D and DeactiveLight right before EndObj3D. The
// level is squared before it becomes a colour: 3136 / 30 = 104.53 rounds to 105 = 0x69, and 3136 /
// 20 = 156.8 rounds to 157 = 0x9D, hence 0x699D9D.
TEST_F(M62Cab, PartDrawerOrderLitAndScaled) {
  World.Night = 1;
  Cab.CabLampLevels[0] = 56;  // 56 x 56 = 3136: blue Round(104.53) = 105, red = green Round(156.8) = 157
  M62DrawCabPart(5, 7, true, 0.1, 0.2, 0.3, 10, 20, 30, 2, 1, 128, 0xFFFFFF);
  const std::vector<std::string> lit = {
      "BeginObj3D", "SetLight 0 1 7.5 3.2 0x699D9D 4 0.1", "Position3D 0.1 0.2 0.3", "RotateX 10",
      "RotateY 20", "RotateZ 30", "Scale3D 2", "SetTexture 7", "Color3D 0xFFFFFF 128", "DrawModel 5 1 1",
      "DeactiveLight -1", "EndObj3D"};
  EXPECT_EQ(Calls, lit);
  // The log grows with every draw, so it is emptied before the second part. It is still night
  // here, so the missing light comes from the false flag alone; Scale3D drops out because the
  // scale is 1.
  Calls.clear();
  M62DrawCabPart(5, 7, false, 0.1, 0.2, 0.3, 10, 20, 30, 1, 1, 128, 0xFFFFFF);
  const std::vector<std::string> plain = {"BeginObj3D", "Position3D 0.1 0.2 0.3", "RotateX 10",   "RotateY 20",
                                          "RotateZ 30", "SetTexture 7",           "Color3D 0xFFFFFF 128",
                                          "DrawModel 5 1 1", "EndObj3D"};
  EXPECT_EQ(Calls, plain);
}

TEST_F(M62Cab, FrameSetupSwayDeskAndClosing) {
  // Three different values show where each coordinate goes: the cab is placed at EyeY, -EyeX,
  // EyeZ, here 0.25, -0.5, 0.125.
  View.EyeX = 0.5;
  View.EyeY = 0.25;
  View.EyeZ = 0.125;
  // Running: the cab sways as the M62's does at this distance and speed.
  Cfg.LocomotiveType = 1462;
  Train.Distance = 37.5;
  Train.SpeedMs = 20.0;
  // The sway is recorded by itself first and serves as the expected middle of the full cab's log,
  // so this test depends on no sway formula of its own.
  SwayCab(1462, 37.5, 20.0);
  const std::vector<std::string> sway = Calls;
  ASSERT_EQ(sway.size(), 3u);
  // Each axis must turn exactly once and by something other than 0. Without this, a sway that
  // stands still would satisfy the comparison below just as well.
  for (const char* axis : {"RotateZ ", "RotateY ", "RotateX "})
    EXPECT_EQ(std::count_if(sway.begin(), sway.end(),
                            [&](const std::string& c) { return c.rfind(axis, 0) == 0 && c != axis + std::string("0"); }),
              1)
        << axis;
  Calls.clear();
  M62DrawCab(495, -10);
  // The comparison below takes the first ten calls by iterator, so the log must hold that many:
  // four for the view, three for the sway and three that open and place the inner object.
  ASSERT_GE(Calls.size(), 10u);
  std::vector<std::string> head = {"BeginObj3D", "RotateX -10", "RotateZ -450", "Position3D 0.25 -0.5 0.125"};
  head.insert(head.end(), sway.begin(), sway.end());
  head.insert(head.end(), {"BeginObj3D", "DeactiveLight -1", "Position3D -6.67 0.6 -3.45"});
  EXPECT_EQ(std::vector<std::string>(Calls.begin(), Calls.begin() + 10), head);
  // Alpha 254 marks the desk, since the parts drawn after it use other alphas. One colour call
  // then serves both models, each with its own texture.
  const auto desk = std::find(Calls.begin(), Calls.end(), "Color3D 0xFFFFFFFF 254");
  ASSERT_NE(desk, Calls.end());
  EXPECT_EQ(std::vector<std::string>(desk, desk + 5),
            (std::vector<std::string>{"Color3D 0xFFFFFFFF 254", "SetTexture 109", "DrawModel 101 0 1",
                                      "SetTexture 110", "DrawModel 102 0 1"}));
  // The inner object closes first and the outer one last. The equal counts below show that the
  // parts drawn between them also close what they open.
  EXPECT_EQ(Calls[Calls.size() - 2], "EndObj3D");
  EXPECT_EQ(Calls.back(), "EndObj3D");
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "BeginObj3D"),
            std::count(Calls.begin(), Calls.end(), "EndObj3D"));
}

// The controller and reverser handles and the vigilance lamps move toward their targets by a share
// of the remaining way per frame, while the toggle and the needles take their values at once. With
// a share of one half, 304.5 gives 152.25 in the first frame and 228.375 in the second, and 30
// gives 15 and then 22.5.
TEST_F(M62Cab, PartsWithHandlesSmoothedAndNeedlesAtGaugeValues) {
  Train.LampFadeRate = 20;  // 20 / 40: half way to the target per frame
  Gear.Sections[1].TapPosition = 15;  // target 304.5
  Gear.Bogies[1].Direction = 1;       // target 30
  SwitchById(1).Position = 1;         // toggle at 10
  Cab.Gauges[1].Shown = 5.0;          // 42 - 24 x 5 = -78
  Cab.Gauges[2].Shown = 5.0;          // 46 - 16.9 x 5 = -38.5
  Cab.Gauges[3].Shown = 9.0;          // 46 - 16.9 x 9 = -106.1
  Cab.Gauges[4].Shown = 2.0;          // 46 - 26.7 x 2 = -7.4
  Safety.VigilanceAlarm = 1;            // target 255
  M62DrawCab(0, 0);
  // K follows the drawing order and not the gauge numbers: handle 106 is drawn for gauge 4, then
  // gauge 3, then gauge 1, while gauge 2 has handle 107. A change in the order of drawing
  // therefore moves these rows.
  struct {
    uint32_t Model;
    int K;
    std::vector<std::string> Lines;
  } parts[] = {
      {103, 1, {"Position3D 0.699 7.651 2.722", "RotateX -23", "RotateY 0", "RotateZ 152.25", "Color3D 0xFFFFFF 255"}},
      {104, 1, {"Position3D 0.616 7.633 2.727", "RotateX -23", "RotateY 0", "RotateZ 15", "Color3D 0xFFFFFF 255"}},
      {105, 1, {"Position3D 0.914 7.531 2.675", "RotateX 10", "RotateY 0", "RotateZ 0", "Color3D 0xFFFFFF 255"}},
      {106, 1, {"Position3D 0.624 7.829 2.836", "RotateX 20.5", "RotateY -7.4", "RotateZ 0", "Color3D 0xFFFFFF 255"}},
      {106, 2, {"Position3D 0.767 7.834 2.852", "RotateX 20.5", "RotateY -106.1", "RotateZ 0", "Color3D 0xFFFFFF 255"}},
      {107, 1, {"Position3D 0.767 7.835 2.852", "RotateX 20.5", "RotateY -38.5", "RotateZ 0", "Color3D 0xFFFFFF 255"}},
      {106, 3, {"Position3D 0.917 7.827 2.832", "RotateX 20.5", "RotateY -78", "RotateZ 0", "Color3D 0xFFFFFF 255"}},
      {108, 1, {"Position3D 0.69 7.814 2.799", "RotateX 20.5", "RotateY 0", "RotateZ 0", "Color3D 0xFFFFFF 127"}},
      {108, 2, {"Position3D 0.845 7.814 2.799", "RotateX 20.5", "RotateY 0", "RotateZ 0", "Color3D 0xFFFFFF 0"}},
  };
  for (const auto& p : parts) {
    const std::vector<std::string> got = Part(p.Model, p.K);
    SCOPED_TRACE(p.Lines[0]);
    // By day no light is set; the lit parts still switch it off again after drawing.
    ASSERT_EQ(got.size(), p.Model == 108 ? 9u : 10u);
    // These lines may stand anywhere in the part; the fixed places are tested through the texture
    // at index 5 and, in the second frame, the turn at index 4 and the colour at index 6.
    for (const std::string& line : p.Lines) EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line;
    EXPECT_EQ(got[5], "SetTexture 109");
  }
  // The next frame goes half the rest of the way.
  Calls.clear();
  // The log was cleared but the smoothed values were not, so this frame continues from the first.
  // The lamp alpha is cut to a whole number: half of 255 shows as 127, and three quarters, 191.25,
  // as 191.
  M62DrawCab(0, 0);
  EXPECT_EQ(Part(103)[4], "RotateZ 228.375");
  EXPECT_EQ(Part(104)[4], "RotateZ 22.5");
  EXPECT_EQ(Part(108)[6], "Color3D 0xFFFFFF 191");
}

// The share of the way is LampFadeRate / 40, so with no rate set it is 0 and the handle stays at 0
// although position 15 aims at 304.5.
TEST_F(M62Cab, HandlesStandStillBeforeTheFadeRateIsSet) {
  Gear.Sections[1].TapPosition = 15;
  M62DrawCab(0, 0);
  EXPECT_EQ(Part(103)[4], "RotateZ 0");
}

// The alarm drives the first lamp and the latch the second. While CircuitsReady is 0 neither
// starts to fade, and once it is 1 both take the normal first half step from 0 to 127.
TEST_F(M62Cab, VigilanceLampsFrozenWhileCircuitsAreBeingSolved) {
  Train.LampFadeRate = 20;
  Safety.VigilanceAlarm = 1;
  Safety.VigilanceLatch = 1;
  Stages.CircuitsReady = 0;
  M62DrawCab(0, 0);
  EXPECT_EQ(Part(108, 1)[6], "Color3D 0xFFFFFF 0");
  EXPECT_EQ(Part(108, 2)[6], "Color3D 0xFFFFFF 0");
  Stages.CircuitsReady = 1;
  Calls.clear();
  M62DrawCab(0, 0);
  EXPECT_EQ(Part(108, 1)[6], "Color3D 0xFFFFFF 127");
  EXPECT_EQ(Part(108, 2)[6], "Color3D 0xFFFFFF 127");
}

TEST_F(M62Cab, NightLightOnLitPartsOnly) {
  World.Night = 1;
  Cab.CabLampLevels[0] = 48;
  M62DrawCab(0, 0);
  const struct {
    uint32_t Model;
    int K;
    bool Lit;
  } parts[] = {{103, 1, true},  {104, 1, true},  {105, 1, true},  {106, 1, true}, {106, 2, true},
               {107, 1, true},  {106, 3, true},  {108, 1, false}, {108, 2, false}};
  for (const auto& p : parts) {
    const std::vector<std::string> got = Part(p.Model, p.K);
    ASSERT_FALSE(got.empty());
    // A lit part has its light as the second call, ahead of its position. Only the start of the
    // line is compared, because the colour after it depends on the lamp level.
    EXPECT_EQ(got[1].rfind("SetLight 0 1 7.5 3.2", 0) == 0, p.Lit) << p.Model << " " << p.K;
    EXPECT_EQ(got[got.size() - 2] == "DeactiveLight -1", p.Lit) << p.Model << " " << p.K;
  }
}

TEST_F(M62Cab, PageOverlayDrawsOnlyOnTheCabView) {
  // The hook is a plain function pointer, so the lambda can capture nothing and has to write to a
  // static. A static outlives the test body, hence the clear before use.
  static std::vector<std::string> texts;
  texts.clear();
  DrawText2D = [](uint32_t, double X, double Y, const char* Text, uint32_t Colour, int32_t Alpha, double Scale) {
    texts.push_back(std::string(Text) + " " + std::to_string(static_cast<int>(X)) + " " +
                    std::to_string(static_cast<int>(Y)) + " " + std::to_string(Colour) + " " +
                    std::to_string(Alpha) + " " + draw_recorder::Num(Scale));
  };
  Gear.Sections[1].TapPosition = 12.5f;  // halves to even: 12
  CabControls.CurrentPage = 1;
  M62DrawPageOverlays();
  EXPECT_TRUE(texts.empty());
  CabControls.CurrentPage = 0;
  M62DrawPageOverlays();
  // The colour is printed in decimal: 16777215 is 0xFFFFFF.
  EXPECT_EQ(texts, std::vector<std::string>{"Позиция=12 10 10 16777215 255 0.5"});
  // The hook is taken down again so that no later test writes into this one's list.
  DrawText2D = nullptr;
}

}  // namespace
}  // namespace m62_test
