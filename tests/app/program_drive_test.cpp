// A trainee's first drive through the program binary: the headless cabsim (build/headless/cabsim)
// on the sample world, its key script following the trainee guide's steps for each built model
// literally, with the holds and waits a person gives them (a tap of 0.15 s, a click of 0.15 s, the
// vigilance key every ten seconds); the speed reached and the stop are read from the strip the run
// writes. Each drive runs in lockstep (the program's default), its random draws from one fixed seed
// (TESSAROTH_SEED), and again as on a slow office PC: the stages in real time
// (TESSAROTH_REALTIME=1) and the engine on the wall clock at ten frames a second
// (TESSAROTH_WALL_CLOCK=1, TESSAROTH_FPS=10), where the program reads the keys once a frame, every
// fourth tick, and a hold counts to the frames that saw it.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL) && defined(CABSIM_HEADLESS_PROGRAM)

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver_script.h"
#include "run_fixture.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

constexpr int Second = 40;  // ticks
constexpr int Tap = 6;      // a key or button pressed and let go: 0.15 s

TDriverScript& Press(TDriverScript& S, const std::string& Keys, int Ticks = Tap) {
  return S.Hold(Keys, Ticks).Wait(10);
}
TDriverScript& Click(TDriverScript& S, int X, int Y, const std::string& Button) {
  return S.Click(X, Y, Button, Tap).Wait(15);
}

// The trainee guide's last step for every model: the brake valve No. 395 four steps to service
// (held 0.6 s, which stays four steps when the program reads the keys only every fourth tick),
// after six seconds back to lap; then the train is let stop.
void BrakeToAStop(TDriverScript& S) {
  Press(S, "Quote", 25);
  S.Wait(6 * Second);
  Press(S, "Semicolon", 8);
  S.Wait(75 * Second);
}

// The trainee guide's first step for the models whose brake pipe is coupled on the plan: the
// instructor opens the signals and readies the locomotive, the driver opens the end cock at (X, Y)
// on the plan.
void ReadyAndCoupled(TDriverScript& S, int X, int Y) {
  S.Wait(2 * Second);
  Press(S, "2 6");  // the instructor opens the signals ahead
  Press(S, "Ctrl Delete");
  Click(S, 500, 300, "right");  // the plan
  Click(S, X, Y, "left");       // the end cock
  Click(S, 500, 300, "right");  // back into the cab
}

// The ChS4 and the ChS4KVR: steps 1 to 7.
TDriverScript Chs4FamilyDrive() {
  TDriverScript s;
  ReadyAndCoupled(s, 1010, 494);  // the end cock at the right end of the locomotive
  Press(s, "Shift L");
  Press(s, "Shift N");
  Press(s, "LeftBracket", Second);
  Press(s, "Shift I");
  Press(s, "Shift O");
  s.Wait(5 * Second);
  Press(s, "E");
  s.Wait(10 * Second);
  Press(s, "Shift C");
  Press(s, "Shift R");
  Press(s, "Shift F");
  Press(s, "Shift P");
  Press(s, "Shift P");
  s.Wait(5 * Second);
  Press(s, "W");
  // Q held a second at a time, ten times; a driver who cannot watch the ammeters waits long enough
  // for them to fall below 1,300 A after each step (six seconds), and reaches about 45 km/h.
  for (int step = 0; step < 10; ++step) Press(s, "Q", Second).Wait(6 * Second);
  Press(s, "E", Second / 2);  // pressed firmly: the controller is read by the apparatus step
  BrakeToAStop(s);
  return s;
}

// The M62: steps 1 to 5.
TDriverScript M62Drive() {
  TDriverScript s;
  s.Wait(2 * Second);
  Press(s, "2 6");  // the instructor opens the signals ahead
  Press(s, "Ctrl Delete");
  Press(s, "Shift L");
  Click(s, 500, 300, "right");      // the machine room
  Press(s, "Right", 2 * Second);    // scrolled to its right end
  Click(s, 1555 - (1710 - 1024), 376, "left");  // the end cock, where the room (1710 wide) scrolled to its end shows it
  Click(s, 500, 300, "right");      // back into the cab
  Press(s, "Shift P");              // the fuel pump
  s.Wait(10 * Second);
  Press(s, "K", 2 * Second);  // the start held until the diesel starts
  s.Wait(4 * Second);
  Press(s, "Shift N");
  Press(s, "W");
  s.Wait(30 * Second);  // the brake pipe and the cars' brakes charged and released
  Press(s, "A", 2 * Second);  // controller to 8
  s.Wait(15 * Second);
  Press(s, "A", 2 * Second);  // to 15
  s.Wait(120 * Second);
  Press(s, "E", Second);  // controller to 0
  BrakeToAStop(s);
  return s;
}

// The ChS8: steps 1 to 8, notching one position every four seconds without watching the ammeter.
TDriverScript Chs8Drive() {
  TDriverScript s;
  ReadyAndCoupled(s, 1016, 707);  // the end cock at the right end of the lower section
  Press(s, "Shift L");
  Press(s, "Shift N");
  Press(s, "LeftBracket", Second);
  Press(s, "Shift I");
  Press(s, "Shift O");
  s.Wait(10 * Second);  // the pantographs up, the tap changers at zero
  // Block 850 reset in both sections' cabinets, each button held half a second.
  Click(s, 500, 300, "right");
  for (const auto& [x, y] : {std::pair{770, 165}, std::pair{248, 560}}) {
    Click(s, x, y, "left");
    s.Click(272, 307, "left", Second / 2).Wait(15);
    Click(s, 500, 300, "right");
  }
  Click(s, 500, 300, "right");  // into the cab
  Press(s, "Shift P");
  Press(s, "K", 6 * Second);  // held until both main switches close
  Press(s, "Shift R");
  Press(s, "Shift C");
  s.Wait(20 * Second);        // the brake pipe charged
  Press(s, "W");
  for (int notch = 0; notch < 16; ++notch) Press(s, "A", Second).Wait(3 * Second);
  s.Wait(20 * Second);
  Press(s, "E", Second / 2);
  s.Wait(10 * Second);
  BrakeToAStop(s);
  return s;
}

// The VL82: steps 1 to 7. The end cock is clicked once: with the fixed seed it starts closed.
TDriverScript Vl82Drive() {
  TDriverScript s;
  ReadyAndCoupled(s, 937, 682);  // the end cock below cab No. 2
  Press(s, "Shift L");
  Press(s, "Shift N");
  Press(s, "Z");
  Press(s, "LeftBracket", Second);
  Press(s, "Shift U");
  Press(s, "Shift I");
  Press(s, "Shift O");
  s.Wait(5 * Second);
  Press(s, "Shift P");
  Press(s, "W");
  Press(s, "K", 2 * Second);
  Press(s, "Shift T");
  Press(s, "Y", 2 * Second);
  Press(s, "Shift F");
  Press(s, "Shift R");
  Press(s, "Shift C");
  Press(s, "Shift J");
  Press(s, "Shift 5");
  s.Wait(5 * Second);
  // A tapped once a position: a second apart to 12, then three seconds apart to 28, as the
  // ammeter falls below 450 A.
  for (int position = 1; position <= 28; ++position) Press(s, "A").Wait(position <= 12 ? Second - Tap - 10 : 3 * Second);
  s.Wait(10 * Second);
  Press(s, "D", 8 * Second);  // controller to 0
  BrakeToAStop(s);
  return s;
}

struct TProgramDrive {
  const char* Name;
  int32_t LocomotiveType;
  TDriverScript (*Script)();
  bool RealTime = false;
};

class ProgramDrive : public WholeRun, public ::testing::WithParamInterface<TProgramDrive> {};

TEST_P(ProgramDrive, ReadmeStepsDriveTo40AndStop) {
  const std::string world = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(world.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app)
      << "LocomotiveType=" << GetParam().LocomotiveType << "\r\nIsWriteStrip=1\r\n";  // the last line wins
  const TDriverScript script = GetParam().Script();
  WriteText("script.txt", script.Text(10 * Second));

  const std::string command = "cd '" + Root.string() +
                              "' && " + (GetParam().RealTime ? "TESSAROTH_REALTIME=1 TESSAROTH_WALL_CLOCK=1 TESSAROTH_FPS=10 " : std::string()) + "TESSAROTH_SEED=20261215 TESSAROTH_SCRIPT=script.txt TESSAROTH_TICKS=" +
                              std::to_string(script.Ticks() + 10) + " DISPLAY= SDL_VIDEODRIVER=dummy " +
                              CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(Root / "out.txt");

  const std::vector<int> speeds = StripSpeeds(Root);
  ASSERT_FALSE(speeds.empty());
  // The speeds of the run, one row in twenty, for the report of a failure.
  std::string profile;
  for (size_t i = 0; i < speeds.size(); i += 20) profile += std::to_string(speeds[i]) + " ";
  EXPECT_GE(*std::max_element(speeds.begin(), speeds.end()), 40) << profile;
  EXPECT_EQ(speeds.back(), 0) << profile;
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

// A lockstep run's simulation does not depend on how often frames are drawn: the same keys and the
// same seed give the same strip, row for row, with no frame drawn, a frame after every tick and one
// every 200 ticks. The M62 with seed 3 once ran a metre ahead from 35 km/h on with the frames
// thinned out; the ChS8 places a second section from the head as well.
struct TFramesCase {
  const char* Name;
  int32_t LocomotiveType;
  TDriverScript (*Script)();
  int Seed;
};

class FramesDrawn : public WholeRun, public ::testing::WithParamInterface<TFramesCase> {};

TEST_P(FramesDrawn, DoNotChangeTheStrip) {
  const std::string world = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(world.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app)
      << "LocomotiveType=" << GetParam().LocomotiveType << "\r\nIsWriteStrip=1\r\n";
  const TDriverScript script = GetParam().Script();
  WriteText("script.txt", script.Text(10 * Second));
  const auto strip = [&](int DrawEvery) {
    std::filesystem::remove_all(Root / "strips");
    const std::string command = "cd '" + Root.string() + "' && TESSAROTH_DRAW_EVERY=" + std::to_string(DrawEvery) +
                                " TESSAROTH_SEED=" + std::to_string(GetParam().Seed) +
                                " TESSAROTH_SCRIPT=script.txt TESSAROTH_TICKS=" + std::to_string(script.Ticks() + 10) +
                                " DISPLAY= SDL_VIDEODRIVER=dummy " + CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(Root / "out.txt");
    return StripRows(Root);
  };
  const std::vector<std::string> everyTick = strip(1);
  ASSERT_GT(everyTick.size(), 100u);
  for (int drawEvery : {0, 200}) {
    SCOPED_TRACE("a frame every " + std::to_string(drawEvery) + " ticks (0: none)");
    const std::vector<std::string> rows = strip(drawEvery);
    ASSERT_EQ(rows.size(), everyTick.size());
    const auto differ = std::mismatch(rows.begin(), rows.end(), everyTick.begin());
    EXPECT_TRUE(differ.first == rows.end()) << "row " << differ.first - rows.begin() << ": " << *differ.first
                                            << " against " << *differ.second;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, FramesDrawn,
                         ::testing::Values(TFramesCase{"M62Seed3", 1462, M62Drive, 3},
                                           TFramesCase{"Chs8Seed3", 812, Chs8Drive, 3}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

INSTANTIATE_TEST_SUITE_P(Models, ProgramDrive,
                         ::testing::Values(TProgramDrive{"Chs4", 523, Chs4FamilyDrive},
                                           TProgramDrive{"Chs4kvr", 524, Chs4FamilyDrive},
                                           TProgramDrive{"Chs8", 812, Chs8Drive},
                                           TProgramDrive{"M62", 1462, M62Drive},
                                           TProgramDrive{"Vl82", 882, Vl82Drive}),
                         [](const auto& Info) { return std::string(Info.param.Name); });
// About three to five minutes each, on the wall clock.
INSTANTIATE_TEST_SUITE_P(RealTime, ProgramDrive,
                         ::testing::Values(TProgramDrive{"Chs4", 523, Chs4FamilyDrive, true},
                                           TProgramDrive{"Chs4kvr", 524, Chs4FamilyDrive, true},
                                           TProgramDrive{"Chs8", 812, Chs8Drive, true},
                                           TProgramDrive{"M62", 1462, M62Drive, true},
                                           TProgramDrive{"Vl82", 882, Vl82Drive, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace run_test

#endif
