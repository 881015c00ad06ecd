// The headless program (build/headless/cabsim) as a user runs it with a key script: its stages in
// lockstep with its ticks, so the same world, settings, seed (TESSAROTH_SEED) and script give the
// same strip every run, and a drive through it goes as the in-process run on the same engine does.
// TESSAROTH_REALTIME=1 runs the stages in real time instead.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL) && defined(CABSIM_HEADLESS_PROGRAM)

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/pascal.h"
#include "driver_script.h"
#include "headless_fixture.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

constexpr uint32_t Seed = 20261215;

// The ChS4 readied from cold on the sample world and notched up for a minute's run; the train
// kind 2 around it draws its random events.
TDriverScript Chs4Drive() {
  TDriverScript s;
  s.Wait(80).Hold("2 6", 1).Wait(10)  // the instructor opens the signals ahead
      .Hold("Ctrl Delete", 1).Wait(20)
      .Click(500, 300, "right").Wait(15)  // onto the plan: the end cock open, back into the cab
      .Click(1010, 494, "left").Wait(15)
      .Click(500, 300, "right").Wait(15)
      .Hold("Shift L", 1).Wait(10)
      .Hold("Shift N", 1).Wait(20)
      .Hold("LeftBracket", 30).Wait(10)
      .Hold("Shift I", 1).Wait(10)
      .Hold("Shift O", 1).Wait(200)
      .Hold("E", 1).Wait(400)
      .Hold("Shift P", 1).Wait(10)
      .Hold("Shift P", 1).Wait(40)
      .Hold("Shift C", 1).Wait(10)
      .Hold("Shift R", 1).Wait(10)
      .Hold("Shift F", 1).Wait(10)
      .Hold("W", 1).Wait(10)
      .Hold("Z", 4).Wait(30)
      .Hold("Q", 240).Wait(40 * 60);
  return s;
}

class HeadlessProgram : public HeadlessRun {
 protected:
  void SetUp() override {
    HeadlessRun::SetUp();
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app) << "IsWriteStrip=1\r\nscenery=2\r\n";  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    ::Run.StripEnabled = 1;
    LocoModels[slChs4].Hooks = SavedModels[slChs4].Hooks;
    WriteText("script.txt", Script.Text(40 * 10));
  }
  void TearDown() override {
    SetRandomizeFixedSeed(false);
    HeadlessRun::TearDown();
  }

  // The program run in Root with the script, to its end; the rows of the strip it wrote.
  std::vector<std::string> RunProgram(const std::string& Environment) {
    std::filesystem::remove_all(Root / "strips");
    const std::string command = Environment + " TESSAROTH_SCRIPT=script.txt TESSAROTH_TICKS=" +
                                std::to_string(Script.Ticks() + 10) + " DISPLAY= SDL_VIDEODRIVER=dummy " +
                                CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(Root / "out.txt");
    return StripRows(Root);
  }

  static int TopSpeed(const std::vector<std::string>& Rows) {
    int top = 0;
    for (const std::string& row : Rows) {
      const size_t first = row.find(';');
      if (first != std::string::npos) top = std::max(top, std::atoi(row.c_str() + first + 1));
    }
    return top;
  }

  TDriverScript Script = Chs4Drive();
};

TEST_F(HeadlessProgram, OneSeedAndScriptGiveTheSameStripAndTheInProcessRunsSpeed) {
  // In-process first, in lockstep with the same seed.
  SetRandomizeFixedSeed(true, Seed);
  RunEngine(Script.Text(40 * 10), Script.Ticks() + 10);
  const std::vector<std::string> inProcess = StripRows(Root);
  ASSERT_FALSE(inProcess.empty());
  ASSERT_GT(TopSpeed(inProcess), 10);

  const std::string seed = "TESSAROTH_SEED=" + std::to_string(Seed);
  const std::vector<std::string> first = RunProgram(seed);
  const std::vector<std::string> second = RunProgram(seed);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(TopSpeed(first), TopSpeed(inProcess));
  EXPECT_EQ(first.size(), inProcess.size());
}

TEST_F(HeadlessProgram, RealTimeOnRequestRunsToItsEnd) {
  const std::vector<std::string> rows = RunProgram("TESSAROTH_REALTIME=1 TESSAROTH_SEED=" + std::to_string(Seed));
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(ReadBytes(Root / "out.txt").find("TESSAROTH_SEED"), std::string::npos);
}

TEST_F(HeadlessProgram, ASeedThatIsNoNumberIsSaidAndNotUsed) {
  RunProgram("TESSAROTH_SEED=12x");
  EXPECT_NE(ReadBytes(Root / "out.txt").find("TESSAROTH_SEED=12x"), std::string::npos);
}

}  // namespace
}  // namespace run_test

#endif
