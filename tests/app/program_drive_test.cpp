// A trainee's first drive through the program binary: the headless cabsim (build/headless/cabsim)
// on the sample world, playing the trainee guide's own drive block for each built model
// (docs/trainee-guide.md, read by tests/sweep/readme_drive.h, so the steps have one source). The
// block is played live in lockstep, its random draws from one fixed seed (TESSAROTH_SEED); the
// guide's conditions (a cock's handle, the brake pipe, the speed) are read from the run as it
// goes, and the key-script lines it sent are the run's whole input. That input then replays the
// run as a plain key script: in lockstep, the same strip row for row; and as on a slow office PC,
// the stages in real time (TESSAROTH_REALTIME=1) and the engine on the wall clock at ten frames a
// second (TESSAROTH_WALL_CLOCK=1, TESSAROTH_FPS=10), which no driver can look at as it goes: the
// ticks run in bursts of four after each frame, each still given the keys of its own time, as the
// window gives them.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL) && defined(CABSIM_HEADLESS_PROGRAM) && \
    defined(CABSIM_TRAINEE_GUIDE)

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "tests/sweep/readme_drive.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

constexpr int Second = 40;  // ticks

class GuideDrive : public WholeRun {
 protected:
  // The sample world in Root, the model chosen and the strip written.
  void WriteSample(int32_t LocomotiveType) {
    const std::string world = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(world.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app)
        << "LocomotiveType=" << LocomotiveType << "\r\nIsWriteStrip=1\r\n";  // the last line wins
  }

  // The guide's drive block of the model played live in lockstep; its failures are the test's.
  sweep::TDriveResult PlayGuide(int32_t LocomotiveType, int Seed) {
    std::map<int32_t, std::vector<sweep::TStep>> blocks;
    std::string error;
    EXPECT_TRUE(sweep::ReadmeDriveScripts(ReadBytes(CABSIM_TRAINEE_GUIDE), blocks, error)) << error;
    if (!blocks.count(LocomotiveType)) {
      ADD_FAILURE() << "no drive block for " << LocomotiveType;
      return {};
    }
    sweep::TDriveResult r =
        sweep::DriveProgram(blocks.at(LocomotiveType), CABSIM_HEADLESS_PROGRAM, Root, Seed, 40 * 60 * 15);
    for (const std::string& f : r.Failures) ADD_FAILURE() << f << "\nspeeds: " << r.Profile;
    return r;
  }

  // The played lines as the program's key script, run to Ticks with the environment Env; the
  // strip's rows.
  std::vector<std::string> Replay(const sweep::TDriveResult& Played, int Seed, int64_t Ticks, const std::string& Env) {
    std::filesystem::remove_all(Root / "strips");
    std::filesystem::remove(Root / "errors.log");
    WriteText("script.txt", Played.Script);
    const std::string command = "cd '" + Root.string() + "' && " + Env + " TESSAROTH_SEED=" + std::to_string(Seed) +
                                " TESSAROTH_SCRIPT=script.txt TESSAROTH_TICKS=" + std::to_string(Ticks) +
                                " DISPLAY= SDL_VIDEODRIVER=dummy " + CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(Root / "out.txt");
    EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
    return StripRows(Root);
  }
};

void ExpectSameRows(const std::vector<std::string>& Rows, const std::vector<std::string>& Expected) {
  ASSERT_EQ(Rows.size(), Expected.size());
  const auto differ = std::mismatch(Rows.begin(), Rows.end(), Expected.begin());
  EXPECT_TRUE(differ.first == Rows.end()) << "row " << differ.first - Rows.begin() << ": " << *differ.first
                                          << " against " << *differ.second;
}

struct TProgramDrive {
  const char* Name;
  int32_t LocomotiveType;
  bool RealTime = false;
};

class ProgramDrive : public GuideDrive, public ::testing::WithParamInterface<TProgramDrive> {};

TEST_P(ProgramDrive, GuideStepsDriveTo40AndStop) {
  constexpr int Seed = 20261215;
  WriteSample(GetParam().LocomotiveType);
  const sweep::TDriveResult played = PlayGuide(GetParam().LocomotiveType, Seed);
  ASSERT_FALSE(HasFailure());
  EXPECT_GE(played.TopKmh, 40) << played.Profile;
  EXPECT_EQ(played.FinalKmh, 0) << played.Profile;
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");

  if (!GetParam().RealTime) {
    const std::vector<std::string> live = StripRows(Root);
    ExpectSameRows(Replay(played, Seed, played.Ticks, ""), live);
    return;
  }
  // Twenty seconds more than in lockstep: the stop may come a little later on the wall clock.
  Replay(played, Seed, played.Ticks + 20 * Second, "TESSAROTH_REALTIME=1 TESSAROTH_WALL_CLOCK=1 TESSAROTH_FPS=10");
  const std::vector<int> speeds = StripSpeeds(Root);
  ASSERT_FALSE(speeds.empty());
  std::string profile;  // one row in twenty, for the report of a failure
  for (size_t i = 0; i < speeds.size(); i += 20) profile += std::to_string(speeds[i]) + " ";
  EXPECT_GE(*std::max_element(speeds.begin(), speeds.end()), 40) << profile;
  EXPECT_EQ(speeds.back(), 0) << profile;
}

// A lockstep run's simulation does not depend on how often frames are drawn: the same keys and the
// same seed give the same strip, row for row, with no frame drawn, a frame after every tick and one
// every 200 ticks. The M62 with seed 3 once ran a metre ahead from 35 km/h on with the frames
// thinned out; the ChS8 places a second section from the head as well.
struct TFramesCase {
  const char* Name;
  int32_t LocomotiveType;
  int Seed;
};

class FramesDrawn : public GuideDrive, public ::testing::WithParamInterface<TFramesCase> {};

TEST_P(FramesDrawn, DoNotChangeTheStrip) {
  WriteSample(GetParam().LocomotiveType);
  const sweep::TDriveResult played = PlayGuide(GetParam().LocomotiveType, GetParam().Seed);
  ASSERT_FALSE(HasFailure());
  const auto strip = [&](int DrawEvery) {
    return Replay(played, GetParam().Seed, played.Ticks, "TESSAROTH_DRAW_EVERY=" + std::to_string(DrawEvery));
  };
  const std::vector<std::string> everyTick = strip(1);
  ASSERT_GT(everyTick.size(), 100u);
  for (int drawEvery : {0, 200}) {
    SCOPED_TRACE("a frame every " + std::to_string(drawEvery) + " ticks (0: none)");
    ExpectSameRows(strip(drawEvery), everyTick);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, FramesDrawn,
                         ::testing::Values(TFramesCase{"M62Seed3", 1462, 3}, TFramesCase{"Chs8Seed3", 812, 3}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

INSTANTIATE_TEST_SUITE_P(Models, ProgramDrive,
                         ::testing::Values(TProgramDrive{"Chs4", 523}, TProgramDrive{"Chs4kvr", 524},
                                           TProgramDrive{"Chs8", 812}, TProgramDrive{"M62", 1462},
                                           TProgramDrive{"Vl82", 882}, TProgramDrive{"Vl80t", 880}),
                         [](const auto& Info) { return std::string(Info.param.Name); });
// About three to five minutes each, on the wall clock.
INSTANTIATE_TEST_SUITE_P(RealTime, ProgramDrive,
                         ::testing::Values(TProgramDrive{"Chs4", 523, true}, TProgramDrive{"Chs4kvr", 524, true},
                                           TProgramDrive{"Chs8", 812, true}, TProgramDrive{"M62", 1462, true},
                                           TProgramDrive{"Vl82", 882, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace run_test

#endif
