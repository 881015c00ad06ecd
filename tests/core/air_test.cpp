#include "core/air.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/cab_controls.h"
#include "physics_fixture.h"

namespace {

using AirFlow = PhysicsTest;

TEST_F(AirFlow, VentingLosesTheLawsAmountAndStopsAtZero) {
  const struct {
    float Volume, Pressure;
    double d;
    double Expected;
  } cases[] = {
      {1000.0f, 9.0f, 4.0, 9.0 - std::sqrt(9.0 * 6e-6) * 16.0 * 20.0 / 1000.0},  // 0.00235 a step
      {19.0f, 5.0f, 4.0, 5.0 - std::sqrt(5.0 * 6e-6) * 16.0 * 20.0 / 19.0},
      {1.0f, 0.01f, 10.0, 0.0},  // would go below 0
      {1.0f, 0.0f, 10.0, 0.0},
      {1.0f, -0.5f, 10.0, 0.0},  // nonsense pressure: back to 0, never NaN
      {0.0f, 5.0f, 10.0, 5.0},   // an unregistered volume (size 0) is left alone
  };
  for (const auto& c : cases) {
    TAirVolume v = Vol(c.Volume, c.Pressure);
    VentVolume(v, c.d);
    EXPECT_NEAR(v.Pressure, c.Expected, 1e-6) << c.Volume << " l at " << c.Pressure;
  }
  TAirVolume big = Vol(1000.0f, 9.0f);
  VentVolume(big, 4.0);
  EXPECT_NEAR(9.0 - big.Pressure, 0.00235, 0.000005);
}

TEST_F(AirFlow, TransferFollowsTheLawWithoutOvershootFromTheLargerVolume) {
  const struct {
    const char* Name;
    float VA, pA, VB, pB;
    double d;
    double ExpectA, ExpectB;
  } cases[] = {
      {"difference within 0.001", 10, 5.0f, 10, 4.9995f, 5, 5.0, 4.9995},
      {"large averaging step", 1, 0.0f, 1, 1.0f, 10, 0.5, 0.5},
      // 100 l at 9 into 10 l at 5 through d 2: n = 5 + sqrt(4 x 6e-6) x 4 x 20 / 10.
      {"large into small", 100, 9.0f, 10, 5.0f, 2, 9.0 - std::sqrt(24e-6) * 80.0 / 10.0 * 10 / 100,
       5.0 + std::sqrt(24e-6) * 80.0 / 10.0},
      // 10 l at 9 into 100 l at 5: the larger gains n - pL, the smaller loses that x VL / VS.
      {"small into large", 10, 9.0f, 100, 5.0f, 2, 9.0 - std::sqrt(24e-6) * 80.0 / 100.0 * 10,
       5.0 + std::sqrt(24e-6) * 80.0 / 100.0},
      {"zero-size end does nothing", 0, 9.0f, 10, 5.0f, 2, 9.0, 5.0},
  };
  for (const auto& c : cases) {
    TAirVolume a = Vol(c.VA, c.pA);
    TAirVolume b = Vol(c.VB, c.pB);
    TransferAir(a, b, c.d);
    EXPECT_NEAR(a.Pressure, c.ExpectA, 2e-6) << c.Name;
    EXPECT_NEAR(b.Pressure, c.ExpectB, 2e-6) << c.Name;
  }
}

TEST_F(AirFlow, TransferIntoTheSmallerNeverPassesTheLargerButTheOtherWayItCan) {
  // A huge orifice: from large into small the small one stops at the large one's pressure.
  TAirVolume large = Vol(100, 5.0f);
  TAirVolume small = Vol(60, 1.0f);
  TransferAir(large, small, 30.0);
  EXPECT_LE(small.Pressure, large.Pressure);

  // From small (2 l at 9.0) into large (3 l at 8.0): n is capped at 9.0, m = 1.5 < 9 / 4... the
  // larger ends at the smaller's old pressure while the smaller lost only 1.5.
  TAirVolume s = Vol(2, 9.0f);
  TAirVolume l = Vol(3, 8.0f);
  TransferAir(s, l, 30.0);
  EXPECT_FLOAT_EQ(l.Pressure, 9.0f);
  EXPECT_FLOAT_EQ(s.Pressure, 7.5f);
  EXPECT_GT(l.Pressure, s.Pressure);
}

TEST_F(AirFlow, FeedToPressureFillsThroughItsCockAndAlwaysVents) {
  AddCock(7, 0, 0, 1, 0, 1, 1.0, 1);
  AddCock(8, 0, 0, 0, 0, 1, 1.0, 1);
  const struct {
    int32_t Cock;
    float Start;
    bool Fills;
  } fills[] = {{0, 3.0f, true}, {7, 3.0f, true}, {8, 3.0f, false}, {-5, 3.0f, false}};
  for (const auto& c : fills) {
    TAirVolume source = Vol(500, 9.0f);
    TAirVolume target = Vol(5, c.Start);
    FeedToPressure(c.Cock, source, target, 5.0, 0.8f);
    EXPECT_EQ(target.Pressure > c.Start, c.Fills) << "cock " << c.Cock;
  }
  // Above the set pressure it vents through min((p - set) x K, K), whatever the cock.
  TAirVolume source = Vol(500, 9.0f);
  TAirVolume target = Vol(5, 5.5f);
  FeedToPressure(-5, source, target, 5.0, 0.8f);
  EXPECT_NEAR(target.Pressure, 5.5 - std::sqrt(5.5 * 6e-6) * 0.4 * 0.4 * 20 / 5, 1e-6);
  TAirVolume equal = Vol(5, 5.0f);
  FeedToPressure(0, source, equal, 5.0, 0.8f);
  EXPECT_EQ(equal.Pressure, 5.0f);
}

// Source 1000 l at 9.0, target 19 l.
TEST_F(AirFlow, FeedValveThresholds) {
  const struct {
    int32_t Enable, Feed;
    float Set, Start;
    float Target, Source;  // afterwards
  } cases[] = {
      {1, 1, 3.0f, 2.85f, 2.85f, 9.0f},  // 3.0 - 0.2 = 2.8 is not above 2.85
      // Fill through 1 + 3 = 4: sqrt(6.3 x 6e-6) x 16 = 0.098371, x 20 / 19 = 0.103548 into the
      // target; the source gives 0.103548 x 19 / 1000 = 0.001967.
      {1, 1, 3.0f, 2.7f, 2.803548f, 8.998033f},
      {1, 0, 3.0f, 2.7f, 2.7f, 9.0f},  // no feed cock
      {0, 1, 3.0f, 2.7f, 2.7f, 9.0f},  // valve cut out
      // Vent through 6 - 3: 3.5 - sqrt(3.5 x 6e-6) x 9 x 20 / 19 = 3.5 - 0.0045826 x 9.473684
      {1, 1, 3.0f, 3.5f, 3.456586f, 9.0f},
      // Release position vents through 6: 0.5 - sqrt(0.5 x 6e-6) x 36 x 20 / 19 = 0.5 - 0.065636
      {1, 1, -1.0f, 0.5f, 0.434364f, 9.0f},
  };
  for (const auto& c : cases) {
    TAirVolume source = Vol(1000, 9.0f);
    TAirVolume target = Vol(19, c.Start);
    StepFeedValve(c.Enable, c.Feed, source, c.Set, target);
    EXPECT_NEAR(target.Pressure, c.Target, 2e-6) << c.Set << " / " << c.Start;
    EXPECT_NEAR(source.Pressure, c.Source, 2e-6) << c.Set << " / " << c.Start;
  }
}

TEST_F(AirFlow, EqualizingRelayOrificesAndSoundFlags) {
  const struct {
    float Pipe;
    double Target;
    double Orifice;
    uint8_t Fill, Vent;
  } cases[] = {
      {4.0f, 5.0, 10.0, 1, 0},   // more than 0.5 short: full orifice
      {4.8f, 5.0, 4.0, 1, 0},    // 0.2 x 10 / 0.5
      {4.98f, 5.0, 1.0, 0, 0},   // at least 1, silent
      {6.0f, 5.0, 8.0, 0, 1},    // more than 0.75 over
      {5.3f, 5.0, 3.2, 0, 1},    // 0.3 x 8 / 0.75
      {5.02f, 5.0, 0.5, 0, 0},   // at least 0.5, silent
  };
  for (const auto& c : cases) {
    TAirVolume pipe = Vol(15, c.Pipe);
    TAirVolume supply = Vol(1000, 9.0f);
    EqualizingRelay = TEqualizingRelay{&pipe, &supply, 1, 0, 0, 0.0};
    StepEqualizingRelay(c.Target);
    EXPECT_NEAR(EqualizingRelay.Orifice, c.Orifice, 1e-5) << c.Pipe;
    EXPECT_EQ(EqualizingRelay.FillSound, c.Fill) << c.Pipe;
    EXPECT_EQ(EqualizingRelay.VentSound, c.Vent) << c.Pipe;
  }
  // With the supply cock closed the relay vents but never fills.
  TAirVolume pipe = Vol(15, 4.0f);
  TAirVolume supply = Vol(1000, 9.0f);
  EqualizingRelay = TEqualizingRelay{&pipe, &supply, 0, 0, 0, 0.0};
  StepEqualizingRelay(5.0);
  EXPECT_EQ(pipe.Pressure, 4.0f);
}

class Cocks : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    AddWalkPage(0, 0, 0, 10, 10, "data\\page.bmp", "page");  // picture 1
    while (Res.CommonTextures.Count() < TexCock) Res.CommonTextures.Append();
    Res.CommonTextures[TexCock] =
        static_cast<uint16_t>(LoadTextureFromFile("data\\loc\\kran.jpg", 0, -1));  // 64 x 32
    CabControls.CurrentPage = 1;
  }
  static void ClickAt(int32_t x, int32_t y) {
    TFakeMouse::X = x;
    TFakeMouse::Y = y;
    TFakeMouse::Pressed = 1;
    ClickCocks();
  }
};

TEST_F(Cocks, OverlappingCocksTurnOneAtATimeInIndexOrder) {
  AddCock(1, 100, 100, 0, 0, 1, 1.0, 2);
  AddCock(2, 110, 100, 0, 0, 1, 1.0, 1);
  ClickAt(105, 100);
  EXPECT_EQ(CockById(1).Position, 1);
  EXPECT_EQ(CockById(2).Position, 0);
  for (int tick = 0; tick < 9; ++tick) ClickAt(105, 100);  // held: the delay runs out
  EXPECT_EQ(CockById(1).Position, 1);
  ClickAt(105, 100);
  EXPECT_EQ(CockById(1).Position, 2);
  for (int tick = 0; tick < 10; ++tick) ClickAt(105, 100);
  EXPECT_EQ(CockById(1).Position, 0);  // MaxPosition 2 cycles 0 -> 1 -> 2 -> 0
}

TEST_F(Cocks, TheBoxIncludesItsBordersAndFollowsScrollAndPage) {
  AddCock(1, 100, 100, 0, 0, 1, 1.0, 1);  // half size 32 x 16: x 68..132, y 84..116
  AddCock(2, 300, 300, 0, 0, 2, 1.0, 1);  // on another page
  ClickAt(132, 116);
  EXPECT_EQ(CockById(1).Position, 1);
  CockClickDelay = 0;
  ClickAt(133, 100);
  EXPECT_EQ(CockById(1).Position, 1);
  Cab.WalkPages[1].OffsetX = -50;
  ClickAt(82, 100);  // 132 shifted by the scroll
  EXPECT_EQ(CockById(1).Position, 0);
  CockClickDelay = 0;
  ClickAt(300, 300);
  EXPECT_EQ(CockById(2).Position, 0);
}

TEST_F(Cocks, AHoveredCockIsLitAndLabelledWithItsNumber) {
  static std::vector<std::string> calls;
  calls.clear();
  const auto savedPicture = DrawTexture2D;
  const auto savedRectangle = DrawRectangle2D;
  const auto savedText = DrawText2D;
  const auto savedWidth = GetTextWidth;
  const auto savedHeight = GetTextHeight;
  DrawTexture2D = [](uint32_t, double x, double y, double, double, double, int32_t, uint32_t colour,
                     int32_t, int32_t, int32_t) {
    calls.push_back("picture " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                    std::to_string(colour));
  };
  DrawRectangle2D = [](double x, double y, double w, double h, uint32_t colour, int32_t, int32_t) {
    calls.push_back("box " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                    std::to_string(int(w)) + " " + std::to_string(int(h)) + " " +
                    std::to_string(colour));
  };
  DrawText2D = [](uint32_t, double x, double y, const char* text, uint32_t colour, int32_t,
                  double scale) {
    calls.push_back("text " + std::string(text) + " " + std::to_string(int(x)) + " " +
                    std::to_string(int(y)) + " " + std::to_string(colour) + " " +
                    std::to_string(scale));
  };
  GetTextWidth = [](uint32_t, const char*, double) { return 8; };
  GetTextHeight = [](uint32_t, const char*, double) { return 6; };

  AddCock(7, 100, 100, 0, 0, 1, 1.0, 1);  // 64 x 32: x 68..132, y 84..116
  TFakeMouse::X = 105;
  TFakeMouse::Y = 100;
  DrawCocks(0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"box 114 116 20 8 0", "box 115 117 18 6 16777215",
                                             "text 7 115 110 0 0.500000",
                                             "picture 68 84 16777215"}));
  calls.clear();
  TFakeMouse::X = 200;
  DrawCocks(0, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"picture 68 84 13421772"});  // grey, no label

  DrawTexture2D = savedPicture;
  DrawRectangle2D = savedRectangle;
  DrawText2D = savedText;
  GetTextWidth = savedWidth;
  GetTextHeight = savedHeight;
}

TEST_F(Cocks, PictureAngleByKindAndPosition) {
  const struct {
    uint8_t Kind;
    int8_t Position;
    double Angle;
  } cases[] = {{0, 0, -90}, {0, 1, 0}, {0, 2, 90}, {1, 0, 0}, {1, 1, -90}, {1, 2, -180}};
  for (const auto& c : cases) {
    TCock cock;
    cock.Kind = c.Kind;
    cock.Position = c.Position;
    EXPECT_EQ(CockAngle(cock), c.Angle) << int(c.Kind) << "/" << int(c.Position);
  }
}

}  // namespace
