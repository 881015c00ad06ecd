// Every start of every locomotive drives from the trainee guide: each model's drive block in
// docs/trainee-guide.md (readme_drive.h), read from the guide itself, played through the headless program binary in
// lockstep for the seeds 1 to 20 of the random start; each run reaches 40 km/h and stops with the
// service brake within the distance its block promises, read from the strip the run writes. The
// language's own cases come first.
#include "tests/sweep/readme_drive.h"
#include "locos/m62/m62_cab.h"
#include "tests/sweep/sweep_world.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace sweep {
namespace {

TEST(DriveSteps, ParseTheLanguageAndNameTheFirstBadLine) {
  const struct {
    const char* Text;
    bool Ok;
    const char* Error;  // a part of the message
  } cases[] = {
      {"press Shift+L\npress Quote 0.6  # four steps\nwait 6\nclick 500 300 right\nclick 10 20 left 0.5\n", true, ""},
      {"vigilance Z 10\nuntil speed>=40 within 90\nuntil pipe>4.5\nbrake stop within 600\n", true, ""},
      {"repeat until speed>=40 max 12\n  press Q 1\n  if angle@10,20!=0\n    click 10 20 left\n  end\nend\n", true, ""},
      {"on pipe<3.5 max 3\n  if tripped@954,351\n    click 954 351 left\n  end\n  if lit@0.5,-0.25,1.1==0\n  end\nend\n", true, ""},
      {"on stall>=30 max 3\n  press D\nend\n", true, ""},
      {"on stall\nend\n", false, "line 1"},
      {"on still@1.035,0.502,-0.457>=3 max 3\n  press E\nend\nif turn@1.035,0.502,-0.457>100\nend\n", true, ""},
      {"on still@1.035,0.502>=3\nend\n", false, "line 1"},
      {"until turn@1,2,x>=0\n", false, "line 1"},
      {"repeat until number@190,2<=0 max 40\n  press D\nend\n", true, ""},
      {"until number@190>=0\n", false, "line 1"},
      {"on frame@0.926,0.55,-0.592!=2 max 8\n  click tripped left\n  wait 0.5\n  click tripped right 0.3\nend\n", true, ""},
      {"until frame@1,2>=0\n", false, "line 1"},
      {"until gauge@ТЦ>=3.5\nif gauge@ТЭД_1<450\nend\n", true, ""},
      {"until gauge@>=3.5\n", false, "line 1"},
      {"click tripped middle\n", false, "line 1"},
      {"click tripped 10 20 left\n", false, "line 1"},
      {"on tripped@954\nend\n", false, "line 1"},
      {"on lit@1,2\nend\n", false, "line 1"},
      {"on speed\nend\n", false, "line 1"},
      {"on pipe<3.5 max 0\nend\n", false, "line 1"},
      {"on pipe<3.5\n", false, "without its \"end\""},
      {"press\n", false, "line 1"},
      {"wait 2\nclick 10 20 middle\n", false, "line 2"},
      {"until speed=>40\n", false, "line 1"},
      {"until torque>=40\n", false, "line 1"},
      {"until angle@10>=0\n", false, "line 1"},
      {"wait -1\n", false, "line 1"},
      {"repeat until speed>=40\npress Q\n", false, "without its \"end\""},
      {"press Q\nend\n", false, "line 2"},
      {"brake stop within 0\n", false, "line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::vector<TStep> steps;
    std::string error;
    EXPECT_EQ(ParseDriveSteps(c.Text, steps, error), c.Ok);
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
  }
  std::vector<TStep> steps;
  std::string error;
  ASSERT_TRUE(ParseDriveSteps("press Shift+L 0.5\nrepeat until speed>=40 max 3\npress Q 1\nwait 6\nend\n", steps, error));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].Keys, (std::vector<std::string>{"Shift", "L"}));
  EXPECT_EQ(steps[0].Ticks, 20);
  EXPECT_EQ(steps[1].Kind, TStep::Repeat);
  EXPECT_EQ(steps[1].MaxRounds, 3);
  ASSERT_EQ(steps[1].Inner.size(), 2u);
  EXPECT_EQ(steps[1].Inner[1].Ticks, 240);
}

TEST(DriveSteps, ConditionsReadTheStripAndThePictureDrawnLastOverAPoint) {
  const std::vector<std::string> frame = {
      "frame 9 tick 40",
      "DrawTexture2D 3 0 0 1024 768 0 255 0xFFFFFF 0",       // the plan
      "DrawTexture2D 7 990 480 40 30 -90 255 0xCCCCCC 0",    // a cock across the pipe
      "DrawText2D 1 1000 490 0xFFFFFF 255 0.5 \"22\"",
      "DrawText2D 1 190 2 0xFFFFFF 250 0.75 \"КМЭ 12\"",   // the top line, drawn twice: the last counts
      "DrawText2D 1 190 2 0xFFFFFF 250 0.75 \"КМЭ -1\"",
      "DrawText2D 1 260 2 0xFFFFFF 250 0.75 \"Реостат\"",
  };
  const TShown strip{41.0, 4.8, 1200.0};
  const auto value = [&](const std::string& What) {
    std::vector<TStep> s;
    std::string error;
    EXPECT_TRUE(ParseDriveSteps("if " + What + "\nend\n", s, error)) << error;
    return std::make_pair(ConditionValue(s[0].Condition, strip, frame), ConditionHolds(s[0].Condition, ConditionValue(s[0].Condition, strip, frame)));
  };
  EXPECT_EQ(value("speed>=40"), std::make_pair(41.0, true));
  EXPECT_EQ(value("pipe<4.5"), std::make_pair(4.8, false));
  EXPECT_EQ(value("angle@1000,490!=0"), std::make_pair(-90.0, true));   // the cock, drawn over the plan
  EXPECT_EQ(value("angle@100,100==0"), std::make_pair(0.0, true));      // the plan only
  EXPECT_EQ(value("angle@2000,100==1000"), std::make_pair(1000.0, true));  // nothing drawn there
  EXPECT_EQ(value("number@190,2<=0"), std::make_pair(-1.0, true));
  EXPECT_EQ(value("number@191,3==-1"), std::make_pair(-1.0, true));  // within 2 pixels
  EXPECT_EQ(value("number@1000,490==22"), std::make_pair(22.0, true));
  EXPECT_EQ(value("number@260,2==1000"), std::make_pair(1000.0, true));  // a text without a number
  EXPECT_EQ(value("number@195,2==1000"), std::make_pair(1000.0, true));  // no text starts there
  EXPECT_EQ(value("stall>=30"), std::make_pair(0.0, false));  // counted by a run, not by a frame
}

// A breaker reads as tripped by the picture drawn last over it: the mark laid over a handle that
// stays on, or the handle drawn down; a lamp by the brightness its part is drawn with; a dial by
// the frame its part is drawn in; a needle by its turn about its axle. "click tripped" finds the
// same breakers the condition does.
TEST(DriveSteps, TrippedLitAndFrameReadThePicturesAndPartsDrawn) {
  const TPictureFiles pictures = {{4, "Data\\loc\\azv2b.bmp"}, {5, "Data\\loc\\azv2c.bmp"},
                                  {6, "Data\\loc\\azv1a.bmp"}, {7, "Data\\loc\\azv1b.bmp"}};
  const std::vector<std::string> frame = {
      "frame 9 tick 40",
      "DrawTexture2D 3 0 0 1024 768 0 255 0xFFFFFF 0",   // the page
      "DrawTexture2D 4 930 292 48 119 0 255 0xFFFFFF 0",  // on, then its tripped mark
      "DrawTexture2D 5 930 292 48 119 0 255 0xFFFFFF 0",
      "DrawTexture2D 4 978 292 48 119 0 255 0xFFFFFF 0",  // on
      "DrawTexture2D 6 726 142 29 73 0 255 0xFFFFFF 0",   // handle down
      "DrawTexture2D 7 755 142 29 73 0 255 0xFFFFFF 0",   // handle up
      "BeginObj3D", "Position3D 0.5 -0.25 1.1", "Color3D 0xFFFFFF 255", "DrawModel 9 0 1", "EndObj3D",
      "BeginObj3D", "Position3D 0.6 -0.25 1.1", "Color3D 0xFFFFFF 40", "DrawModel 9 0 1", "EndObj3D",
      "BeginObj3D", "Position3D 0.926 0.55 -0.592", "DrawModel 11 2 1", "EndObj3D",
      // The tap pointer: turned about its axle after the dial's slant.
      "BeginObj3D", "RotateX -90", "Position3D 1.035 0.502 -0.457", "RotateZ 0", "RotateY -20", "RotateX 81.6",
      "DrawModel 12 1 1", "EndObj3D",
      "DrawTexture2D 6 100 400 29 73 0 255 0xFFFFFF 0",   // handle down, then a page drawn over it
      "DrawTexture2D 3 0 380 1024 388 0 255 0xFFFFFF 0",
  };
  const auto holds = [&](const std::string& What) {
    std::vector<TStep> s;
    std::string error;
    EXPECT_TRUE(ParseDriveSteps("if " + What + "\nend\n", s, error)) << error;
    return ConditionHolds(s[0].Condition, ConditionValue(s[0].Condition, {}, frame, pictures));
  };
  EXPECT_TRUE(holds("tripped@954,351"));
  EXPECT_FALSE(holds("tripped@1002,351"));
  EXPECT_TRUE(holds("tripped@740,178"));
  EXPECT_FALSE(holds("tripped@769,178"));
  EXPECT_FALSE(holds("tripped@100,100"));  // the page only
  EXPECT_TRUE(holds("tripped@1002,351==0"));
  EXPECT_TRUE(holds("lit@0.5,-0.25,1.1"));
  EXPECT_FALSE(holds("lit@0.6,-0.25,1.1"));
  EXPECT_FALSE(holds("lit@0.7,-0.25,1.1"));  // no part there
  EXPECT_TRUE(holds("frame@0.926,0.55,-0.592==2"));
  EXPECT_TRUE(holds("frame@0.9,0.55,-0.592==1000"));  // nothing drawn there
  EXPECT_TRUE(holds("turn@1.035,0.502,-0.457==81.6"));  // its own turn, not the cab's before the place
  EXPECT_TRUE(holds("turn@1.035,0.6,-0.457==1000"));
  EXPECT_TRUE(holds("still@1.035,0.502,-0.457==0"));  // counted by a run, not by a frame
  // The marked 15010 and the handle-down breaker; not the healthy ones, nor the one covered.
  EXPECT_EQ(TrippedBreakers(frame, pictures), (std::vector<std::pair<int32_t, int32_t>>{{954, 351}, {740, 178}}));
}

// At night the page is dark but for the light round the cursor (the night picture's middle): a
// cock or a breaker is read only where that light shows it, and the darkness is no picture to
// read; the cab light, drawing the darkness fainter, widens what is seen.
TEST(DriveSteps, AtNightOnlyWhatTheLightRoundTheCursorShowsIsRead) {
  const TPictureFiles pictures = {{5, "Data\\loc\\azv2c.bmp"}, {8, "Data\\loc\\dark.tga"}};
  const auto frame = [](double CursorX, double CursorY, int Alpha) {
    return std::vector<std::string>{
        "frame 9 tick 40",
        "DrawTexture2D 3 0 0 1024 768 0 255 0xFFFFFF 0",         // the plan
        "DrawTexture2D 7 990 480 40 30 -90 255 0xCCCCCC 0",      // a cock across the pipe: closed
        "DrawTexture2D 5 930 292 48 119 0 255 0xFFFFFF 0",       // a tripped mark
        "DrawTexture2D 8 " + std::to_string(CursorX - 1024) + " " + std::to_string(CursorY - 1024) +
            " 2048 2048 0 " + std::to_string(Alpha) + " 0xFFFFFF 0"};
  };
  const struct {
    const char* Case;
    double CursorX, CursorY;
    int Alpha;
    double Cock, Tripped;  // angle@1000,490, tripped@954,351
    bool CockHidden;
  } cases[] = {
      {"the cursor on the cock", 1000, 490, 255, -90, 1, false},
      {"the cursor 150 px off", 1000, 340, 255, -90, 1, false},
      {"the cursor across the page", 500, 300, 255, 1000, 0, true},
      {"the cab light on, the cursor 250 px off", 1000, 240, 175, -90, 1, false},
      {"the cab light on, across the page", 200, 300, 175, 1000, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    std::vector<TStep> s;
    std::string error;
    ASSERT_TRUE(ParseDriveSteps("if angle@1000,490!=0\nend\nif tripped@954,351\nend\n", s, error)) << error;
    const std::vector<std::string> f = frame(c.CursorX, c.CursorY, c.Alpha);
    EXPECT_EQ(ConditionValue(s[0].Condition, {}, f, pictures), c.Cock);
    EXPECT_EQ(ConditionValue(s[1].Condition, {}, f, pictures), c.Tripped);
    EXPECT_EQ(HiddenByNight(f, pictures, 1000, 490), c.CockHidden);
  }
  // By day (no night picture) the cock reads wherever the cursor is.
  std::vector<std::string> day = frame(500, 300, 255);
  day.pop_back();
  EXPECT_FALSE(HiddenByNight(day, pictures, 1000, 490));
  // The breakers a trainee passes the cursor over: every one drawn, tripped or not.
  EXPECT_EQ(BreakerMiddles(day, pictures), (std::vector<std::pair<int32_t, int32_t>>{{954, 351}}));
}

// A gauge reads as the trainee reads it: the needle placed at its face's pivot, turned about its
// axle, on the scale printed on that face of the block's locomotive's cab; a name that cab does not
// print fails the block.
TEST(DriveSteps, GaugeReadsTheNeedleOnItsPrintedFace) {
  std::vector<TStep> s;
  std::string error;
  ASSERT_TRUE(ParseDriveSteps("if gauge@ТЦ>=3.5\nend\nuntil gauge@ТЭД_1<450\n", s, error)) << error;
  EXPECT_FALSE(ResolveGauges(s, 1462, error));  // the M62 prints no motor ammeter
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  s.pop_back();
  ASSERT_TRUE(ResolveGauges(s, 1462, error)) << error;
  // The M62's brake-cylinder needle as its cab draws it: tilted about X, turned about Y.
  const TM62Needle& n = M62Needles[0];
  const std::vector<std::string> frame = {
      "frame 9 tick 40", "BeginObj3D",
      "Position3D " + std::to_string(n.X) + " " + std::to_string(n.Y) + " " + std::to_string(n.Z),
      "RotateX " + std::to_string(M62NeedleTilt), "RotateY " + std::to_string(n.Base - n.PerBar * 4.3),
      "DrawModel 6 0 1", "EndObj3D"};
  EXPECT_NEAR(ConditionValue(s[0].Condition, {}, frame), 4.3, 1e-4);
  EXPECT_TRUE(ConditionHolds(s[0].Condition, ConditionValue(s[0].Condition, {}, frame)));
  EXPECT_EQ(ConditionValue(s[0].Condition, {}, {"frame 9 tick 40"}), 1000.0);  // no needle drawn
}

TEST(DriveSteps, StripRowsAreReadUpToTheLastWholeOne) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("cabsim-strip-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string text;
  for (int i = 0; i < 6; ++i) text += "header\r\n";
  text += "0.000;0;0;1;36000;5.000;0;40;\r\n1250.000;38;0;1;36060;4.850;0;40;\r\n1300.000;39;0";  // the last half written
  std::ofstream(folder / "a.dat", std::ios::binary) << text;
  const std::vector<TStripRow> rows = ReadStripRows(folder);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[1].DistanceMetres, 1250.0);
  EXPECT_EQ(rows[1].SpeedKmh, 38);
  EXPECT_DOUBLE_EQ(rows[1].PipeBar, 4.85);
}

constexpr int32_t Models[] = {523, 524, 812, 882, 880, 1462};

std::map<int32_t, std::vector<TStep>> ReadmeScripts(std::string& Error) {
  std::map<int32_t, std::vector<TStep>> scripts;
  if (!ReadmeDriveScripts(ReadFile(CABSIM_TRAINEE_GUIDE), scripts, Error)) scripts.clear();
  return scripts;
}

TEST(Readme, HasADriveBlockForEveryModelWithItsPromise) {
  std::string error;
  const auto scripts = ReadmeScripts(error);
  ASSERT_EQ(error, "");
  for (int32_t model : Models) {
    SCOPED_TRACE(model);
    const auto it = scripts.find(model);
    ASSERT_NE(it, scripts.end());
    bool promise = false, forty = false;
    for (const TStep& s : it->second) {
      promise = promise || s.Kind == TStep::BrakeStop;
      forty = forty || ((s.Kind == TStep::Until || s.Kind == TStep::Repeat) && s.Condition.What == TCondition::Speed &&
                        s.Condition.Value >= 40.0);
    }
    EXPECT_TRUE(promise) << "no \"brake stop within\"";
    EXPECT_TRUE(forty) << "no step that goes on until 40 km/h";
  }
}

// ctest writes the world once before the runs (for a sample tool built since, a new one).
TEST(SweepWorld, IsWritten) { EXPECT_FALSE(SampleWorld().empty()); }

// A whole start of Model from its drive block, played as Options say: it reaches 40 km/h and
// stops with the service brake within the distance the block promises, the strip says so. Out:
// the run's result, for more checks; Settings: Settings.ini's lines for the run (CR LF each).
// Played: the model's block, or Steps where given.
void DriveAndCheck(int32_t Model, int Seed, const TDriveOptions& Options, TDriveResult* Out = nullptr,
                   const std::string& Settings = "", const std::vector<TStep>* Steps = nullptr) {
  const int32_t model = Model;
  const int seed = Seed;
  std::string error;
  const auto scripts = ReadmeScripts(error);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(scripts.count(model));

  const std::filesystem::path world = SampleWorld();
  ASSERT_FALSE(world.empty());
  const std::filesystem::path root = NewRunFolder(world, model, Settings);
  ASSERT_FALSE(root.empty());

  constexpr int64_t MaxTicks = 40 * 60 * 15;
  const TDriveResult r = DriveProgram(Steps ? *Steps : scripts.at(model), CABSIM_HEADLESS_PROGRAM, root, seed, MaxTicks, Options);
  std::ofstream(root / "played.txt") << r.Script;  // the input as played: a key script that replays the run
  std::ostringstream failures;
  for (const std::string& f : r.Failures) failures << "\n  " << f;
  EXPECT_TRUE(r.Failures.empty()) << failures.str() << "\nspeeds: " << r.Profile;
  EXPECT_GE(r.TopKmh, 40) << r.Profile;
  EXPECT_EQ(r.FinalKmh, 0) << r.Profile;
  ASSERT_GE(r.BrakeAtMetres, 0.0);
  EXPECT_LE(r.StopAtMetres - r.BrakeAtMetres, r.BrakeWithinMetres)
      << "stopped " << r.StopAtMetres - r.BrakeAtMetres << " m after the brake step";
  EXPECT_EQ(ReadFile(root / "errors.log"), "");
  std::cout << "top " << r.TopKmh << " km/h, stopped " << r.StopAtMetres - r.BrakeAtMetres
            << " m after the brake step (promised " << r.BrakeWithinMetres << "), ways back played " << r.WaysBack
            << "; 40 km/h " << r.FortyAtSeconds - r.MovedAtSeconds << " s after moving, braked from " << r.BrakeAtKmh
            << " km/h, stood " << r.StoppedAtSeconds - r.BrakeAtSeconds << " s after; the pipe's lowest before "
            << r.LowestPipeBar << " bar\n";
  if (Out != nullptr) *Out = r;
  if (!::testing::Test::HasFailure()) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  } else {
    std::cerr << "the run's folder is kept: " << root << "\n";
  }
}

// The figures each model's section of the guide states for its drive, as ranges (one figure: both
// ends the same; {0, 0}: none stated): the seconds from moving off to 40 km/h, the speed the
// service brake is applied at, the seconds and metres from there to standing. A run as the block
// is written holds each within a third.
struct TFigure {
  double Low = 0, High = 0;
};
struct TGuideFigures {
  int32_t Model;
  TFigure FortyAfterMoving, BrakeKmh, StopSeconds, StopMetres;
};
constexpr TGuideFigures GuideFigures[] = {
    // "reaches 40 km/h a minute to a minute and a half after it moves"; "stops from 45 km/h in
    // about 40 seconds, some 300 m"
    {523, {60, 90}, {45, 45}, {40, 40}, {300, 300}},
    {524, {60, 90}, {45, 45}, {40, 40}, {300, 300}},
    // "stops from about 40 km/h in about 30 seconds, some 200-250 m"
    {812, {0, 0}, {40, 40}, {30, 30}, {200, 250}},
    // "passes 40 km/h some 45-85 seconds after it moves"; "from 40 km/h ... about 25 seconds, some 135 m"
    {882, {45, 85}, {40, 40}, {25, 25}, {135, 135}},
    // "some 30-90 seconds after it moves"; "From 45-50 km/h ... in 25-40 seconds, some 125-270 m"
    {880, {30, 90}, {45, 50}, {25, 40}, {125, 270}},
    // "40 km/h about a minute after the first A"; "stops from 40 km/h in about half a minute"
    {1462, {60, 60}, {40, 40}, {30, 30}, {0, 0}},
};

void ExpectWithinAThird(const char* What, double Measured, TFigure Stated) {
  if (Stated.High <= 0) return;
  EXPECT_GE(Measured, Stated.Low * 2 / 3) << What << ": the guide says " << Stated.Low << "-" << Stated.High;
  EXPECT_LE(Measured, Stated.High * 4 / 3) << What << ": the guide says " << Stated.Low << "-" << Stated.High;
}

class ReadmeSweep : public ::testing::TestWithParam<std::tuple<int32_t, int>> {};

// A whole start: about four simulated minutes, about a second of the machine's; and the guide's
// figures for it.
// The guide's figures on a run of Model, as the block is written or at a trainee's pace.
void ExpectGuideFigures(int32_t Model, const TDriveResult& r) {
  for (const TGuideFigures& f : GuideFigures) {
    if (f.Model != Model) continue;
    ASSERT_GE(r.MovedAtSeconds, 0);
    ASSERT_GE(r.FortyAtSeconds, 0);
    ASSERT_GE(r.StoppedAtSeconds, 0);
    if (r.WayBackBeforeFortyEndedAtSeconds < r.MovedAtSeconds) {
      ExpectWithinAThird("seconds from moving off to 40 km/h", r.FortyAtSeconds - r.MovedAtSeconds, f.FortyAfterMoving);
    } else {
      // A way back on the way to 40 km/h (a breaker tripped, the main switch dropped) costs its own
      // time, and the notching starts over from 0 however fast the train still rolls: the seconds
      // are counted from its end, held to the figure's upper bound only (a train still rolling
      // gets there sooner than one from standing). The ChS4's and ChS4KVR's seed 43 take 150 s
      // from moving off so.
      const double after = r.FortyAtSeconds - r.WayBackBeforeFortyEndedAtSeconds;
      std::cout << "a way back before 40 km/h: 40 km/h " << after << " s after its end\n";
      EXPECT_LE(after, f.FortyAfterMoving.High * 4 / 3) << "seconds from the way back's end to 40 km/h";
    }
    ExpectWithinAThird("km/h at the brake step", r.BrakeAtKmh, f.BrakeKmh);
    ExpectWithinAThird("seconds from the brake step to standing", r.StoppedAtSeconds - r.BrakeAtSeconds, f.StopSeconds);
    ExpectWithinAThird("metres from the brake step to standing", r.StopAtMetres - r.BrakeAtMetres, f.StopMetres);
  }
}

TEST_P(ReadmeSweep, ReachesFortyAndStopsWithinThePromise) {
  const auto [model, seed] = GetParam();
  TDriveResult r;
  DriveAndCheck(model, seed, {}, &r);
  ExpectGuideFigures(model, r);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReadmeSweep,
                         ::testing::Combine(::testing::ValuesIn(Models), ::testing::Range(1, 21)),
                         [](const auto& Info) {
                           return "Loco" + std::to_string(std::get<0>(Info.param)) + "_Seed" +
                                  std::to_string(std::get<1>(Info.param));
                         });

// Starts past the twenty above that once fell outside the figures: the ChS4's and ChS4KVR's seed 43
// meet a way back on the way to 40 km/h, the ChS8's seed 60 stops in 219 m.
INSTANTIATE_TEST_SUITE_P(Met, ReadmeSweep,
                         ::testing::Values(std::tuple{523, 43}, std::tuple{524, 43}, std::tuple{812, 60}),
                         [](const auto& Info) {
                           return "Loco" + std::to_string(std::get<0>(Info.param)) + "_Seed" +
                                  std::to_string(std::get<1>(Info.param));
                         });

// ---- The guide's other figures, read as a trainee reads them ------------------------------------
// Each run plays a model's block with looks put in (a look keeps the frame drawn and the strip's
// last row at that moment) or a step changed, and reads the figure off the drawn frame or the
// strip: the position from the top line's number, the speed from the strip.

TStep LookStep() {
  TStep s;
  s.Kind = TStep::Look;
  return s;
}

// The block's notching: its top-level "repeat until speed>=..." step.
size_t NotchingStep(const std::vector<TStep>& Steps) {
  for (size_t k = 0; k < Steps.size(); ++k)
    if (Steps[k].Kind == TStep::Repeat && Steps[k].Condition.What == TCondition::Speed) return k;
  return Steps.size();
}

double NumberDrawnAt(const std::vector<std::string>& Frame, int32_t X, int32_t Y) {
  TCondition at;
  at.What = TCondition::Number;
  at.X = X, at.Y = Y;
  return ConditionValue(at, {}, Frame);
}

using TSplice = bool (*)(std::vector<TStep>& Steps, int Seed);
using TMeasure = double (*)(const TDriveResult& Run, int32_t Model);

// A look after the block's notching (at 40 km/h); the notching's rounds followed by a look each.
bool LookAtForty(std::vector<TStep>& Steps, int) {
  const size_t k = NotchingStep(Steps);
  if (k == Steps.size()) return false;
  Steps.insert(Steps.begin() + static_cast<std::ptrdiff_t>(k) + 1, LookStep());
  return true;
}
bool LookAfterEveryNotch(std::vector<TStep>& Steps, int) {
  const size_t k = NotchingStep(Steps);
  if (k == Steps.size()) return false;
  Steps[k].Inner.push_back(LookStep());
  return true;
}
// The same, the positions taken faster: a wait of two seconds after each tap instead of three.
bool LookAtFortyNotchingFaster(std::vector<TStep>& Steps, int Seed) {
  const size_t k = NotchingStep(Steps);
  if (k == Steps.size()) return false;
  for (TStep& s : Steps[k].Inner)
    if (s.Kind == TStep::Wait) s.Ticks = 2 * 40;
  return LookAtForty(Steps, Seed);
}
// The VL82 notched on until the top line shows 28, then looked at; the run ends there.
bool Vl82NotchTo28(std::vector<TStep>& Steps, int) {
  const size_t k = NotchingStep(Steps);
  if (k == Steps.size()) return false;
  std::vector<TStep> to28;
  std::string error;
  if (!ParseDriveSteps("repeat until number@190,2>=28 max 60\n  press A\n  wait 3\nend\n", to28, error)) return false;
  Steps[k].Condition = to28[0].Condition;
  Steps[k].MaxRounds = to28[0].MaxRounds;
  Steps.resize(k + 1);
  Steps.push_back(LookStep());
  return true;
}

// The VL82's position on the top line ("КМЭ 16") when the notching sees 40 km/h.
double Vl82PositionAtForty(const TDriveResult& Run, int32_t) {
  return Run.Looks.empty() ? -1 : NumberDrawnAt(Run.Looks[0].Frame, 190, 2);
}
double SpeedAtLastLook(const TDriveResult& Run, int32_t) {
  return Run.Looks.empty() ? -1 : Run.Looks.back().Strip.SpeedKmh;
}
// The ChS8's positions taken (one a press of A) until 40 km/h: the notching's rounds.
double NotchesToForty(const TDriveResult& Run, int32_t) {
  return Run.TopKmh >= 40 ? static_cast<double>(Run.Looks.size()) : -1;
}
// The ChS8's section 1 tap position as its readout beside the desk draws it in Frame (the digits
// written at (1.032, 0.135, -0.45)); -1: none drawn.
double Chs8TapReadout(const std::vector<std::string>& Frame) {
  bool there = false;
  double value = -1;
  for (const std::string& line : Frame) {
    double x = 0, y = 0, z = 0;
    unsigned font = 0;
    int digits = 0;
    if (std::sscanf(line.c_str(), "Position3D %lf %lf %lf", &x, &y, &z) == 3)
      there = std::fabs(x - 1.032) < 1e-4 && std::fabs(y - 0.135) < 1e-4 && std::fabs(z + 0.45) < 1e-4;
    else if (line.rfind("EndObj3D", 0) == 0)
      there = false;
    else if (there && std::sscanf(line.c_str(), "Write3D %u \"%d\"", &font, &digits) == 2)
      value = digits;
  }
  return value;
}
// When the notching sees 40 km/h.
double Chs8TapReadoutAtForty(const TDriveResult& Run, int32_t) { return Run.Looks.empty() ? -1 : Chs8TapReadout(Run.Looks[0].Frame); }
// The seconds from the look before "E" to the first with the readout at 0.
double Chs8TapsDownAfterE(const TDriveResult& Run, int32_t) {
  for (const TLooked& l : Run.Looks)
    if (Chs8TapReadout(l.Frame) == 0) return static_cast<double>(l.Tick - Run.Looks[0].Tick) / 40;
  return -1;
}
// The VL80t's cycles: the first is played before its notching's rounds.
double Vl80tCyclesToForty(const TDriveResult& Run, int32_t) { return NotchesToForty(Run, 0) < 0 ? -1 : NotchesToForty(Run, 0) + 1; }
// Fewer looks: the notching saw 40 km/h sooner.
double Vl80tKmhAfterThreeCycles(const TDriveResult& Run, int32_t) {
  return Run.Looks.size() >= 2 ? Run.Looks[1].Strip.SpeedKmh : 40;
}
// The cab-signal lamp's colour as drawn: the last model drawn in the unit placed at the VL82's
// (-0.6, 1.1, -0.25), its body first and then the lit lamp's; 0: the body alone (dark).
uint32_t Vl82LampDrawn(const std::vector<std::string>& Frame) {
  bool there = false;
  int models = 0;
  uint32_t lamp = 0;
  for (const std::string& line : Frame) {
    double x = 0, y = 0, z = 0;
    unsigned model = 0;
    if (std::sscanf(line.c_str(), "Position3D %lf %lf %lf", &x, &y, &z) == 3) {
      there = std::fabs(x + 0.6) < 1e-4 && std::fabs(y - 1.1) < 1e-4 && std::fabs(z + 0.25) < 1e-4;
      models = 0;
    } else if (line.rfind("EndObj3D", 0) == 0) {
      there = false;
    } else if (there && std::sscanf(line.c_str(), "DrawModel %u", &model) == 1) {
      lamp = ++models > 1 ? model : 0;
    }
  }
  return lamp;
}
// The VL82 standing with its cab-signal lamp lit (from its safety device's key on, here after the
// brake valve's step), 2+6 some seconds later (8 s and 2 a seed, another moment of the code's
// cycle) and a look every half second for 15 s; the run ends there.
bool Vl82OpenSignalsLate(std::vector<TStep>& Steps, int Seed) {
  const auto press = [&](const std::vector<std::string>& Keys) {
    for (size_t k = 0; k < Steps.size(); ++k)
      if (Steps[k].Kind == TStep::Press && Steps[k].Keys == Keys) return k;
    return Steps.size();
  };
  const size_t open = press({"2", "6"});
  if (open == Steps.size()) return false;
  const TStep opening = Steps[open];
  Steps.erase(Steps.begin() + static_cast<std::ptrdiff_t>(open));
  const size_t released = press({"LeftBracket"});
  if (released == Steps.size()) return false;
  Steps.resize(released + 1);
  std::vector<TStep> waits;
  std::string error;
  if (!ParseDriveSteps("wait " + std::to_string(8 + 2 * Seed) + "\nwait 0.5\n", waits, error)) return false;
  Steps.insert(Steps.end(), {waits[0], LookStep(), opening});
  for (int i = 0; i < 30; ++i) Steps.insert(Steps.end(), {waits[1], LookStep()});
  return true;
}
// The seconds from the look before 2+6 to the first look with another colour lit.
double LampChangeAfterOpening(const TDriveResult& Run, int32_t) {
  const std::vector<TLooked>& looks = Run.Looks;
  if (looks.empty()) return -1;
  const uint32_t before = Vl82LampDrawn(looks[0].Frame);
  for (const TLooked& l : looks) {
    const uint32_t now = Vl82LampDrawn(l.Frame);
    if (now != 0 && now != before) return static_cast<double>(l.Tick - looks[0].Tick) / 40;
  }
  return -1;
}

// The notching followed by its "E" and a look every half second for 20 s; the run ends there.
bool LooksAfterTheNotchingsE(std::vector<TStep>& Steps, int) {
  size_t k = NotchingStep(Steps);
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == std::vector<std::string>{"E"})) ++k;
  if (k == Steps.size()) return false;
  std::vector<TStep> wait;
  std::string error;
  if (!ParseDriveSteps("wait 0.5\n", wait, error)) return false;
  const TStep e = Steps[k];
  Steps.resize(k);
  Steps.insert(Steps.end(), {LookStep(), e});
  for (int i = 0; i < 40; ++i) Steps.insert(Steps.end(), {wait[0], LookStep()});
  return true;
}
// The seconds from the look before "E" to the first look with the lamp "0 ПС" lit.
double ZeroLampAfterE(const TDriveResult& Run, int32_t) {
  TCondition lamp;
  lamp.What = TCondition::Lit;
  lamp.PartY = 0.412;
  for (const TLooked& l : Run.Looks)
    if (ConditionValue(lamp, {}, l.Frame) != 0.0) return static_cast<double>(l.Tick - Run.Looks[0].Tick) / 40;
  return -1;
}

// The block up to its first press of Keys, then a look every half second for a minute; the run
// ends there.
bool LooksAfterPress(std::vector<TStep>& Steps, const std::vector<std::string>& Keys) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == Keys)) ++k;
  if (k == Steps.size()) return false;
  std::vector<TStep> wait;
  std::string error;
  if (!ParseDriveSteps("wait 0.5\n", wait, error)) return false;
  const TStep press = Steps[k];
  Steps.resize(k);
  Steps.insert(Steps.end(), {LookStep(), press});
  for (int i = 0; i < 120; ++i) Steps.insert(Steps.end(), {wait[0], LookStep()});
  return true;
}
bool LooksAfterTheFirstZ(std::vector<TStep>& Steps, int) { return LooksAfterPress(Steps, {"Z"}); }
// The seconds from the first look to the first with the strip's brake pipe at 4.5 bar or more (the
// recorder writes the pipe as it changes: the gauge's reading).
double PipeChargedAfter(const TDriveResult& Run, int32_t) {
  for (const TLooked& l : Run.Looks)
    if (l.Strip.PipeBar >= 4.5) return static_cast<double>(l.Tick - Run.Looks[0].Tick) / 40;
  return -1;
}

// The block up to its brake step, the service brake from there with a look then, and a look every
// second for two minutes; the run ends there.
bool LooksWhileBraking(std::vector<TStep>& Steps, int) {
  size_t brake = 0;
  while (brake < Steps.size() && Steps[brake].Kind != TStep::BrakeStop) ++brake;
  if (brake == Steps.size()) return false;
  std::vector<TStep> rest;
  std::string error;
  if (!ParseDriveSteps("press Quote 0.6\nwait 6\npress Semicolon 0.2\nwait 1\n", rest, error)) return false;
  Steps.resize(brake + 1);
  Steps.push_back(LookStep());
  Steps.insert(Steps.end(), rest.begin(), rest.end() - 1);
  for (int i = 0; i < 120; ++i) Steps.insert(Steps.end(), {rest.back(), LookStep()});
  return true;
}
// The same with the end cock left closed (the block's step that opens it taken out).
bool EndCockLeftClosed(std::vector<TStep>& Steps, int Seed) {
  size_t cock = 0;
  while (cock < Steps.size() && !(Steps[cock].Kind == TStep::If && Steps[cock].Condition.What == TCondition::Angle)) ++cock;
  if (cock == Steps.size()) return false;
  Steps.erase(Steps.begin() + static_cast<std::ptrdiff_t>(cock));
  return LooksWhileBraking(Steps, Seed);
}
// From the first look (the brake step) to the first look standing: the seconds, the metres.
const TLooked* FirstStanding(const TDriveResult& Run) {
  for (const TLooked& l : Run.Looks)
    if (l.Strip.SpeedKmh == 0) return &l;
  return nullptr;
}
double SecondsToStanding(const TDriveResult& Run, int32_t) {
  const TLooked* stood = FirstStanding(Run);
  return stood == nullptr ? -1 : static_cast<double>(stood->Tick - Run.Looks[0].Tick) / 40;
}
double MetresToStanding(const TDriveResult& Run, int32_t) {
  const TLooked* stood = FirstStanding(Run);
  return stood == nullptr ? -1 : stood->Strip.DistanceMetres - Run.Looks[0].Strip.DistanceMetres;
}
double KmhAtTheBrakeStep(const TDriveResult& Run, int32_t) { return Run.Looks.empty() ? -1 : Run.Looks[0].Strip.SpeedKmh; }

// The way back for a vented pipe ("on pipe<..."): a look before its N (the safety device off, the
// valve recharges the pipe from then on), and after its M a look every half second for two
// minutes in place of its wait for the pipe; the run ends once it has run.
bool LooksAfterTheWayBack(std::vector<TStep>& Steps, int) {
  for (size_t k = 0; k < Steps.size(); ++k) {
    TStep& on = Steps[k];
    if (on.Kind != TStep::On || on.Condition.What != TCondition::Pipe) continue;
    size_t m = 0;
    while (m < on.Inner.size() && !(on.Inner[m].Kind == TStep::Press && on.Inner[m].Keys == std::vector<std::string>{"M"})) ++m;
    if (m == on.Inner.size()) return false;
    std::vector<TStep> wait;
    std::string error;
    if (!ParseDriveSteps("wait 0.5\n", wait, error)) return false;
    on.Inner.resize(m + 1);
    for (int i = 0; i < 240; ++i) on.Inner.insert(on.Inner.end(), {wait[0], LookStep()});
    size_t n = 0;
    while (n < m && !(on.Inner[n].Kind == TStep::Press && on.Inner[n].Keys == std::vector<std::string>{"N"})) ++n;
    if (n == m) return false;
    on.Inner.insert(on.Inner.begin() + static_cast<std::ptrdiff_t>(n), LookStep());
    return true;
  }
  return false;
}
// The seconds from the first look to the first with the strip's pipe back at 5 bar, as its gauge
// reads (4.9 or more).
double PipeRechargedAfter(const TDriveResult& Run, int32_t) {
  for (const TLooked& l : Run.Looks)
    if (l.Strip.PipeBar >= 4.9) return static_cast<double>(l.Tick - Run.Looks[0].Tick) / 40;
  return -1;
}

// The M62 driven without its brake valve No. 254's release ("[" taken out) and F1's table shown in
// its place: a look right after the first A, then every five seconds for two minutes, the
// controller left at 15; the run ends there.
bool M62LeftBraked(std::vector<TStep>& Steps, int) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == std::vector<std::string>{"LeftBracket"})) ++k;
  if (k == Steps.size()) return false;
  std::vector<TStep> f1;
  std::string error;
  if (!ParseDriveSteps("press F1\n", f1, error)) return false;
  Steps[k] = f1[0];
  size_t until = k;
  while (until < Steps.size() && !(Steps[until].Kind == TStep::Until && Steps[until].Condition.What == TCondition::Speed)) ++until;
  if (until == Steps.size()) return false;
  Steps.resize(until);
  for (size_t a = k; a < Steps.size(); ++a)
    if (Steps[a].Kind == TStep::Press && Steps[a].Keys == std::vector<std::string>{"A"}) {
      Steps.insert(Steps.begin() + static_cast<std::ptrdiff_t>(a) + 1, LookStep());
      break;
    }
  std::vector<TStep> more;
  if (!ParseDriveSteps("wait 5\n", more, error)) return false;
  for (int i = 0; i < 24; ++i) Steps.insert(Steps.end(), {more[0], LookStep()});
  return true;
}
// The braking force F1's table writes in Frame ("Тормозная сила:150кН"), in kN; -1: not drawn.
double BrakingForceShown(const std::vector<std::string>& Frame) {
  static const std::string Label = "Тормозная сила:";
  double force = -1;
  for (const std::string& line : Frame) {
    const size_t at = line.rfind("DrawText2D", 0) == 0 ? line.find(Label) : std::string::npos;
    if (at != std::string::npos) force = std::atof(line.c_str() + at + Label.size());
  }
  return force;
}
// As the train moves off (the first A), and at 30 km/h.
double BrakingForceMovingOff(const TDriveResult& Run, int32_t) { return Run.Looks.empty() ? -1 : BrakingForceShown(Run.Looks[0].Frame); }
double BrakingForceAtThirty(const TDriveResult& Run, int32_t) {
  for (const TLooked& l : Run.Looks)
    if (l.Strip.SpeedKmh >= 30) return BrakingForceShown(l.Frame);
  return -1;
}

// The VL80t after its first cycle ("КМЭ ФП"): D tapped until the top line shows "КМЭ 0", a look
// after each tap; the run ends there.
bool Vl80tTapDownToZero(std::vector<TStep>& Steps, int) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == std::vector<std::string>{"W"})) ++k;
  if (k + 4 > Steps.size()) return false;
  std::vector<TStep> down;
  std::string error;
  if (!ParseDriveSteps("repeat until number@280,2==0 max 10\n  press D\nend\n", down, error)) return false;
  down[0].Inner.push_back(LookStep());
  Steps.resize(k + 4);  // W, and the first cycle: A held a second, D, four seconds
  Steps.push_back(down[0]);
  return true;
}
double TapsToZero(const TDriveResult& Run, int32_t) {
  return Run.Looks.empty() || NumberDrawnAt(Run.Looks.back().Frame, 280, 2) != 0 ? -1 : static_cast<double>(Run.Looks.size());
}

// ---- The gauges, read as a trainee reads them: the drawn needle on its face's printed scale ------

// What the dial printed Name shows in Frame on Model's cab (gauge@Name); -1: not drawn.
double GaugeShown(const std::vector<std::string>& Frame, int32_t Model, const std::string& Name) {
  static std::map<std::pair<int32_t, std::string>, TCondition> found;  // the boards are built once
  auto it = found.find({Model, Name});
  if (it == found.end()) {
    std::vector<TStep> s;
    std::string error;
    if (!ParseDriveSteps("if gauge@" + Name + ">=0\nend\n", s, error) || !ResolveGauges(s, Model, error)) return -1;
    it = found.emplace(std::pair{Model, Name}, s[0].Condition).first;
  }
  const double value = ConditionValue(it->second, {}, Frame);
  return value == 1000.0 ? -1 : value;
}
// The highest reading of the dials Names over the looks; -1: none drawn.
double HighestShown(const TDriveResult& Run, int32_t Model, std::initializer_list<const char*> Names) {
  double high = -1;
  for (const TLooked& l : Run.Looks)
    for (const char* name : Names) high = std::max(high, GaugeShown(l.Frame, Model, name));
  return high;
}

// The M62's brake cylinders: left unreleased as the train moves off, and at the service step.
double CylindersMovingOff(const TDriveResult& Run, int32_t Model) {
  return Run.Looks.empty() ? -1 : GaugeShown(Run.Looks[0].Frame, Model, "ТЦ");
}
double CylindersHighest(const TDriveResult& Run, int32_t Model) { return HighestShown(Run, Model, {"ТЦ"}); }

// A look two seconds after the block's Ctrl+Delete; the block goes on.
bool LookAfterReadyToRun(std::vector<TStep>& Steps, int) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == std::vector<std::string>{"Ctrl", "Delete"})) ++k;
  std::vector<TStep> wait;
  std::string error;
  if (k == Steps.size() || !ParseDriveSteps("wait 2\n", wait, error)) return false;
  Steps.insert(Steps.begin() + static_cast<std::ptrdiff_t>(k) + 1, {wait[0], LookStep()});
  return true;
}
double MainReservoirAtFirstLook(const TDriveResult& Run, int32_t Model) {
  return Run.Looks.empty() ? -1 : GaugeShown(Run.Looks[0].Frame, Model, "ГР");
}

// The ChS4's and ChS4KVR's switch-on (the Shift+P after the wait for "0 ПС") with a look every half
// second from there, its "once more" kept, and two minutes of looks; the run ends there.
bool LooksAfterSwitchOn(std::vector<TStep>& Steps, int) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Until && Steps[k].Condition.What == TCondition::Lit)) ++k;
  if (k + 3 >= Steps.size() || Steps[k + 1].Kind != TStep::Press || Steps[k + 3].Kind != TStep::If) return false;
  std::vector<TStep> wait;
  std::string error;
  if (!ParseDriveSteps("wait 0.5\n", wait, error)) return false;
  const TStep again = Steps[k + 3];
  Steps.resize(k + 2);
  for (int i = 0; i < 10; ++i) Steps.insert(Steps.end(), {wait[0], LookStep()});
  Steps.push_back(again);
  for (int i = 0; i < 360; ++i) Steps.insert(Steps.end(), {wait[0], LookStep()});
  return true;
}
// The seconds from the first look with the main switch's dial at closed to the first with the main
// reservoir's gauge at Bar or more.
double ReservoirBackAt(const TDriveResult& Run, int32_t Model, double Bar) {
  TCondition dial;
  dial.What = TCondition::Frame;
  dial.PartX = 0.926, dial.PartY = 0.55, dial.PartZ = -0.592;
  const TLooked* closed = nullptr;
  for (const TLooked& l : Run.Looks) {
    if (closed == nullptr && ConditionValue(dial, {}, l.Frame) == 2) closed = &l;
    if (closed != nullptr && GaugeShown(l.Frame, Model, "ГР") >= Bar) return static_cast<double>(l.Tick - closed->Tick) / 40;
  }
  return -1;
}
// Past its 8 mark; back at 9 (on its 9 mark, within a tenth of a bar: the governor stops there).
double ReservoirPastEight(const TDriveResult& Run, int32_t Model) { return ReservoirBackAt(Run, Model, 8.0); }
double ReservoirBackAtNine(const TDriveResult& Run, int32_t Model) { return ReservoirBackAt(Run, Model, 8.9); }

// The notching's taps made fast, one after the other with a look after each (Keys held Hold
// seconds), in place of the block's own, up to 30 of them; the run ends there. The motors'
// current climbs to their overload relays.
bool FastNotching(std::vector<TStep>& Steps, const std::string& Press) {
  const size_t k = NotchingStep(Steps);
  std::vector<TStep> tap;
  std::string error;
  if (k == Steps.size() || !ParseDriveSteps(Press + "\n", tap, error)) return false;
  Steps[k].Inner = {tap[0], LookStep()};
  Steps[k].MaxRounds = 30;
  Steps.resize(k + 1);
  return true;
}
bool Vl82FastNotching(std::vector<TStep>& Steps, int) { return FastNotching(Steps, "press A 0.15"); }
bool QHeld(std::vector<TStep>& Steps, int) { return FastNotching(Steps, "press Q 0.5"); }
bool Vl80tAHeld(std::vector<TStep>& Steps, int) { return FastNotching(Steps, "press A 0.5"); }
double MotorCurrentHighest(const TDriveResult& Run, int32_t Model) { return HighestShown(Run, Model, {"ТЭД_1"}); }

// The VL80t's two ammeters.
double MotorsCurrentHighest(const TDriveResult& Run, int32_t Model) {
  return HighestShown(Run, Model, {"ТЭД_1", "ТЭД_8"});
}

// The vigilance alarm left unanswered: the block without its "vigilance" step and its ways back,
// up to W, then a look every half second for two minutes; the run ends there.
bool AlarmUnanswered(std::vector<TStep>& Steps, int) {
  std::vector<TStep> kept, wait;
  std::string error;
  if (!ParseDriveSteps("wait 0.5\n", wait, error)) return false;
  bool w = false;
  for (const TStep& s : Steps) {
    if (s.Kind == TStep::Vigilance || s.Kind == TStep::On) continue;
    kept.push_back(s);
    w = s.Kind == TStep::Press && s.Keys == std::vector<std::string>{"W"};
    if (w) break;
  }
  if (!w) return false;
  for (int i = 0; i < 240; ++i) kept.insert(kept.end(), {wait[0], LookStep()});
  Steps = std::move(kept);
  return true;
}
bool TextDrawn(const std::vector<std::string>& Frame, const std::string& Text) {
  for (const std::string& line : Frame)
    if (line.rfind("DrawText2D", 0) == 0 && line.find(Text) != std::string::npos) return true;
  return false;
}
// The seconds from the first look with the red line "ЭПК свистит" (the whistle, drawn with or
// without sound) to the first with the brake pipe venting (the strip's pipe 0.2 bar under what it
// was then).
double WhistleBeforeTheBrake(const TDriveResult& Run, int32_t) {
  const TLooked* whistle = nullptr;
  for (const TLooked& l : Run.Looks) {
    if (whistle == nullptr && TextDrawn(l.Frame, "ЭПК свистит")) whistle = &l;
    if (whistle != nullptr && l.Strip.PipeBar < whistle->Strip.PipeBar - 0.2)
      return static_cast<double>(l.Tick - whistle->Tick) / 40;
  }
  return -1;
}

// The block up to its W, without its ways back, then Count looks every Every seconds; the run
// ends there.
bool LooksFromW(std::vector<TStep>& Steps, const std::string& Every, int Count) {
  std::vector<TStep> kept, wait;
  std::string error;
  if (!ParseDriveSteps("wait " + Every + "\n", wait, error)) return false;
  bool w = false;
  for (const TStep& s : Steps) {
    if (s.Kind == TStep::On) continue;
    kept.push_back(s);
    w = s.Kind == TStep::Press && s.Keys == std::vector<std::string>{"W"};
    if (w) break;
  }
  if (!w) return false;
  for (int i = 0; i < Count; ++i) kept.insert(kept.end(), {wait[0], LookStep()});
  Steps = std::move(kept);
  return true;
}
// The ChS4 notched once after W (its main switch then holds only with the brake pipe above 3.8),
// then a look every fifth of a second for two and a half minutes (the safety device's supply
// planted to trip meanwhile).
bool NotchedOnceThenLooks(std::vector<TStep>& Steps, int) {
  std::vector<TStep> q;
  std::string error;
  if (!LooksFromW(Steps, "0.2", 750) || !ParseDriveSteps("press Q 1\n", q, error)) return false;
  size_t w = 0;
  while (w < Steps.size() && !(Steps[w].Kind == TStep::Press && Steps[w].Keys == std::vector<std::string>{"W"})) ++w;
  Steps.insert(Steps.begin() + static_cast<std::ptrdiff_t>(w) + 1, q[0]);
  return true;
}
// The brake pipe's gauge at the first look with the main switch's dial turned to open.
double PipeWhenTheMainSwitchOpens(const TDriveResult& Run, int32_t Model) {
  TCondition dial;
  dial.What = TCondition::Frame;
  dial.PartX = 0.926, dial.PartY = 0.55, dial.PartZ = -0.592;
  for (const TLooked& l : Run.Looks)
    if (ConditionValue(dial, {}, l.Frame) != 2) return GaugeShown(l.Frame, Model, "ТМ");
  return -1;
}

// The VL80t's safety device switched on without the first Z (the block's Z after Shift+N taken
// out), a look every half second for three minutes from there; the run ends there.
bool Vl80tNoFirstZ(std::vector<TStep>& Steps, int) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == std::vector<std::string>{"Shift", "N"})) ++k;
  if (k + 1 >= Steps.size() || Steps[k + 1].Keys != std::vector<std::string>{"Z"}) return false;
  std::vector<TStep> wait;
  std::string error;
  if (!ParseDriveSteps("wait 0.5\n", wait, error)) return false;
  Steps.resize(k + 1);
  Steps.erase(Steps.begin());  // the vigilance answered by Z: none now
  for (int i = 0; i < 360; ++i) Steps.insert(Steps.end(), {wait[0], LookStep()});
  return true;
}
// The seconds from the look with the pipe's gauge at its highest (charged to 4.5 bar or more, before
// the safety device vents it) to the first after it below 3 bar.
double PipeGaugeBelowThree(const TDriveResult& Run, int32_t Model) {
  const TLooked* high = nullptr;
  double highest = -1;
  for (const TLooked& l : Run.Looks) {
    const double v = GaugeShown(l.Frame, Model, "ТМ");
    if (v > highest) highest = v, high = &l;
    if (highest >= 4.5 && v >= 0 && v < 3.0) return static_cast<double>(l.Tick - high->Tick) / 40;
  }
  return -1;
}
double PipeGaugeLowest(const TDriveResult& Run, int32_t Model) {
  double low = -1;
  for (const TLooked& l : Run.Looks) {
    const double v = GaugeShown(l.Frame, Model, "ТМ");
    if (v >= 0 && (low < 0 || v < low)) low = v;
  }
  return low;
}

// The block's notching with its wait after each press cut into half seconds, a look after the
// press and after each half second.
bool LooksThroughTheNotching(std::vector<TStep>& Steps, int) {
  const size_t k = NotchingStep(Steps);
  std::vector<TStep> half;
  std::string error;
  if (k == Steps.size() || !ParseDriveSteps("wait 0.5\n", half, error)) return false;
  std::vector<TStep> inner;
  for (const TStep& s : Steps[k].Inner) {
    if (s.Kind != TStep::Wait) {
      inner.push_back(s);
      continue;
    }
    inner.push_back(LookStep());
    for (int i = 0; i < s.Ticks / 20; ++i) inner.insert(inner.end(), {half[0], LookStep()});
  }
  Steps[k].Inner = std::move(inner);
  return true;
}
// The longest the ammeters Names read Limit or above after a press, in seconds: in each round's
// looks (PerRound of them, the first right after the press) the last one with any at or above it,
// half a second on (the next look read them all below; a round that ends above counts so too, as
// its next press comes then); 0: none above.
double SecondsAtOrAbove(const TDriveResult& Run, int32_t Model, std::initializer_list<const char*> Names,
                        double Limit, size_t PerRound) {
  double longest = -1;
  for (size_t round = 0; round + PerRound <= Run.Looks.size(); round += PerRound) {
    double seconds = 0;
    for (size_t i = round; i < round + PerRound; ++i)
      for (const char* name : Names)
        if (GaugeShown(Run.Looks[i].Frame, Model, name) >= Limit)
          seconds = static_cast<double>(Run.Looks[i].Tick - Run.Looks[round].Tick) / 40 + 0.5;
    longest = std::max(longest, seconds);
  }
  return longest;
}
// The ChS4's "wait until both ammeters have fallen below 1,300 A" in its block's six seconds; the
// ChS8's "below about 900 A" and the VL82's "below 450 A" in their three.
double Chs4AboveThirteenHundred(const TDriveResult& Run, int32_t Model) {
  return SecondsAtOrAbove(Run, Model, {"ТЭД_1", "ТЭД_6"}, 1300, 13);
}
double Chs8AboveNineHundred(const TDriveResult& Run, int32_t Model) { return SecondsAtOrAbove(Run, Model, {"ТЭД_1"}, 900, 7); }
double Vl82AboveFourFifty(const TDriveResult& Run, int32_t Model) { return SecondsAtOrAbove(Run, Model, {"ТЭД_1"}, 450, 7); }

struct TShownFigure {
  const char* What;
  int32_t Model;
  TFigure Stated;
  TSplice Splice;
  TMeasure Measure;
  const char* Trip = "";  // planted for the run (TDriveOptions::Trip)
};
const TShownFigure ShownFigures[] = {
    // The guide's general section first, then the models in its order.
    // "The brake valve No. 395 in train position recharges the pipe (from N on, its gauge is back at
    // 5 bar within seven to ten seconds)": the safety device's breaker tripped a minute in
    {"the ChS8's pipe recharged after the way back", 812, {7, 10}, LooksAfterTheWayBack, PipeRechargedAfter, "15010@2400"},
    {"the VL82's pipe recharged after the way back", 882, {7, 10}, LooksAfterTheWayBack, PipeRechargedAfter, "21101@2400"},
    // "the safety device whistles for four to six seconds and then vents the brake pipe": the ChS4
    // moved off with the alarm unanswered
    {"the safety device's whistle before it brakes", 523, {4, 6}, AlarmUnanswered, WhistleBeforeTheBrake},
    // "open the signals (the instructor's 2+6) before W and wait until the lamp changes (six to ten
    // seconds)"
    {"the lamp's change after 2+6", 882, {6, 10}, Vl82OpenSignalsLate, LampChangeAfterOpening},
    // "left as they start, its cylinders stay at about 3.8 bar ... and the F1 table shows a braking
    // force of about 150 kN as the train moves off, still about 80 kN at 30 km/h"
    {"the M62's braking force moving off unreleased", 1462, {150, 150}, M62LeftBraked, BrakingForceMovingOff},
    {"the M62's braking force at 30 km/h unreleased", 1462, {80, 80}, M62LeftBraked, BrakingForceAtThirty},
    // "The train passes 40 km/h ... at position 11-21 with a position every three or four seconds
    // (near 16 with one every two and a half)"
    {"the VL82's position at 40 km/h", 882, {11, 21}, LookAtForty, Vl82PositionAtForty},
    {"the VL82's position at 40 km/h notching faster", 882, {16, 16}, LookAtFortyNotchingFaster, Vl82PositionAtForty},
    // "and runs at about 85 km/h when the controller reaches 28"
    {"the VL82's km/h at position 28", 882, {85, 85}, Vl82NotchTo28, SpeedAtLastLook},
    // "E ...: the tap changer runs down to zero, the lamp "0 ПС" lights (about ten seconds ...)"
    {"the ChS4's tap changer down after E", 523, {10, 10}, LooksAfterTheNotchingsE, ZeroLampAfterE},
    {"the ChS4KVR's tap changer down after E", 524, {10, 10}, LooksAfterTheNotchingsE, ZeroLampAfterE},
    // "About seventeen positions take the train to 40 km/h": the presses, and the tap readout
    {"the ChS8's positions to 40 km/h", 812, {17, 17}, LookAfterEveryNotch, NotchesToForty},
    {"the ChS8's tap readout at 40 km/h", 812, {17, 17}, LookAtForty, Chs8TapReadoutAtForty},
    // "E: the tap changers run down to zero (about ten seconds)"
    {"the ChS8's taps down after E", 812, {10, 10}, LooksAfterTheNotchingsE, Chs8TapsDownAfterE},
    // "tap D until the top shows "КМЭ 0" (four taps from "КМЭ ФП" ...)"
    {"the VL80t's taps of D from position 4 to 0", 880, {4, 4}, Vl80tTapDownToZero, TapsToZero},
    // "with the end cock left closed only the locomotive brakes: it stops after 55-80 seconds,
    // some 300-470 m" ("from 45-50 km/h ...")
    {"the VL80t's seconds to stand with the end cock closed", 880, {55, 80}, EndCockLeftClosed, SecondsToStanding},
    {"the VL80t's metres to stand with the end cock closed", 880, {300, 470}, EndCockLeftClosed, MetresToStanding},
    {"the VL80t's km/h at the brake step with the end cock closed", 880, {45, 50}, EndCockLeftClosed, KmhAtTheBrakeStep},
    // "left as they start, its cylinders stay at about 3.8 bar"; "The locomotive's and the cars'
    // cylinders fill to about 3.5 bar" (its "ТЦ" gauge)
    {"the M62's cylinders moving off unreleased", 1462, {3.8, 3.8}, M62LeftBraked, CylindersMovingOff},
    {"the M62's cylinders at the service step", 1462, {3.5, 3.5}, LooksWhileBraking, CylindersHighest},
    // "take the next position only once it has fallen below 450 A (at 600 A the motors' overload
    // relays open the line contactors)": notched fast, the ammeter's highest
    {"the VL82's ammeter at the overload", 882, {600, 600}, Vl82FastNotching, MotorCurrentHighest},
    // "the main reservoir at 9 bar" (the VL82's and the VL80t's Ctrl+Delete too)
    {"the VL82's main reservoir after Ctrl+Delete", 882, {9, 9}, LookAfterReadyToRun, MainReservoirAtFirstLook},
    // The ChS4's "the main reservoir at 9.0"; "its gauge "ГР" climbs past 8 some 30-45 seconds
    // after the main switch closed; they fill it to 9 ... about a minute and a half after". The ChS4KVR's (the same sentence) is not read here: its seed 3
    // meets a random trip of the safety device's supply in that minute.
    {"the ChS4's main reservoir after Ctrl+Delete", 523, {9, 9}, LookAfterReadyToRun, MainReservoirAtFirstLook},
    {"the ChS4KVR's main reservoir after Ctrl+Delete", 524, {9, 9}, LookAfterReadyToRun, MainReservoirAtFirstLook},
    {"the ChS4's main reservoir past 8 after switch-on", 523, {30, 45}, LooksAfterSwitchOn, ReservoirPastEight},
    {"the ChS4's main reservoir back at 9 after switch-on", 523, {90, 90}, LooksAfterSwitchOn, ReservoirBackAtNine},
    // "the main switch opens as the pipe falls below 3.8": the safety device's supply tripped
    // notched, the brake pipe's gauge as the main switch's dial turns
    {"the ChS4's pipe as the main switch opens", 523, {3.8, 3.8}, NotchedOnceThenLooks, PipeWhenTheMainSwitchOpens, "15010@6000"},
    // The paces: "wait until both ammeters have fallen below 1,300 A" (the ChS4 and ChS4KVR), "wait
    // until the ammeter has fallen below about 900 A" (the ChS8), "only once it has fallen below
    // 450 A" (the VL82): the seconds each notch keeps them above, at most the block's wait
    {"the ChS4's ammeters above 1,300 A after a notch", 523, {0, 6}, LooksThroughTheNotching, Chs4AboveThirteenHundred},
    {"the ChS4KVR's ammeters above 1,300 A after a notch", 524, {0, 6}, LooksThroughTheNotching, Chs4AboveThirteenHundred},
    {"the ChS8's ammeter above 900 A after a notch", 812, {0, 3}, LooksThroughTheNotching, Chs8AboveNineHundred},
    {"the VL82's ammeter above 450 A after a notch", 882, {0, 3}, LooksThroughTheNotching, Vl82AboveFourFifty},
    // "The motors' overload relays trip at 1,840-1,860 A. Q held on from a standstill gets there"
    {"the ChS4's ammeter at the overload with Q held", 523, {1840, 1860}, QHeld, MotorCurrentHighest},
    // "the main reservoir at 9.0"; "Q held runs the tap changers up without stopping: from a
    // standstill the motors' overload relays (1,900-2,050 A) trip block 850"
    {"the ChS8's main reservoir after Ctrl+Delete", 812, {9, 9}, LookAfterReadyToRun, MainReservoirAtFirstLook},
    {"the ChS8's ammeter at the overload with Q held", 812, {1900, 2050}, QHeld, MotorCurrentHighest},
    {"the VL80t's main reservoir after Ctrl+Delete", 880, {9, 9}, LookAfterReadyToRun, MainReservoirAtFirstLook},
    // "a late first Z after Shift+N ...: the safety device vents the brake pipe (its gauge falls
    // below 3 bar within some 10-20 seconds, then on to about 2 bar, where it stays until the way
    // back)"
    {"the VL80t's pipe vented without the first Z", 880, {2, 2}, Vl80tNoFirstZ, PipeGaugeLowest},
    {"the VL80t's pipe gauge below 3 bar after venting", 880, {10, 20}, Vl80tNoFirstZ, PipeGaugeBelowThree},
    // "tap Z at once ... (the brake pipe's gauge reaches 4.5 bar within about five seconds)"
    {"the VL80t's brake pipe charged after its step 8", 880, {5, 5}, LooksAfterTheFirstZ, PipeChargedAfter},
    // "keep each motor under its overload current (1,200 A and a little more)": A held on, the
    // ammeters' highest before the feed switches open
    {"the VL80t's ammeters with A held", 880, {1200, 1200}, Vl80tAHeld, MotorsCurrentHighest},
    // "Three cycles give some 10-20 km/h"
    {"the VL80t's km/h after three cycles", 880, {10, 20}, LookAfterEveryNotch, Vl80tKmhAfterThreeCycles},
    // "the train passes 40 km/h after five to eight"
    {"the VL80t's cycles to 40 km/h", 880, {5, 8}, LookAfterEveryNotch, Vl80tCyclesToForty},
};

// Steps played on a start of Model of their own; Paced: at a trainee's pace.
TDriveResult PlayFigureRun(int32_t Model, int Seed, bool Paced, const std::vector<TStep>& Steps,
                           const std::string& Trip = "") {
  TDriveResult run;
  const std::filesystem::path world = SampleWorld();
  const std::filesystem::path root = world.empty() ? world : NewRunFolder(world, Model);
  if (root.empty()) {
    run.Failures.push_back("no run folder");
    return run;
  }
  TDriveOptions options;
  if (Paced) options.PaceSeed = static_cast<uint32_t>(1000 + Seed);
  options.Trip = Trip;
  run = DriveProgram(Steps, CABSIM_HEADLESS_PROGRAM, root, Seed, 40 * 60 * 15, options);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return run;
}

// Each figure on a few starts, as the block is written and at a trainee's pace.
class ShownFigure : public ::testing::TestWithParam<std::tuple<TShownFigure, int, bool>> {};

TEST_P(ShownFigure, HoldsWithinAThird) {
  const auto [figure, seed, paced] = GetParam();
  std::string error;
  const auto scripts = ReadmeScripts(error);
  ASSERT_EQ(error, "");
  std::vector<TStep> steps = scripts.at(figure.Model);
  ASSERT_TRUE(figure.Splice(steps, seed)) << "the block lacks the step the figure is read at";
  const TDriveResult run = PlayFigureRun(figure.Model, seed, paced, steps, figure.Trip);
  std::ostringstream failures;
  for (const std::string& f : run.Failures) failures << "\n  " << f;
  const double measured = figure.Measure(run, figure.Model);
  std::cout << figure.What << ": " << measured << " (the guide: " << figure.Stated.Low << "-" << figure.Stated.High
            << ")\n";
  ASSERT_GE(measured, 0) << figure.What << " not shown" << failures.str() << "\nspeeds: " << run.Profile;
  ExpectWithinAThird(figure.What, measured, figure.Stated);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShownFigure,
                         ::testing::Combine(::testing::ValuesIn(ShownFigures), ::testing::Range(1, 4), ::testing::Bool()),
                         [](const auto& Info) {
                           std::string name = std::get<0>(Info.param).What;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name + "_Seed" + std::to_string(std::get<1>(Info.param)) +
                                  (std::get<2>(Info.param) ? "_Paced" : "");
                         });

// The M62's fuel pump "builds fuel pressure for about nine seconds; then hold K for two seconds":
// the block played with that wait at two thirds of it the diesel does not start (the train never
// moves), at four thirds it does (the train reaches 40 km/h).
TEST(GuideWaits, TheM62FuelPumpTakesAboutNineSeconds) {
  std::string error;
  const auto scripts = ReadmeScripts(error);
  ASSERT_EQ(error, "");
  constexpr double Stated = 9.0;
  for (const auto& [seconds, moves] : {std::pair{Stated * 2 / 3, false}, std::pair{Stated * 4 / 3, true}}) {
    SCOPED_TRACE(seconds);
    std::vector<TStep> steps = scripts.at(1462);
    size_t k = 0;
    while (k + 1 < steps.size() && !(steps[k].Kind == TStep::Press && steps[k].Keys == std::vector<std::string>{"Shift", "P"})) ++k;
    ASSERT_EQ(steps[k + 1].Kind, TStep::Wait) << "no wait after the fuel pump's Shift+P";
    steps[k + 1].Ticks = static_cast<int>(seconds * 40);
    const TDriveResult r = PlayFigureRun(1462, 1, false, steps);
    if (moves)
      EXPECT_GE(r.TopKmh, 40) << r.Profile;
    else
      EXPECT_EQ(r.TopKmh, 0) << r.Profile;
  }
}

#ifdef STRIPVIEW_PROGRAM
// The list `stripview --report` prints for the one strip in Folder.
std::vector<std::string> ReportOf(const std::filesystem::path& Folder) {
  std::vector<std::string> lines;
  for (const auto& e : std::filesystem::directory_iterator(Folder)) StripReport(STRIPVIEW_PROGRAM, e.path(), lines);
  return lines;
}

// Each model's drive of the guide, decoded: as written it lists nothing; with the instructor
// forcing a red-yellow code and then none once the train is past 40 km/h, the lamp turns red at
// speed, the safety device brakes and the train stops past the red lamp, and nothing else is
// listed. One seed a model: the judgements on every model's strip (its recorder, its air).
void CheckSafetyBrake(int32_t Model, const std::vector<TStripRow>& Rows, const std::vector<std::string>& Lines);

class DecodedDrive : public ::testing::TestWithParam<std::tuple<int32_t, bool>> {};

TEST_P(DecodedDrive, ListsOnlyWhatWasPlanted) {
  const auto [model, planted] = GetParam();
  std::string error;
  const auto scripts = ReadmeScripts(error);
  ASSERT_EQ(error, "");
  std::vector<TStep> steps = scripts.at(model);
  if (planted) {
    // Up to the brake step as written (past 40 km/h), then the fault and a minute of waiting in
    // place of the rest.
    size_t k = 0;
    while (k < steps.size() && steps[k].Kind != TStep::BrakeStop) ++k;
    ASSERT_LT(k, steps.size());
    std::vector<TStep> fault;
    ASSERT_TRUE(ParseDriveSteps("press 2+9\nwait 7\npress 2+8\nwait 60\n", fault, error)) << error;
    steps.resize(k + 1);  // the brake step kept: from there the ways back stand down, as in the drive
    steps.insert(steps.end(), fault.begin(), fault.end());
  }
  const std::filesystem::path world = SampleWorld();
  ASSERT_FALSE(world.empty());
  const std::filesystem::path root = NewRunFolder(world, model);
  ASSERT_FALSE(root.empty());
  const TDriveResult r = DriveProgram(steps, CABSIM_HEADLESS_PROGRAM, root, 1, 40 * 60 * 15);
  EXPECT_GE(r.TopKmh, 40) << r.Profile;
  const std::vector<std::string> lines = ReportOf(root / "strips");
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  ASSERT_FALSE(lines.empty());
  if (!planted) {
    EXPECT_EQ(lines.size(), 1u) << all;
    EXPECT_TRUE(lines.back().starts_with("Нарушений: 0 ")) << all;
  } else {
    ASSERT_EQ(lines.size(), 3u) << all;
    EXPECT_NE(lines[0].find("Срабатывание ЭПК (автостопное торможение) на скорости "), std::string::npos) << all;
    EXPECT_NE(lines[1].find("Остановка за светофором с запрещающим показанием"), std::string::npos) << all;
    EXPECT_NE(lines[2].find("срабатывание ЭПК — 1, "), std::string::npos) << all;
    CheckSafetyBrake(model, ReadStripRows(root / "strips"), lines);
  }
  if (!HasFailure()) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  } else {
    std::cerr << "the run's folder is kept: " << root << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Models, DecodedDrive, ::testing::Combine(::testing::ValuesIn(Models), ::testing::Bool()),
                         [](const auto& Info) {
                           return "Loco" + std::to_string(std::get<0>(Info.param)) +
                                  (std::get<1>(Info.param) ? "_RedLamp" : "_Clean");
                         });

// Situations planted in a model's drive by the trainee's or the instructor's keys, each played to a
// real strip and decoded by `stripview --report`: what the list says of each is checked against
// the strip's own rows (the time, the place and the speed there), and nothing else is listed for
// it. The assertions are about the list, not about how the train ran, so they hold whatever the
// brakes do after the safety device's application.
struct TPlant {
  const char* Name;
  int32_t Model;
  // Steps: the model's drive block, changed into the plant's.
  bool (*Plant)(int32_t Model, std::vector<TStep>& Steps);
  // The strip's rows and the list: checked.
  void (*Check)(int32_t Model, const std::vector<TStripRow>& Rows, const std::vector<std::string>& Lines);
};

// The index of the drive's first step that runs on until a speed (the acceleration), or the size.
size_t AccelerationStep(const std::vector<TStep>& Steps) {
  size_t k = 0;
  while (k < Steps.size() && !((Steps[k].Kind == TStep::Until || Steps[k].Kind == TStep::Repeat) &&
                               Steps[k].Condition.What == TCondition::Speed))
    ++k;
  return k;
}

bool Append(std::vector<TStep>& Steps, const std::string& Text) {
  std::vector<TStep> more;
  std::string error;
  if (!ParseDriveSteps(Text, more, error)) return false;
  Steps.insert(Steps.end(), more.begin(), more.end());
  return true;
}

// The recorder's factor: the VL80t's and VL82's is geared 1.5 times.
double TapeFactor(int32_t Model) { return Model == 880 || Model == 882 ? 1.5 : 1.0; }

// "10:03:01  102,378 км  " of a row, from the sample route's start at 100950.
std::string PlaceOf(const TStripRow& Row) {
  char text[64];
  const int metres = static_cast<int>(std::lround(100950 + Row.DistanceMetres));
  std::snprintf(text, sizeof text, "%02d:%02d:%02d  %d,%03d км  ", Row.Seconds / 3600, Row.Seconds / 60 % 60,
                Row.Seconds % 60, metres / 1000, metres % 1000);
  return text;
}

// "78 км/ч", "63,3 км/ч (на ленте 95 км/ч)".
std::string SpeedOf(int32_t Model, const TStripRow& Row) {
  const double travel = std::round(std::abs(Row.SpeedKmh) / TapeFactor(Model) * 10) / 10;
  char text[64];
  std::snprintf(text, sizeof text, travel == std::round(travel) ? "%.0f км/ч" : "%.1f км/ч", travel);
  std::string s = text;
  for (char& c : s)
    if (c == '.') c = ',';
  if (TapeFactor(Model) != 1.0) s += " (на ленте " + std::to_string(std::abs(Row.SpeedKmh)) + " км/ч)";
  return s;
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string all;
  for (const std::string& line : Lines) all += line + "\n";
  return all;
}

// The lines of the list (the summary left out) that start their text with Text.
std::vector<std::string> LinesOf(const std::vector<std::string>& Lines, const std::string& Text) {
  std::vector<std::string> found;
  for (size_t k = 0; k + 1 < Lines.size(); ++k)
    if (Lines[k].find("  " + Text) != std::string::npos) found.push_back(Lines[k]);
  return found;
}

// A crash: the strip's impact row is where the pipe vents in one row once the train runs (by more
// than 2.5 bar: no brake valve empties the pipe so fast), or the row before it where that one is of
// the same second and faster (the vent row already shows the speed falling). Listed once, with its
// speed, at that row or at one of the few just before it of the same second still running at the
// speed the train struck with (rows some 2-10 m apart, a km/h apart at most, tell no more), and no
// emergency application of the driver's beside it.
void CheckCollision(int32_t Model, const std::vector<TStripRow>& Rows, const std::vector<std::string>& Lines) {
  size_t vent = 1;
  while (vent < Rows.size() && Rows[vent - 1].SpeedKmh == 0) ++vent;
  while (vent < Rows.size() && !(Rows[vent].PipeBar < Rows[vent - 1].PipeBar - 2.5)) ++vent;
  ASSERT_LT(vent, Rows.size()) << "no crash on the strip";
  size_t impact = vent;
  if (Rows[impact - 1].SpeedKmh > Rows[impact].SpeedKmh && Rows[impact - 1].Seconds == Rows[impact].Seconds) --impact;
  EXPECT_GE(std::abs(Rows[impact].SpeedKmh) / TapeFactor(Model), 45) << "the car met too slowly";
  const std::vector<std::string> collisions = LinesOf(Lines, "Столкновение");
  ASSERT_EQ(collisions.size(), 1u) << Joined(Lines);
  const auto listedAt = [&](size_t Row) {
    return collisions[0].starts_with(PlaceOf(Rows[Row]) + "Столкновение: скорость упала с " + SpeedOf(Model, Rows[Row]) +
                                     " до 0 за ");
  };
  bool listed = false;
  for (size_t k = vent; k + 3 >= vent && k >= 1 && Rows[k].Seconds == Rows[vent].Seconds; --k)
    listed = listed || (listedAt(k) && std::abs(Rows[k].SpeedKmh) >= std::abs(Rows[impact].SpeedKmh) - 1);
  EXPECT_TRUE(listed)
      << "the impact row: " << PlaceOf(Rows[impact]) << SpeedOf(Model, Rows[impact]) << "\n" << Joined(Lines);
  EXPECT_TRUE(LinesOf(Lines, "Экстренное торможение").empty()) << Joined(Lines);
  EXPECT_TRUE(LinesOf(Lines, "Срабатывание ЭПК").empty()) << Joined(Lines);
  EXPECT_NE(Lines.back().find("экстренное торможение — 0, "), std::string::npos) << Joined(Lines);
}

// The safety device's application at the first drop of its hold once the train has moved (or at
// the strip's first vent where the hold never rose): listed there with the speed there, and where
// the train moved, stopped where the strip first shows it standing after that row.
void CheckSafetyBrake(int32_t Model, const std::vector<TStripRow>& Rows, const std::vector<std::string>& Lines) {
  const std::vector<std::string> applications = LinesOf(Lines, "Срабатывание ЭПК");
  ASSERT_EQ(applications.size(), 1u) << Joined(Lines);
  EXPECT_TRUE(LinesOf(Lines, "Проба тормозов на стоянке").empty()) << Joined(Lines);
  EXPECT_NE(Lines.back().find("срабатывание ЭПК — 1, "), std::string::npos) << Joined(Lines);
  // The drop the device acted on: the first after which the hold stays down 10 s or more (a code
  // change's drop acknowledged at once does not).
  size_t drop = 1;
  for (; drop < Rows.size(); ++drop) {
    if (!(Rows[drop].Hold == 0 && Rows[drop - 1].Hold == 1)) continue;
    size_t k = drop;
    while (k < Rows.size() && Rows[k].Hold == 0 && Rows[k].Seconds - Rows[drop].Seconds < 10) ++k;
    if (k == Rows.size() || Rows[k].Hold == 0) break;
  }
  if (drop == Rows.size()) {  // the hold never rose: at the vent, standing
    for (const TStripRow& row : Rows) ASSERT_EQ(row.Hold, 0) << "no drop of the hold the device acted on";
    size_t vent = 1;
    while (vent < Rows.size() && !(Rows[vent].PipeBar < Rows[vent - 1].PipeBar - 0.5)) ++vent;
    ASSERT_LT(vent, Rows.size());
    EXPECT_EQ(applications[0], PlaceOf(Rows[vent]) + "Срабатывание ЭПК (автостопное торможение) на стоянке");
    return;
  }
  if (Rows[drop].SpeedKmh == 0) {
    EXPECT_EQ(applications[0], PlaceOf(Rows[drop]) + "Срабатывание ЭПК (автостопное торможение) на стоянке");
    return;
  }
  size_t stop = drop;
  while (stop < Rows.size() && Rows[stop].SpeedKmh != 0) ++stop;
  ASSERT_LT(stop, Rows.size()) << "the train did not stop";
  EXPECT_EQ(applications[0], PlaceOf(Rows[drop]) + "Срабатывание ЭПК (автостопное торможение) на скорости " +
                                 SpeedOf(Model, Rows[drop]) + ", поезд остановлен через " +
                                 std::to_string(std::lround(std::fabs(Rows[stop].DistanceMetres - Rows[drop].DistanceMetres))) +
                                 " м");
}

// Nothing listed: the summary alone, with no violation.
void CheckNothing(int32_t, const std::vector<TStripRow>&, const std::vector<std::string>& Lines) {
  EXPECT_EQ(Lines.size(), 1u) << Joined(Lines);
  EXPECT_TRUE(Lines.back().starts_with("Нарушений: 0 ")) << Joined(Lines);
}

// A car 750 m ahead once the guide's notching has the train past 40 km/h, the controller left
// notched: met at 45 km/h or more (the VL82 at some 49).
bool CarAhead(int32_t, std::vector<TStep>& Steps) {
  const size_t k = AccelerationStep(Steps);
  if (k == Steps.size()) return false;
  Steps.resize(k + 1);
  return Append(Steps, "press Ctrl+9\nwait 120\n");
}

// Notched on to 85 km/h, the controller back to 0 as the guide has it, and a car 1500 m ahead.
bool CarAheadAt85(int32_t Model, std::vector<TStep>& Steps) {
  const size_t k = AccelerationStep(Steps);
  size_t brake = k;
  while (brake < Steps.size() && Steps[brake].Kind != TStep::BrakeStop) ++brake;
  if (brake == Steps.size()) return false;
  Steps[k].Condition.Value = 85 * TapeFactor(Model);
  Steps[k].MaxRounds = 400;
  Steps[k].Ticks = 40 * 900;
  Steps.resize(brake);
  return Append(Steps, "press 1+9\nwait 150\n");
}

// The instructor takes the safety device's hold away just before the guide's acceleration: the
// ChS4 stands (its device vents the standing train), the VL80t creeps off with its first notch
// (its tape speed picking up while the device whistles).
bool DeviceAtStart(int32_t, std::vector<TStep>& Steps) {
  const size_t k = AccelerationStep(Steps);
  if (k == Steps.size()) return false;
  Steps.resize(k);
  return Append(Steps, "wait 10\npress 2+Backslash\nwait 60\n");
}

// The VL80t's first Z left out after Shift+N (the vigilance not answered either): the device
// drains its chamber and vents the pipe with its hold never raised; Z two minutes late.
bool LateFirstZ(int32_t, std::vector<TStep>& Steps) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == std::vector<std::string>{"Shift", "N"}))
    ++k;
  if (k == Steps.size() || Steps.empty() || Steps[0].Kind != TStep::Vigilance) return false;
  Steps.resize(k + 1);
  Steps.erase(Steps.begin());
  return Append(Steps, "wait 120\npress Z\nwait 30\n");
}

// The M62's end cock opened half a minute after its brake valve is cut in: the charged locomotive
// pipe empties into the cars' (4.9 to 1.5 at once) and is charged again.
bool EndCockLate(int32_t, std::vector<TStep>& Steps) {
  size_t k = 0;
  while (k < Steps.size() && !(Steps[k].Kind == TStep::Press && Steps[k].Keys == std::vector<std::string>{"Shift", "L"}))
    ++k;
  if (k == Steps.size()) return false;
  std::vector<TStep> wait;
  std::string error;
  if (!ParseDriveSteps("wait 30\n", wait, error)) return false;
  Steps.insert(Steps.begin() + static_cast<std::ptrdiff_t>(k) + 1, wait.begin(), wait.end());
  return true;
}

// The guide's start with the reverser put back (S in place of W) and the controller notched for
// two seconds, to 8: the train runs back some tens of metres; then the controller to 0 and the
// brake as in the drive.
bool RunBack(int32_t, std::vector<TStep>& Steps) {
  size_t a = 0;
  while (a < Steps.size() && !(Steps[a].Kind == TStep::Press && Steps[a].Keys == std::vector<std::string>{"A"})) ++a;
  if (a == Steps.size()) return false;
  Steps.resize(a);
  size_t w = 0;
  while (w < Steps.size() && !(Steps[w].Kind == TStep::Press && Steps[w].Keys == std::vector<std::string>{"W"})) ++w;
  if (w == Steps.size()) return false;
  Steps[w].Keys = {"S"};
  return Append(Steps, "press A 2\nwait 12\npress E 1\npress Quote\npress Quote\npress Quote\npress Quote\n"
                       "wait 6\npress Semicolon\npress Semicolon\nwait 60\n");
}

// Running backwards: the one stretch of rows with a negative speed, from the row standing before
// it to the first not running back, listed once at its first row with the distance the strip's
// distance column moved over it and the highest speed backwards on it; nothing else listed.
void CheckRollBack(int32_t Model, const std::vector<TStripRow>& Rows, const std::vector<std::string>& Lines) {
  size_t first = 1;
  while (first < Rows.size() && Rows[first].SpeedKmh >= 0) ++first;
  ASSERT_LT(first, Rows.size()) << "the strip shows no running back";
  size_t until = first;
  size_t peak = first;
  for (; until < Rows.size() && Rows[until].SpeedKmh < 0; ++until)
    if (Rows[until].SpeedKmh < Rows[peak].SpeedKmh) peak = until;
  ASSERT_LT(until, Rows.size()) << "the train still runs back at the strip's end";
  for (size_t k = until; k < Rows.size(); ++k) ASSERT_GE(Rows[k].SpeedKmh, 0) << "a second stretch back";
  const double metres = std::fabs(Rows[until].DistanceMetres - Rows[first - 1].DistanceMetres);
  EXPECT_GT(metres, 20) << "the train ran back too little to tell";
  EXPECT_LE(Rows[peak].SpeedKmh, -3) << "the train ran back too slowly to tell";
  const std::vector<std::string> backs = LinesOf(Lines, "Движение назад");
  ASSERT_EQ(backs.size(), 1u) << Joined(Lines);
  EXPECT_EQ(backs[0], PlaceOf(Rows[first]) + "Движение назад на " + std::to_string(std::lround(metres)) +
                          " м со скоростью до " + SpeedOf(Model, Rows[peak]))
      << Joined(Lines);
  EXPECT_EQ(Lines.size(), 2u) << "nothing else listed\n" << Joined(Lines);
  EXPECT_TRUE(Lines.back().starts_with("Нарушений: 0 ")) << "no violation made of it\n" << Joined(Lines);
}

const TPlant Plants[] = {
    {"CarAhead", 523, CarAhead, CheckCollision},       {"CarAhead", 524, CarAhead, CheckCollision},
    {"CarAhead", 812, CarAhead, CheckCollision},       {"CarAhead", 882, CarAhead, CheckCollision},
    {"CarAhead", 880, CarAhead, CheckCollision},       {"CarAhead", 1462, CarAhead, CheckCollision},
    {"CarAheadAt85", 812, CarAheadAt85, CheckCollision}, {"CarAheadAt85", 880, CarAheadAt85, CheckCollision},
    {"CarAheadAt85", 1462, CarAheadAt85, CheckCollision},
    {"DeviceAtStart", 523, DeviceAtStart, CheckSafetyBrake}, {"DeviceAtStart", 880, DeviceAtStart, CheckSafetyBrake},
    {"LateFirstZ", 880, LateFirstZ, CheckSafetyBrake},   {"EndCockLate", 1462, EndCockLate, CheckNothing},
    {"RunBack", 1462, RunBack, CheckRollBack},
};

class PlantedStrip : public ::testing::TestWithParam<TPlant> {};

TEST_P(PlantedStrip, ListsTheSituationWhereTheStripShowsIt) {
  const TPlant& plant = GetParam();
  std::string error;
  const auto scripts = ReadmeScripts(error);
  ASSERT_EQ(error, "");
  std::vector<TStep> steps = scripts.at(plant.Model);
  ASSERT_TRUE(plant.Plant(plant.Model, steps));
  const std::filesystem::path world = SampleWorld();
  ASSERT_FALSE(world.empty());
  const std::filesystem::path root = NewRunFolder(world, plant.Model);
  ASSERT_FALSE(root.empty());
  DriveProgram(steps, CABSIM_HEADLESS_PROGRAM, root, 1, 40 * 60 * 20);
  const std::vector<std::string> lines = ReportOf(root / "strips");
  ASSERT_FALSE(lines.empty());
  plant.Check(plant.Model, ReadStripRows(root / "strips"), lines);
  if (!HasFailure()) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  } else {
    std::cerr << "the run's folder is kept: " << root << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedStrip, ::testing::ValuesIn(Plants), [](const auto& Info) {
  return std::string(Info.param.Name) + "_Loco" + std::to_string(Info.param.Model);
});
#endif

// The same starts at a trainee's pace: every wait stretched at random within x0.8-2, a pace of its
// own for each run; the guide's figures hold for them too.
class PaceSweep : public ::testing::TestWithParam<std::tuple<int32_t, int>> {};

TEST_P(PaceSweep, ReachesFortyAndStopsWithinThePromise) {
  const auto [model, seed] = GetParam();
  TDriveOptions options;
  options.PaceSeed = static_cast<uint32_t>(1000 + seed);
  TDriveResult r;
  DriveAndCheck(model, seed, options, &r);
  ExpectGuideFigures(model, r);  // the guide's figures hold at a trainee's pace too
}

std::string PacedName(const ::testing::TestParamInfo<std::tuple<int32_t, int>>& Info) {
  return "Loco" + std::to_string(std::get<0>(Info.param)) + "_Seed" + std::to_string(std::get<1>(Info.param));
}
constexpr int32_t PacedModels[] = {523, 524, 812, 882, 880, 1462};
INSTANTIATE_TEST_SUITE_P(Seeds, PaceSweep, ::testing::Combine(::testing::ValuesIn(PacedModels), ::testing::Range(1, 6)),
                         PacedName);

// The same starts at night (the clock at 23:00): the pages are dark but round the cursor, and the
// blocks read the end cock and the breakers as the trainee does, the cursor moved over them; with a
// breaker planted to trip (the way back's pages read so too) on one start a model.
struct TNight {
  int32_t Model;
  const char* Trip;  // "": none
};
constexpr TNight Nights[] = {
    {523, ""}, {524, ""}, {812, ""}, {882, ""}, {880, ""}, {1462, ""},
    {523, "15010@3000"}, {524, "15020@3000"}, {812, "15010@3000"}, {882, "21101@2400"}, {880, "2111@2400"},
};
class NightSweep : public ::testing::TestWithParam<std::tuple<TNight, int>> {};

TEST_P(NightSweep, ReachesFortyAndStopsWithinThePromise) {
  const auto [night, seed] = GetParam();
  TDriveOptions options;
  options.Trip = night.Trip;
  TDriveResult r;
  DriveAndCheck(night.Model, seed, options, &r, "Hour=23\r\n");
  if (*night.Trip) EXPECT_GT(r.WaysBack, 0) << "the planted trip met no way back";
}

INSTANTIATE_TEST_SUITE_P(Hour23, NightSweep, ::testing::Combine(::testing::ValuesIn(Nights), ::testing::Range(1, 3)),
                         [](const auto& Info) {
                           const TNight& n = std::get<0>(Info.param);
                           std::string trip = n.Trip;
                           trip = trip.substr(0, trip.find('@'));
                           return "Loco" + std::to_string(n.Model) + (trip.empty() ? "" : "_" + trip) + "_Seed" +
                                  std::to_string(std::get<1>(Info.param));
                         });

// A breaker whose trip stops the train, cuts the traction or vents the brake pipe, tripped at a
// moment drawn from the seed over the whole start (standing cold, notching, running or braking):
// the block's ways back ("on") find it by what the cab shows and bring the train back, unknowing of
// which or when.
struct TFault {
  int32_t Model;
  int32_t Element;
  int LastSecond;  // about where the block's brake step comes: the trip falls before it or just after
  bool VentsPipe = false;  // its trip vents the brake pipe: to "about 1.4-2 bar", the guide says
  // From when the trip may fall, and the window's name where it is not the whole start: "Notching",
  // from the reverser's W to 40 km/h on the seeds' starts.
  int FirstSecond = 5;
  const char* Window = "";
  const char* Settings = "";  // the run's own settings lines: "Grade" in its name, the start on the grade
};
// The start on the sample line's steepest grade (8 per mille falling): the safety device's
// application there, the train held by its way back.
constexpr const char* GradeStart = "StartMeter=40\r\n";
// The ChS8's, ChS4's, ChS4KVR's, VL82's and VL80t's ways back bring every such moment's trip back.
constexpr TFault Faults[] = {
    {812, 15010, 200, true}, {812, 15020, 200, true},  // the safety device's supply, in series
    {523, 15010, 200, true}, {523, 15020, 200, true},
    {524, 15010, 200, true}, {524, 15020, 200, true},
    // The controls of the tap changer and the reverser (3360) and of the tap changer alone (3480):
    // the main switch stays closed, the train stands or gathers no more speed; the safety
    // interlocks' supply (8130) and the fans' control (4110): the main switch opens.
    {523, 3360, 160}, {523, 3480, 160}, {523, 8130, 160}, {523, 4110, 160},
    {524, 3360, 160}, {524, 3480, 160}, {524, 8130, 160}, {524, 4110, 160},
    // The same two while notching: the tap changer stops where it stands and the train creeps on,
    // so only the tap pointer, standing while Q is held, tells it.
    {523, 3360, 105, false, 52, "Notching"}, {523, 3480, 105, false, 52, "Notching"},
    {524, 3360, 105, false, 52, "Notching"}, {524, 3480, 105, false, 52, "Notching"},
    {882, 21101, 80, true}, {882, 2191, 80, true},      // the safety device's supply, and the brake pipe
    {882, 2111, 80},  {882, 2131, 80}, {882, 2151, 80},  // three of cab No. 1's five that stop the train
    // Section 1's panel: the control supply, the auxiliary machines, the phase splitters' control
    // (section 2's twins leave the train running on section 1).
    {880, 2111, 110}, {880, 2121, 110}, {880, 2131, 110},
    // The safety device's supply tripped on the grade. On the ChS4 family the trip may fall while
    // a way back waits for the pipe (seed 5: the round played at the first notch, the device having
    // applied as the train rolled off at 3 km/h with the reverser in neutral; the trip at 70 s, the
    // controller at 0 and the main switch closed): only the pipe's gauge falling back tells it, and
    // the round puts the breaker on and resets the device. It may also fall before the main switch
    // has first closed (seed 82 of a wider range: at 6 s): the start closes the main switch, then
    // waits for the pipe watching its gauge and makes the same round.
    {812, 15010, 200, true, 5, "Grade", GradeStart},
    {882, 21101, 80, true, 5, "Grade", GradeStart},
    {523, 15010, 200, true, 5, "Grade", GradeStart},
    {524, 15010, 200, true, 5, "Grade", GradeStart},
};

class FaultSweep : public ::testing::TestWithParam<std::tuple<TFault, int>> {};

TEST_P(FaultSweep, TheWayBackReachesFortyAndStopsWithinThePromise) {
  const auto [fault, seed] = GetParam();
  std::mt19937 draw(static_cast<uint32_t>(fault.Element * 100 + seed));
  const int tick = std::uniform_int_distribution<int>(40 * fault.FirstSecond, 40 * fault.LastSecond)(draw);
  TDriveOptions options;
  options.Trip = std::to_string(fault.Element) + "@" + std::to_string(tick);
  std::cout << "tripped at " << tick / 40.0 << " s\n";
  TDriveResult r;
  DriveAndCheck(fault.Model, seed, options, &r, fault.Settings);
  if (fault.VentsPipe && r.WaysBack > 0) ExpectWithinAThird("the brake pipe's lowest, bar", r.LowestPipeBar, {1.4, 2.0});
}

std::string FaultName(const ::testing::TestParamInfo<std::tuple<TFault, int>>& Info) {
  const TFault& f = std::get<0>(Info.param);
  return "Loco" + std::to_string(f.Model) + "_" + std::to_string(f.Element) + (*f.Window ? "_" : "") + f.Window +
         "_Seed" + std::to_string(std::get<1>(Info.param));
}
INSTANTIATE_TEST_SUITE_P(Trips, FaultSweep, ::testing::Combine(::testing::ValuesIn(Faults), ::testing::Range(1, 6)),
                         FaultName);

// The M62 and the VL80t have no breaker of the safety device's supply: their blocks' ways back for
// a vented pipe are played by the instructor's 2+\ (the device loses its hold) pressed right
// after the way back's "on" and again eight seconds later, the whistle over and the chamber run
// out, on the grade; the way back holds the train, recharges the pipe and the start goes on.
class VentedAtTheStart : public ::testing::TestWithParam<std::tuple<int32_t, int>> {};

TEST_P(VentedAtTheStart, TheWayBackReachesFortyAndStopsWithinThePromise) {
  const auto [model, seed] = GetParam();
  std::string error;
  std::vector<TStep> steps = ReadmeScripts(error).at(model);
  ASSERT_EQ(error, "");
  size_t on = 0;
  while (on < steps.size() && steps[on].Text.rfind("on pipe<", 0) != 0) ++on;
  ASSERT_LT(on, steps.size()) << "the block has no way back for a vented pipe";
  std::vector<TStep> vent;
  ASSERT_TRUE(ParseDriveSteps("press 2+Backslash\nwait 8\npress 2+Backslash\n", vent, error)) << error;
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(on) + 1, vent.begin(), vent.end());
  TDriveResult r;
  DriveAndCheck(model, seed, {}, &r, GradeStart, &steps);
  EXPECT_GT(r.WaysBack, 0) << "the vented pipe met no way back";
  ExpectWithinAThird("the brake pipe's lowest, bar", r.LowestPipeBar, {1.4, 2.0});
}
INSTANTIATE_TEST_SUITE_P(Models, VentedAtTheStart,
                         ::testing::Combine(::testing::Values(1462, 880), ::testing::Range(1, 4)),
                         [](const auto& Info) {
                           return "Loco" + std::to_string(std::get<0>(Info.param)) + "_Seed" +
                                  std::to_string(std::get<1>(Info.param));
                         });

// ---- A train whose brake pipe stays low stays braked ------------------------------------------

// Each model's start on the sample line's steepest grade (8 per mille falling, segment 40 of
// 31-70), its brake pipe brought low three ways with the brake valve No. 395 in train position: the
// instructor's 2+\ (the safety device loses its hold) at 40 km/h right after the block's controller
// to 0, the same standing where the block stopped, and the instructor's 3+6 (a fast leak) standing
// there. The train stops and, read off the strip and the drawn "ТЦ" gauge, stands ten minutes with
// its cylinders applied; then the instructor ends the event, the guide's way back (valve No. 254
// holds the train; on the ChS4 family E and the breaker pages; for the safety device N, five
// seconds, Shift+N and M; on the ChS4 family the main switch on again once "0 ПС" is lit, and
// where the main reservoir ran down with the main switch open (ten minutes, or the fast leak's
// feed) the safety device once "ГР" is back above 5) recharges the pipe with the train still standing, and with No. 254 released the cars' brakes
// are off and the train rolls off down the grade.
constexpr const char* OnTheGrade = "StartMeter=40\r\n";

struct THeldCase {
  const char* Name;
  bool AtSpeed;       // applied right after the block's controller to 0; else after its stop
  const char* Keys;   // the instructor's keys that bring the pipe low, and again to end it
  bool SafetyDevice;  // the way back takes the safety device off and on
};
constexpr THeldCase HeldCases[] = {
    {"SafetyDeviceAtSpeed", true, "2+Backslash", true},
    {"SafetyDeviceStanding", false, "2+Backslash", true},
    {"FastLeakStanding", false, "3+6", false},
};

// The cars' cylinders F9's lines write in Frame ("ТЦ 3.571"), in bar; -1: not drawn.
double CarsCylindersShown(const std::vector<std::string>& Frame) {
  for (const std::string& line : Frame) {
    const size_t at = line.find("\"ТЦ ");
    if (line.rfind("DrawText2D", 0) == 0 && at != std::string::npos) return std::atof(line.c_str() + at + 6);
  }
  return -1;
}

// The ChS4 family block's round of the four breaker pages, as its way back for an open main switch
// plays it: its clicks and the waits between them.
std::vector<TStep> BreakerRound(const std::vector<TStep>& Block) {
  for (const TStep& s : Block) {
    if (s.Kind != TStep::On || s.Text.find("frame@") == std::string::npos) continue;
    size_t first = s.Inner.size(), last = 0;
    for (size_t i = 0; i < s.Inner.size(); ++i) {
      if (s.Inner[i].Kind != TStep::Click && s.Inner[i].Kind != TStep::ClickTripped) continue;
      first = std::min(first, i);
      last = i;
    }
    if (first < s.Inner.size())
      return {s.Inner.begin() + static_cast<std::ptrdiff_t>(first),
              s.Inner.begin() + static_cast<std::ptrdiff_t>(last) + 1};
  }
  return {};
}

class HeldBrake : public ::testing::TestWithParam<std::tuple<int32_t, THeldCase>> {};

TEST_P(HeldBrake, StandsAppliedUntilTheWayBack) {
  const auto [model, c] = GetParam();
  std::string error;
  const auto scripts = ReadmeScripts(error);
  ASSERT_EQ(error, "");
  std::vector<TStep> steps = scripts.at(model);
  // The M62's own way back for a vented pipe (the safety device's application, which its start
  // here never meets) left out: here the pipe is left low ten minutes and the way back comes after. The ChS8's (a tripped breaker of the device's supply) stays: its start on the
  // grade meets such a trip and needs it.
  if (model == 1462)
    std::erase_if(steps, [](const TStep& s) { return s.Kind == TStep::On && s.Condition.What == TCondition::Pipe; });
  if (c.AtSpeed) {
    // Up to the brake step (the ways back stand down there), the block's service brake left out.
    size_t k = 0;
    while (k < steps.size() && steps[k].Kind != TStep::BrakeStop) ++k;
    ASSERT_LT(k, steps.size());
    steps.resize(k + 1);
  }
  const std::string keys = c.Keys;
  // F9's lines on; the brake valve in train position.
  std::string fault = "press F9\npress " + keys + "\nwait 2\npress Apps+2\n";
  std::vector<TStep> parsed;
  ASSERT_TRUE(ParseDriveSteps(fault, parsed, error)) << error;
  steps.insert(steps.end(), parsed.begin(), parsed.end());
  steps.push_back(LookStep());
  const size_t firstLook = 0;
  ASSERT_TRUE(ParseDriveSteps("wait 10\n", parsed, error));
  for (int i = 0; i < 72; ++i) steps.insert(steps.end(), {parsed.back(), LookStep()});  // twelve minutes
  const std::string safetyDevice = "press N\nwait 5\npress Shift+N\npress M\n";
  // Where the red line says the safety device applied meanwhile ("ЭПК сработал ... через 5 с").
  const std::string ifApplied = "if number@260,40==5\n" + safetyDevice + "end\n";
  std::string back = "press " + keys + "\npress RightBracket 1\n";  // the instructor ends it; No. 254 holds
  const bool chs4 = model == 523 || model == 524;
  if (chs4) {
    // The ChS4 family's way back as its guide gives it: E (the tap changer to zero), the four
    // breaker pages (one may have tripped meanwhile, as on this seed the tap changer's control
    // while the block braked: "0 ПС" would stay dark), the safety device, the main switch on
    // again once "0 ПС" is lit (it opened as the pipe fell), its compressors refilling the main
    // reservoir the pipe recharges from.
    back += "press E\n";
    parsed.clear();
    ASSERT_TRUE(ParseDriveSteps(back, parsed, error)) << error;
    steps.insert(steps.end(), parsed.begin(), parsed.end());
    const std::vector<TStep> round = BreakerRound(scripts.at(model));
    ASSERT_FALSE(round.empty()) << "the block's way back has no round of the breaker pages";
    steps.insert(steps.end(), round.begin(), round.end());
    back.clear();
    // The safety device's chamber recharges from the main reservoir: its round where "ГР" reads 5
    // or more, else once the compressors have it back above 5.
    back += "if gauge@ГР>=5\n" + ifApplied + "end\n";
    // The main switch's reservoir run down with the main reservoir: the auxiliary compressor (G)
    // fills it, ten seconds more where it had run empty, and stays on (off, with the main
    // reservoir still low, the reservoir would run down again and the main switch open).
    back += "until lit@0,0.412,0 within 30\n"
            "press Shift+P\nwait 3\n"
            "if frame@0.926,0.55,-0.592!=2\n  press G\n  wait 20\n  press Shift+P\n  wait 3\n"
            "  if frame@0.926,0.55,-0.592!=2\n    wait 10\n    press Shift+P\n    wait 3\n  end\n"
            "end\n";
    back += "until gauge@ГР>=5 within 240\n" + ifApplied;
  } else {
    back += c.SafetyDevice ? safetyDevice : ifApplied;
  }
  back += "until pipe>=4.5 within 240\nwait 20\n";
  parsed.clear();
  ASSERT_TRUE(ParseDriveSteps(back, parsed, error)) << error;
  ASSERT_TRUE(ResolveGauges(parsed, model, error)) << error;
  steps.insert(steps.end(), parsed.begin(), parsed.end());
  steps.push_back(LookStep());
  parsed.clear();
  ASSERT_TRUE(ParseDriveSteps("press LeftBracket 1\nuntil speed>=3 within 180\n", parsed, error)) << error;
  steps.insert(steps.end(), parsed.begin(), parsed.end());
  steps.push_back(LookStep());

  const std::filesystem::path world = SampleWorld();
  ASSERT_FALSE(world.empty());
  const std::filesystem::path root = NewRunFolder(world, model, OnTheGrade);
  ASSERT_FALSE(root.empty());
  const TDriveResult r = DriveProgram(steps, CABSIM_HEADLESS_PROGRAM, root, 1, 40 * 60 * 40);
  std::ofstream(root / "played.txt") << r.Script;
  const std::vector<TStripRow> rows = ReadStripRows(root / "strips");
  std::ostringstream failures;
  for (const std::string& f : r.Failures)
    if (f.find("brake stop") == std::string::npos) failures << "\n  " << f;  // the promise is the block's
  ASSERT_EQ(r.Looks.size(), 75u) << failures.str() << "\nspeeds: " << r.Profile;
  EXPECT_EQ(failures.str(), "") << "\nspeeds: " << r.Profile;
  if (c.AtSpeed) EXPECT_GE(r.Looks[firstLook].Strip.SpeedKmh, 35) << "applied at speed";

  // The stop: the first strip row standing with the pipe low from where it was brought low.
  const double from = r.Looks[firstLook].Strip.DistanceMetres;
  size_t stop = 0;
  while (stop < rows.size() &&
         !(rows[stop].DistanceMetres >= from - 1 && rows[stop].SpeedKmh == 0 && rows[stop].PipeBar < 2.5))
    ++stop;
  ASSERT_LT(stop, rows.size()) << "never stopped";
  const TStripRow stood = rows[stop];
  double lowestPipe = 9, highestPipe = 0, settledPipe = 0;
  for (size_t i = stop; i < rows.size() && rows[i].Seconds - stood.Seconds <= 600; ++i) {
    settledPipe = rows[i].PipeBar;
    ASSERT_EQ(rows[i].SpeedKmh, 0) << "moved " << rows[i].Seconds - stood.Seconds << " s after stopping";
    ASSERT_NEAR(rows[i].DistanceMetres, stood.DistanceMetres, 1.0);
    lowestPipe = std::min(lowestPipe, rows[i].PipeBar);
    highestPipe = std::max(highestPipe, rows[i].PipeBar);
  }
  ASSERT_GE(rows.back().Seconds - stood.Seconds, 600) << "the strip ends before ten minutes";
  if (c.SafetyDevice) {  // the guide's "about 1.4-2 bar", settled near 1.9
    EXPECT_GE(lowestPipe, 1.3);
    EXPECT_GE(settledPipe, 1.8);
    EXPECT_LE(settledPipe, 2.0);
  }
  // The cars' cylinders as F9's lines show them, from the stop to the way back: within a leak of
  // where they stand before it.
  const double applied = CarsCylindersShown(r.Looks[72].Frame);
  ASSERT_GE(applied, 0) << "no ТЦ line drawn";
  double lowestCylinders = 9;
  for (size_t i = firstLook + 1; i < 73; ++i)
    if (r.Looks[i].Strip.SpeedKmh == 0) lowestCylinders = std::min(lowestCylinders, CarsCylindersShown(r.Looks[i].Frame));
  EXPECT_GE(applied, 1.0);
  EXPECT_GE(lowestCylinders, applied - 0.3) << "the cylinders released while the pipe stayed low";
  // And from the application on, moving too: once filled, the cylinders never fall more than a
  // leak below the highest they reached (a release before the stop leaves them standing lower).
  double highestCylinders = 0, fall = 0;
  std::string where;
  for (size_t i = firstLook; i < 73; ++i) {
    const double shown = CarsCylindersShown(r.Looks[i].Frame);
    highestCylinders = std::max(highestCylinders, shown);
    if (highestCylinders - shown > fall) {
      fall = highestCylinders - shown;
      std::ostringstream at;
      at << "look " << i << " at " << r.Looks[i].Strip.SpeedKmh << " km/h: ТЦ " << shown << " after " << highestCylinders;
      where = at.str();
    }
  }
  EXPECT_LE(fall, 0.3) << "the cylinders released after the application: " << where;
  // After the way back, before No. 254 is released: charged, standing.
  const TLooked& recharged = r.Looks[73];
  EXPECT_GE(recharged.Strip.PipeBar, 4.5);
  EXPECT_EQ(recharged.Strip.SpeedKmh, 0) << "rolled while the pipe recharged, No. 254 holding";
  // Released: rolling off.
  EXPECT_GE(r.Looks[74].Strip.SpeedKmh, 3);
  std::cout << c.Name << " on " << model << ": stood at " << stood.DistanceMetres - from << " m, pipe "
            << lowestPipe << "-" << highestPipe << " bar for ten minutes (" << settledPipe << " at their end), ТЦ at least " << lowestCylinders
            << " (" << applied << " before the way back); after the way back the pipe " << recharged.Strip.PipeBar
            << ", rolled off\n";
  if (!HasFailure()) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  } else {
    std::cerr << "the run's folder is kept: " << root << "\n";
  }
}

// The pairs that hold so far: every model's three.
const std::tuple<int32_t, THeldCase> HeldPairs[] = {
    {1462, HeldCases[0]}, {1462, HeldCases[1]}, {1462, HeldCases[2]}, {523, HeldCases[0]},
    {523, HeldCases[1]},  {523, HeldCases[2]},  {524, HeldCases[0]},  {524, HeldCases[1]},
    {524, HeldCases[2]},  {812, HeldCases[0]},  {812, HeldCases[1]},  {812, HeldCases[2]},
    {880, HeldCases[0]},  {880, HeldCases[1]},  {880, HeldCases[2]},  {882, HeldCases[0]},
    {882, HeldCases[1]},  {882, HeldCases[2]},
};
INSTANTIATE_TEST_SUITE_P(Models, HeldBrake, ::testing::ValuesIn(HeldPairs),
                         [](const auto& Info) {
                           return "Loco" + std::to_string(std::get<0>(Info.param)) + "_" + std::get<1>(Info.param).Name;
                         });

}  // namespace
}  // namespace sweep
