// The driver's script, tick by tick through the program's own input entry points: timed holds,
// holds until a state with their bound, clicks, actions and marks at their place, the vigilance key
// over the whole run, and the policy after the script.
#include "tests/drivers/driver.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tessaroth_header.h"

namespace drivers {
namespace {

class Driver : public ::testing::Test {
 protected:
  void SetUp() override { BindDriverInput(&D); }
  void TearDown() override {
    BindDriverInput(nullptr);
    IsKeyPressed = nullptr;
    GetMousePos = nullptr;
    IsLeftMouseButtonPressed = nullptr;
    IsRightMouseButtonPressed = nullptr;
  }
  // The keys among Watched held at each of N ticks, as the program sees them.
  std::vector<std::string> Run(int N, const std::string& Watched) { return Run(D, N, Watched); }
  std::vector<std::string> Run(TDriver& Driven, int N, const std::string& Watched) {
    std::vector<std::string> ticks;
    for (int i = 0; i < N; ++i) {
      Driven.Tick();
      std::string held;
      for (char k : Watched)
        if (IsKeyPressed(k) != 0) held += k;
      ticks.push_back(held);
      ++Now;
    }
    return ticks;
  }
  TDriver D;
  int Now = 0;  // process ticks run
};

TEST_F(Driver, TimedHoldsAndWaitsFollowEachOther) {
  D.Hold({'A', 'B'}, 2).Wait(1).Hold({'C'}, 1);
  EXPECT_EQ(Run(6, "ABC"), (std::vector<std::string>{"AB", "AB", "", "C", "", ""}));
  EXPECT_TRUE(D.Finished());
  EXPECT_EQ(D.Missed(), std::vector<std::string>{});
}

TEST_F(Driver, HoldUntilEndsWhenTheStateIsReachedOrAtItsBound) {
  const struct {
    const char* What;
    int ReachedAt;  // process ticks run when the state becomes true; -1: never
    std::vector<std::string> Held;
    std::vector<std::string> Missed;
  } cases[] = {
      {"reached after two ticks", 2, {"W", "W", "S", ""}, {}},
      {"reached before it starts", 0, {"S", "", "", ""}, {}},
      {"never reached: held to its bound", -1, {"W", "W", "W", "S"}, {"reverser"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TDriver d;
    BindDriverInput(&d);
    Now = 0;
    const int at = c.ReachedAt;
    d.HoldUntil({'W'}, [this, at] { return at >= 0 && Now >= at; }, 3, "reverser").Hold({'S'}, 1);
    EXPECT_EQ(Run(d, 4, "WS"), c.Held);
    EXPECT_EQ(d.Missed(), c.Missed);
    BindDriverInput(&D);
  }
}

TEST_F(Driver, ClickMovesTheCursorAndHoldsTheButtonThenReleases) {
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  EXPECT_EQ(x, 512);  // the middle of the screen until the first click
  EXPECT_EQ(y, 384);
  D.Wait(1).Click(100, 200, TButton::Right, 2).Click(300, 400, TButton::Left);
  D.Tick();
  EXPECT_EQ(IsRightMouseButtonPressed(), 0);
  for (int i = 0; i < 2; ++i) {
    D.Tick();
    GetMousePos(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(IsRightMouseButtonPressed(), 1);
    EXPECT_EQ(IsKeyPressed(0x02), 1);  // the button's virtual key too
    EXPECT_EQ(IsLeftMouseButtonPressed(), 0);
  }
  D.Tick();
  EXPECT_EQ(IsLeftMouseButtonPressed(), 1);
  EXPECT_EQ(IsRightMouseButtonPressed(), 0);
  D.Tick();
  GetMousePos(&x, &y);
  EXPECT_EQ(x, 300);  // the cursor stays where it was last
  EXPECT_EQ(IsLeftMouseButtonPressed(), 0);
}

TEST_F(Driver, ActionsAndMarksComeAtTheirPlaceWithoutATick) {
  std::vector<int> acted;
  D.Wait(2).Do([&] { acted.push_back(Now); }).Mark("after the wait").Hold({'Q'}, 1).Do([&] { acted.push_back(Now); });
  EXPECT_EQ(D.MarkTick("after the wait"), -1);
  EXPECT_EQ(Run(4, "Q"), (std::vector<std::string>{"", "", "Q", ""}));
  EXPECT_EQ(acted, (std::vector<int>{2, 3}));
  EXPECT_EQ(D.MarkTick("after the wait"), 3);  // before the third process tick
}

TEST_F(Driver, VigilanceKeyEveryPeriodAndThePolicyAfterTheScript) {
  D.Vigilance('Z', 6).Hold({'Q'}, 3).Then([](int64_t Tick) -> std::vector<uint8_t> {
    return Tick % 2 == 0 ? std::vector<uint8_t>{'D'} : std::vector<uint8_t>{};
  });
  EXPECT_EQ(Run(9, "QDZ"), (std::vector<std::string>{"QZ", "QZ", "QZ", "DZ", "", "D", "Z", "DZ", "Z"}));
  EXPECT_TRUE(D.Finished());
}

// The driver sees the frames the engine records while it looks, and clicks a cock only when its
// handle is drawn across the pipe.
TEST_F(Driver, ClickIfDecidesByThePictureDrawnLastOverThePoint) {
  const struct {
    const char* What;
    std::string Frame;  // recorded once the driver looks
    double Angle;       // seen at (1009, 493); NaN: nothing there
    bool Clicked;
  } cases[] = {
      {"drawn closed", "frame 1 tick 1\nDrawTexture2D 9 0 0 1024 768 0 255 0xFFFFFF 0\nDrawTexture2D 2 1000 484 19 19 -90 255 0xCCCCCC 0\n", -90, true},
      {"drawn open", "frame 1 tick 1\nDrawTexture2D 9 0 0 1024 768 0 255 0xFFFFFF 0\nDrawTexture2D 2 1000 484 19 19 -0 255 0xCCCCCC 0\n", 0, false},
      {"only the earlier frame closed", "frame 1 tick 1\nDrawTexture2D 2 1000 484 19 19 -90 255 0 0\nframe 2 tick 2\nDrawTexture2D 2 1000 484 19 19 0 255 0 0\n", 0, false},
      {"nothing drawn there", "frame 1 tick 1\nDrawTexture2D 2 10 10 19 19 -90 255 0xCCCCCC 0\n", NAN, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    bool recording = false;
    std::string log;
    BindDrawnFrames({[&](bool On) { recording = On; }, [&] { return recording ? log : std::string(); },
                     [&] { log.clear(); }});
    TDriver d;
    BindDriverInput(&d);
    d.Look().ClickIf(1009, 493, TButton::Left, [] { return DrawnAngleAt(1009, 493) != 0.0; }).StopLooking();
    d.Tick();  // looks: nothing drawn yet
    EXPECT_TRUE(recording);
    log = c.Frame;  // the engine draws a frame
    const double angle = DrawnAngleAt(1009, 493);
    EXPECT_TRUE(std::isnan(c.Angle) ? std::isnan(angle) : angle == c.Angle) << angle;
    d.Tick();
    EXPECT_EQ(IsLeftMouseButtonPressed() == 1, c.Clicked);
    d.Tick();
    EXPECT_FALSE(recording);  // stopped looking
    EXPECT_EQ(d.Missed(), std::vector<std::string>{});
    BindDrawnFrames({});
    BindDriverInput(&D);
  }
}

TEST_F(Driver, UnboundNothingIsHeld) {
  D.Hold({'A'}, 5).Click(10, 10, TButton::Left, 5);
  D.Tick();
  BindDriverInput(nullptr);
  EXPECT_EQ(IsKeyPressed('A'), 0);
  EXPECT_EQ(IsLeftMouseButtonPressed(), 0);
}

}  // namespace
}  // namespace drivers
