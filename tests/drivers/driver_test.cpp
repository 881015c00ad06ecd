// The driver's script, tick by tick through the program's own input entry points: timed holds,
// holds until a state with their bound, clicks, actions and marks at their place, the vigilance key
// over the whole run, and the policy after the script.
#include "tests/drivers/driver.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tessaroth_header.h"
#include "locos/chs4/chs4_load.h"
#include "tests/drivers/drawn_cab.h"
#include "tests/drivers/noop_frames.h"
#include "world/exterior_parts.h"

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

// Each point read as the step begins is clicked in turn, the button held its ticks and then let
// go for the gap; with no point the step takes no tick and the next step follows at once.
TEST_F(Driver, ClickEachClicksEveryPointGivenAndNoneTakesNoTick) {
  std::vector<std::pair<int32_t, int32_t>> points;
  const auto given = [&points] { return points; };
  D.ClickEach(given, TButton::Left, 2, 1).Hold({'E'}, 1);
  points = {{10, 20}, {30, 40}};
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    D.Tick();
    int32_t x = 0, y = 0;
    GetMousePos(&x, &y);
    seen.push_back(std::to_string(x) + "," + std::to_string(y) + (IsLeftMouseButtonPressed() ? " down" : " up") +
                   (IsKeyPressed('E') ? " E" : ""));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"10,20 down", "10,20 down", "10,20 up", "30,40 down", "30,40 down",
                                            "30,40 up", "30,40 up E"}));
  TDriver none;
  BindDriverInput(&none);
  points.clear();
  none.ClickEach(given, TButton::Left, 2, 1).Hold({'E'}, 1);
  EXPECT_EQ(Run(none, 2, "E"), (std::vector<std::string>{"E", ""}));
  EXPECT_EQ(IsLeftMouseButtonPressed(), 0);
  BindDriverInput(&D);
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

// While the policy drives, a way back whose state holds plays its steps, then the policy drives
// again; the way back is taken no more often than its cap.
TEST_F(Driver, AWayBackInterruptsThePolicyAndItsCapHolds) {
  bool vented = false;
  D.Hold({'Q'}, 1)
      .Then([](int64_t) { return std::vector<uint8_t>{'D'}; })
      .WayBack([&vented] { return vented; }, [](TDriver& W) { W.Hold({'N'}, 2); }, 2);
  EXPECT_EQ(Run(3, "QDN"), (std::vector<std::string>{"Q", "D", "D"}));
  vented = true;
  EXPECT_EQ(Run(7, "QDN"), (std::vector<std::string>{"N", "N", "D", "N", "N", "D", "D"}));
  EXPECT_EQ(D.WaysBackTaken(), 2);
}

// A breaker reads as tripped by the picture drawn last over it: the tripped mark laid over a
// handle that stays on, or a handle drawn down.
TEST_F(Driver, ABreakerIsSeenTrippedByItsPicture) {
  const std::string frame =
      "frame 1 tick 1\nDrawTexture2D 4 930 292 48 119 0 255 0xFFFFFF 0\nDrawTexture2D 5 930 292 48 119 0 255 0xFFFFFF 0\n"
      "DrawTexture2D 4 978 292 48 119 0 255 0xFFFFFF 0\nDrawTexture2D 6 726 142 29 73 0 255 0xFFFFFF 0\n";
  BindDrawnFrames({[](bool) {}, [&] { return frame; }, [] {},
                   [](uint32_t Handle) -> std::string {
                     return Handle == 4 ? "Data\\loc\\azv2b.bmp" : Handle == 5 ? "Data\\loc\\azv2c.bmp"
                                        : Handle == 6 ? "Data\\loc\\AZV1A.bmp" : "";
                   }});
  EXPECT_TRUE(DrawnTrippedAt(954, 351));   // the mark over the handle
  EXPECT_FALSE(DrawnTrippedAt(1002, 351));  // the handle on, no mark
  EXPECT_TRUE(DrawnTrippedAt(740, 178));   // the handle down
  EXPECT_FALSE(DrawnTrippedAt(10, 10));    // nothing there
  BindDrawnFrames({});
  EXPECT_FALSE(DrawnTrippedAt(954, 351));  // nothing seen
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
                     [&] { log.clear(); }, {}});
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

// A key held on a condition (the auxiliary compressor only where the main switch stayed open): the
// condition is read as the step begins, and its ticks pass either way.
TEST_F(Driver, HoldIfHoldsTheKeysOnlyWhenItsStateHeldAsTheStepBegan) {
  for (const bool only : {true, false}) {
    SCOPED_TRACE(only);
    TDriver d;
    bool state = only;
    d.HoldIf({'G'}, [&state] { return state; }, 3).Hold({'Q'}, 1);
    for (int tick = 0; tick < 3; ++tick) {
      d.Tick();
      state = !only;  // changed once the step runs: no matter
      EXPECT_EQ(d.KeyHeld('G'), only);
      EXPECT_FALSE(d.KeyHeld('Q'));
    }
    d.Tick();
    EXPECT_FALSE(d.KeyHeld('G'));
    EXPECT_TRUE(d.KeyHeld('Q'));
  }
}

// A cab part as the cab draws it (DrawCabPart): the cab transform, its place, its turns, colour and
// model, in the draw log's words.
std::string CabPart(double X, double Y, double Z, double AngleX, int Alpha = 255, int Frame = 1) {
  char part[512];
  std::snprintf(part, sizeof part,
                "BeginObj3D\nRotateX 0\nRotateZ 45\nPosition3D 0.3 -0.2 0.1\nPosition3D %g %g %g\nRotateZ 0\n"
                "RotateY -20\nRotateX %g\nSetTexture 4\nColor3D 0xFFFFFF %d\nDrawModel 7 %d 1\nEndObj3D\n",
                X, Y, Z, AngleX, Alpha, Frame);
  return part;
}
// The speed recorder as it is drawn, its needle turned by Turn.
std::string SpeedRecorder(double Turn) {
  std::string hand = "BeginObj3D\nPosition3D 0 0 0.027\nScale3D 0.9\nRotateY -30\nSetTexture 3\nDrawModel 4 0 1\nEndObj3D\n";
  return "BeginObj3D\nPosition3D 0.8 -0.5 -0.275\nRotateZ 130\nSetTexture 3\nScale3D 1.15\nDrawModel 2 0 1\n"
         "BeginObj3D\nRotateY " + std::to_string(Turn) + "\nDrawModel 3 0 1\nEndObj3D\n" + hand + hand + "EndObj3D\n";
}

// The driver reads a needle where the cab draws it and turns its angle into the reading through the
// cab's own dial table; what is not in the latest frame is not seen.
TEST(DrawnCab, NeedlesLampsAndTheSpeedRecorderReadFromTheLatestFrame) {
  const TChs4PressureNeedle& pipe = Chs4PressureNeedles[3];
  const auto needle = [&](double Bar) { return CabPart(Chs4NeedleX, pipe.Y, Chs4NeedleZ, Chs4GaugeBase - pipe.PerBar * Bar); };
  const struct {
    const char* What;
    std::string Log;
    std::optional<double> Bar;  // the needle's reading
    std::optional<int32_t> Alpha;
    std::optional<double> Kmh;  // the recorder's, the 225 km/h dial
  } cases[] = {
      {"a needle at 5 bar, the recorder at 40", "frame 1\n" + needle(5.0) + SpeedRecorder(RecorderNeedleBase - RecorderNeedlePerKmh[1] * 40), 5.0, 255, 40.0},
      {"only the latest frame counts", "frame 1\n" + needle(2.0) + "frame 2\n" + CabPart(Chs4NeedleX, pipe.Y, Chs4NeedleZ, Chs4GaugeBase - pipe.PerBar * 4.8, 90), 4.8, 90, std::nullopt},
      {"another needle's place", "frame 1\n" + CabPart(Chs4NeedleX, pipe.Y + 0.01, Chs4NeedleZ, 0), std::nullopt, std::nullopt, std::nullopt},
      {"no frame", needle(5.0), std::nullopt, std::nullopt, std::nullopt},
      {"nothing recorded", "", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<TDrawnPart> parts = DrawnParts(c.Log);
    const auto turn = DrawnTurnXAt(parts, Chs4NeedleX, pipe.Y, Chs4NeedleZ);
    ASSERT_EQ(turn.has_value(), c.Bar.has_value());
    if (c.Bar) EXPECT_NEAR((Chs4GaugeBase - *turn) / pipe.PerBar, *c.Bar, 1e-4);
    EXPECT_EQ(DrawnAlphaAt(parts, Chs4NeedleX, pipe.Y, Chs4NeedleZ), c.Alpha);
    const auto kmh = DrawnSpeedKmh(parts, 1);
    ASSERT_EQ(kmh.has_value(), c.Kmh.has_value());
    if (c.Kmh) EXPECT_NEAR(*kmh, *c.Kmh, 1e-4);
  }
  EXPECT_TRUE(DrawnStanding(DrawnParts("frame 3\n" + SpeedRecorder(RecorderNeedleBase))));
  EXPECT_FALSE(DrawnStanding(DrawnParts("frame 3\n" + SpeedRecorder(RecorderNeedleBase - RecorderNeedlePerKmh[0]))));
  EXPECT_FALSE(DrawnStanding(DrawnParts("frame 3\n")));
}

// A dial turned in its own plane reads by its turn about Z after its place (not the cab
// transform's before it), a readout by the text written there; elsewhere nothing is seen.
TEST(DrawnCab, DialsTurnedAboutZAndReadoutsText) {
  const std::string readout =
      "BeginObj3D\nRotateZ 45\nPosition3D 1.032 0.135 -0.45\nRotateX -90\nRotateY 90\nScale3D 0.025\n"
      "Color3D 0x0000FF 200\nWrite3D 5 \"12\"\nEndObj3D\n";
  const std::vector<TDrawnPart> parts = DrawnParts("frame 1\n" + CabPart(0.852, 0.478, -0.555, 0) + readout);
  // CabPart turns its part by 0 about Z after the place, the cab transform by 45 before it.
  EXPECT_EQ(DrawnTurnZAt(parts, 0.852, 0.478, -0.555), 0.0);
  EXPECT_EQ(DrawnTurnZAt(parts, 0.852, 0.548, -0.555), std::nullopt);
  EXPECT_EQ(DrawnTextAt(parts, 1.032, 0.135, -0.45), "12");
  EXPECT_EQ(DrawnAlphaAt(parts, 1.032, 0.135, -0.45), 200);
  EXPECT_EQ(DrawnTextAt(parts, 0.852, 0.478, -0.555), std::nullopt);  // no text drawn there
  EXPECT_EQ(DrawnTextAt(parts, 1.032, 0.07, -0.45), std::nullopt);
}

// A glance records the one frame drawn before every Period-th tick; an explicit look keeps recording.
TEST_F(Driver, GlancesRecordTheFrameBeforeEveryPeriodthTick) {
  std::vector<bool> on;
  bool recording = false;
  BindDrawnFrames({[&](bool On) { recording = On; }, [&] { return recording ? "frame 1\n" : ""; }, [] {}, {}});
  TDriver d;
  BindDriverInput(&d);
  d.Glance(3).Wait(6).Look().Wait(3).StopLooking().Wait(3);
  for (int i = 0; i < 14; ++i) {
    d.Tick();
    on.push_back(recording);  // through the frame drawn after this tick
  }
  EXPECT_EQ(on, (std::vector<bool>{false, true, false, false, true, false, true, true, true, false, true, false,
                                   false, true}));
  EXPECT_EQ(d.Missed(), std::vector<std::string>{});
  BindDrawnFrames({});
  BindDriverInput(&D);
}

// The no-op engine's runs give each picture its size from its file's header; a file that is no
// such picture, or cut short, has none.
TEST(NoOpFrames, PictureSizesFromTheirHeaders) {
  const auto bmp = [](int32_t W, int32_t H) {
    std::string b(54, '\0');
    b[0] = 'B', b[1] = 'M';
    for (int i = 0; i < 4; ++i) b[18 + i] = static_cast<char>((W >> (8 * i)) & 0xFF), b[22 + i] = static_cast<char>((H >> (8 * i)) & 0xFF);
    return b;
  };
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x01\x2C\x02\x58\x03", 18) + std::string(16, '\0');
  std::string tga(18, '\0');
  tga[12] = 64, tga[14] = 32;
  const struct {
    const char* Name;
    std::string Bytes;
    std::optional<std::pair<int32_t, int32_t>> Size;
  } cases[] = {
      {"a.bmp", bmp(1024, 768), std::pair{1024, 768}},
      {"rows_top_down.bmp", bmp(19, -19), std::pair{19, 19}},
      {"kran.jpg", jpeg, std::pair{600, 300}},
      {"cut_short.jpg", jpeg.substr(0, 9), std::nullopt},
      {"lamp.tga", tga, std::pair{64, 32}},
      {"text.bmp", "not a picture", std::nullopt},
  };
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cabsim-picture-sizes";
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(dir / c.Name, std::ios::binary) << c.Bytes;
    EXPECT_EQ(PictureFileSize((dir / c.Name).string()), c.Size);
  }
  EXPECT_EQ(PictureFileSize((dir / "missing.bmp").string()), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST_F(Driver, UnboundNothingIsHeld) {
  D.Hold({'A'}, 5).Click(10, 10, TButton::Left, 5);
  D.Tick();
  BindDriverInput(nullptr);
  EXPECT_EQ(IsKeyPressed('A'), 0);
  EXPECT_EQ(IsLeftMouseButtonPressed(), 0);
}

// A readout written over the cab view (the VL82's controller position) is read by its place on the
// screen in the latest frame only; a 3D text that happens to hold the call's name is no screen text.
TEST(DrawnCab, ScreenTextsByTheirPlaceInTheLatestFrame) {
  const std::string older = "frame 1\nBegin2D\nDrawText2D 1 190 2 0xFFFFFF 250 0.75 \"КМЭ 3\"\nEnd2D\n";
  const std::string latest =
      "frame 2\nBeginObj3D\nWrite3D 1 \"DrawText2D 1 100 2 0xFFFFFF 250 0.75 x\"\nEndObj3D\nBegin2D\n"
      "DrawText2D 1 190 2 0xFFFFFF 250 0.75 \"КМЭ 12\"\nDrawText2D 1 260 2 0xFFFFFF 250 0.75 \"Реостат\"\nEnd2D\n";
  EXPECT_EQ(DrawnScreenTextAt(older + latest, 190, 2), "КМЭ 12");
  EXPECT_EQ(DrawnScreenTextAt(older + latest, 260, 2), "Реостат");
  EXPECT_EQ(DrawnScreenTextAt(older + latest, 100, 2), std::nullopt);
  EXPECT_EQ(DrawnScreenTextAt(older + latest, 190, 3), std::nullopt);
  EXPECT_EQ(DrawnScreenTextAt(older, 190, 2), "КМЭ 3");
  EXPECT_EQ(DrawnScreenTextAt("frame 3\n", 190, 2), std::nullopt);  // the plan open: nothing written
  EXPECT_EQ(DrawnScreenTextAt("", 190, 2), std::nullopt);            // nothing seen
}

}  // namespace
}  // namespace drivers
