// The VL82's drive through the headless program (build/headless/cabsim) as a user runs it. The
// VL82's driver (tests/drivers/vl82_driver.h) drives it in-process on the headless engine, the
// end cock clicked on the plan, while the keys and clicks it gives are written down tick by tick
// as the program's key script; then the program runs that script on the same world with the same
// seed (TESSAROTH_SEED). Both run in lockstep, so the program's strip is the in-process run's row
// for row: it passes the states the in-process run is seen passing (pantographs raised, 41 and 811
// latched, the group switch's series then parallel connection, the speed) and stops.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL) && defined(CABSIM_HEADLESS_PROGRAM)

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/air_tables.h"
#include "core/gear_tables.h"
#include "headless_fixture.h"
#include "locos/vl82/vl82_state.h"
#include "tests/drivers/vl82_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

constexpr uint32_t Seed = 20261215;  // the fixture's
// The engine's virtual-key codes of the mouse buttons: the script gives them as mouse lines.
constexpr size_t VkLeftButton = 0x01, VkRightButton = 0x02;

// What the driver gave during one tick.
struct TTickInput {
  std::bitset<256> Keys;
  int32_t X = 0, Y = 0;
  bool Left = false, Right = false;
  bool operator==(const TTickInput&) const = default;
};

TTickInput InputOf(const drivers::TDriver& D) {
  TTickInput in;
  for (size_t k = 0; k < in.Keys.size(); ++k)
    if (k != VkLeftButton && k != VkRightButton) in.Keys[k] = D.KeyHeld(static_cast<int32_t>(k));
  D.Cursor(&in.X, &in.Y);
  in.Left = D.ButtonHeld(drivers::TButton::Left);
  in.Right = D.ButtonHeld(drivers::TButton::Right);
  return in;
}

// The ticks' input (tick 1 first) as the headless program's key script: one line per run of ticks
// with the same keys, one per run of ticks with a button held; keys by their codes.
std::string KeyScriptOf(const std::vector<TTickInput>& Ticks, int32_t StartX, int32_t StartY) {
  std::string script = "1 mouse " + std::to_string(StartX) + " " + std::to_string(StartY) + "\n";
  char code[8];
  for (size_t from = 0; from < Ticks.size();) {
    size_t to = from;
    while (to + 1 < Ticks.size() && Ticks[to + 1] == Ticks[from]) ++to;
    const TTickInput& in = Ticks[from];
    const std::string range = std::to_string(from + 1) + "-" + std::to_string(to + 1);
    if (in.Keys.any()) {
      script += range + " key";
      for (size_t k = 0; k < in.Keys.size(); ++k)
        if (in.Keys[k]) {
          std::snprintf(code, sizeof code, " 0x%02zX", k);
          script += code;
        }
      script += "\n";
    }
    if (in.Left || in.Right)
      script += range + " mouse " + std::to_string(in.X) + " " + std::to_string(in.Y) + (in.Left ? " left" : "") +
                (in.Right ? " right" : "") + "\n";
    from = to + 1;
  }
  return script;
}

struct TSeen {
  bool PantographsUp = false, Latch41 = false, Latch811 = false;
  int64_t FirstSeriesTick = -1, FirstParallelTick = -1;
};

TEST_F(HeadlessRun, Vl82DriverScriptThroughTheProgramGivesTheSameStrip) {
  StartOnSample(882, slVl82);
  drivers::TDriver d;
  d.Vigilance('Z', drivers::Vl82VigilancePeriod);
  drivers::Vl82ReadyToRun(d);
  drivers::Vl82NotchUpTo(d, 28);
  d.Wait(40 * 40);  // run
  drivers::Vl82BrakeToAStop(d);

  int32_t startX = 0, startY = 0;
  d.Cursor(&startX, &startY);
  static std::vector<TTickInput> input;
  static TSeen seen;
  input.clear();
  seen = TSeen{};
  AfterTick = [&d](int64_t Tick) {
    input.push_back(InputOf(d));  // what the driver gave during this tick
    const TSection& s = Gear.Sections[1];
    seen.PantographsUp = seen.PantographsUp ||
                         std::min<double>(s.Pantograph1Position, Gear.Sections[2].Pantograph1Position) > 0.9;
    seen.Latch41 = seen.Latch41 || Vl82.Latches[2] == 1;
    seen.Latch811 = seen.Latch811 || Vl82.Latches[0] == 1;
    if (s.ConnectionMode == 1 && seen.FirstSeriesTick < 0) seen.FirstSeriesTick = Tick;
    if (s.ConnectionMode == 2 && seen.FirstParallelTick < 0) seen.FirstParallelTick = Tick;
  };
  const int64_t ticks = DriveEngine(d, 40 * 60 * 10);
  ExpectDrivenThrough(d);
  ASSERT_EQ(static_cast<int64_t>(input.size()), ticks);
  EXPECT_TRUE(seen.PantographsUp);
  EXPECT_TRUE(seen.Latch41);
  EXPECT_TRUE(seen.Latch811);
  ASSERT_GT(seen.FirstSeriesTick, 0);
  EXPECT_GT(seen.FirstParallelTick, seen.FirstSeriesTick);
  const std::vector<std::string> inProcess = StripRows(Root);
  ExpectStripRoseAndFell(Root, 50);

  // The program on the same world, seed and input, for as many ticks.
  WriteText("script.txt", KeyScriptOf(input, startX, startY));
  std::filesystem::remove_all(Root / "strips");
  std::filesystem::remove(Root / "errors.log");
  const std::string command = "TESSAROTH_SEED=" + std::to_string(Seed) +
                              " TESSAROTH_SCRIPT=script.txt TESSAROTH_TICKS=" + std::to_string(ticks) +
                              " DISPLAY= SDL_VIDEODRIVER=dummy " + CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(Root / "out.txt");
  const std::vector<std::string> program = StripRows(Root);
  ASSERT_EQ(program.size(), inProcess.size());
  for (size_t i = 0; i < program.size(); ++i) ASSERT_EQ(program[i], inProcess[i]) << "row " << i;
  ExpectStripRoseAndFell(Root, 50);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

}  // namespace
}  // namespace run_test

#endif
