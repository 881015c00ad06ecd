// A real strip decoded: the ChS4 driven through the headless program (build/headless/cabsim) on the
// sample world, in lockstep from a fixed seed, with the trainee guide's steps as the key script,
// under a scenario that limits the line ahead; the strip the run writes goes to `stripview
// --report`, as an instructor's script would hand it over. The drive reaches about 45 km/h: above a
// 40 limit it overspeeds, under a 60 limit it does not. Either way it makes its brake test (the
// service reduction that stops it) and breaks no other rule. And a VL82's strip, written by the
// recorder at 1.5 times the travel speed, judged by its travel speed.
#if defined(CABSIM_SAMPLE_WORLD_TOOL) && defined(CABSIM_HEADLESS_PROGRAM) && defined(STRIPVIEW_PROGRAM)

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_script.h"
#include "run_fixture.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

constexpr int Second = 40;  // ticks
constexpr int Tap = 6;      // a key or button pressed and let go: 0.15 s

TDriverScript& Press(TDriverScript& S, const std::string& Keys, int Ticks = Tap) { return S.Hold(Keys, Ticks).Wait(10); }
TDriverScript& Click(TDriverScript& S, int X, int Y, const std::string& Button) {
  return S.Click(X, Y, Button, Tap).Wait(15);
}

// The trainee guide's steps 1 to 7 for the ChS4, with a person's holds and waits: up to about 45
// km/h, then four steps of the brake valve to service and lap, and the train let stop.
TDriverScript Chs4Drive() {
  TDriverScript s;
  s.Wait(2 * Second);
  Press(s, "2 6");  // the instructor opens the signals ahead
  Press(s, "Ctrl Delete");
  Click(s, 500, 300, "right");  // the plan
  Click(s, 1010, 494, "left");  // the end cock at the right end of the locomotive
  Click(s, 500, 300, "right");  // back into the cab
  for (const char* keys : {"Shift L", "Shift N"}) Press(s, keys);
  Press(s, "LeftBracket", Second);
  Press(s, "Shift I");
  Press(s, "Shift O");
  s.Wait(5 * Second);
  Press(s, "E");
  s.Wait(10 * Second);
  for (const char* keys : {"Shift C", "Shift R", "Shift F", "Shift P", "Shift P"}) Press(s, keys);
  s.Wait(5 * Second);
  Press(s, "W");
  for (int step = 0; step < 10; ++step) Press(s, "Q", Second).Wait(6 * Second);
  Press(s, "E", Second / 2);
  Press(s, "Quote", 25);
  s.Wait(6 * Second);
  Press(s, "Semicolon", 8);
  s.Wait(75 * Second);
  return s;
}

struct TLimitedRun {
  const char* Name;
  int LimitKmh;
  bool Overspeeds;
};

class DecodedRun : public WholeRun, public ::testing::WithParamInterface<TLimitedRun> {};

// The strip's report from the viewer's command line: its exit code and its lines.
int ReportOf(const std::filesystem::path& Strip, std::vector<std::string>& Lines) {
  const std::string command = std::string(STRIPVIEW_PROGRAM) + " --report '" + Strip.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string out;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  const int status = ::pclose(pipe);
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    Lines.push_back(out.substr(start, end - start));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(DecodedRun, ReportListsTheOverspeedOnlyWhereTheDriverBrokeTheLimit) {
  const std::string world = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(world.c_str()), 0);
  // From the start segment to well beyond where the train stops.
  WriteText("routes/sample/scenaries/limit.scn",
            "*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t10\t0\r\n10\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
            "[restrictions]\r\n20\t" + std::to_string(GetParam().LimitKmh) + "\t80\r\n");
  std::ofstream(Root / "Settings.ini", std::ios::app)  // the last line wins
      << "LocomotiveType=523\r\nIsWriteStrip=1\r\nscenery=4\r\nSceneryName=limit.scn\r\n";
  const TDriverScript script = Chs4Drive();
  WriteText("script.txt", script.Text(10 * Second));
  const std::string command = "cd '" + Root.string() + "' && TESSAROTH_SEED=20261215 TESSAROTH_SCRIPT=script.txt " +
                              "TESSAROTH_TICKS=" + std::to_string(script.Ticks() + 10) +
                              " DISPLAY= SDL_VIDEODRIVER=dummy " + CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(Root / "out.txt");
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectStripRoseAndFell(Root, 42);  // above the brake test's 40 km/h, and standing at the end

  std::vector<std::filesystem::path> strips;
  for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) strips.push_back(e.path());
  ASSERT_EQ(strips.size(), 1u);
  std::vector<std::string> lines;
  ASSERT_EQ(ReportOf(strips[0], lines), 0);
  ASSERT_FALSE(lines.empty());
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  const int overspeeds = GetParam().Overspeeds ? 1 : 0;
  EXPECT_EQ(lines.back(), "Нарушений: " + std::to_string(overspeeds) + " (превышение скорости — " +
                              std::to_string(overspeeds) +
                              ", срабатывание ЭПК — 0, проезд светофора — 0, экстренное торможение — 0, нет пробы "
                              "тормозов — 0)")
      << all;
  ASSERT_EQ(lines.size(), 1u + overspeeds) << all;
  if (GetParam().Overspeeds) {
    // "10:01:39  0,342 км  Превышение скорости на 6 км/ч: 46 км/ч при ограничении 40 км/ч, ..."
    EXPECT_NE(lines[0].find("Превышение скорости на "), std::string::npos) << all;
    EXPECT_NE(lines[0].find(" при ограничении 40 км/ч, "), std::string::npos) << all;
  }
}

// The VL82's recorder writes 1.5 times the travel speed: a train set going at 60 km/h is on its strip
// at 90, and its distance over its time shows the 60. The decoding judges the 60: above a 50 limit,
// within a 70 one.
class Vl82Decoded : public WholeRun, public ::testing::WithParamInterface<int> {};

TEST_P(Vl82Decoded, StripIsJudgedByItsTravelSpeed) {
  const int limit = GetParam();
  WriteWorld({30, 0.0, {}});
  // Wheels of 1200 mm: the wheel speed is the train's speed.
  Start("LocomotiveType=882\r\nWheelDiametr=1200\r\nWagonsAmount=2\r\nStartMeter=10\r\nHour=10\r\nIsWriteStrip=1\r\n");
  ASSERT_NE(Gear.Wheelsets.Append(TWheelset{}), nullptr);  // for the recorder to read
  for (int32_t s = 1; s <= World.Track1.Count(); ++s) World.Track1[s].SpeedLimit = static_cast<uint8_t>(limit);
  Sim.ConsoleSpeed = 60;
  Ticks(40 * 20);
  FreeProc();

  const std::vector<std::string> rows = StripRows(Root);
  ASSERT_GE(rows.size(), 2u);
  const auto field = [](const std::string& row, int n) {
    size_t at = 0;
    for (int k = 0; k < n; ++k) at = row.find(';', at) + 1;
    return std::atof(row.c_str() + at);
  };
  // The time the strip's distances take at its recorded speeds over 1.5, against its own clock:
  // from the first row of the train running (the first may show it still standing) until it
  // stands again. The brakes of the stand-in take it down from 60 on the way.
  size_t first = 0;
  while (first + 1 < rows.size() && field(rows[first], 1) == 0) ++first;
  EXPECT_NEAR(field(rows[first], 1), 90.0, 1.0);
  size_t last = first;
  double travelSeconds = 0.0;
  for (; last + 1 < rows.size() && field(rows[last + 1], 1) > 0; ++last) {
    const double kmh = (field(rows[last], 1) + field(rows[last + 1], 1)) / 2 / 1.5;
    travelSeconds += (field(rows[last + 1], 0) - field(rows[last], 0)) / (kmh / 3.6);
  }
  const double stripSeconds = field(rows[last], 4) - field(rows[first], 4);
  ASSERT_GT(stripSeconds, 10.0);
  EXPECT_NEAR(travelSeconds, stripSeconds, 1.5);

  std::vector<std::filesystem::path> strips;
  for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) strips.push_back(e.path());
  ASSERT_EQ(strips.size(), 1u);
  std::vector<std::string> lines;
  ASSERT_EQ(ReportOf(strips[0], lines), 0);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  if (limit == 50) {
    ASSERT_EQ(lines.size(), 2u) << all;
    EXPECT_NE(lines[0].find("Превышение скорости на 10 км/ч: 60 км/ч (на ленте 90 км/ч) при ограничении 50 км/ч"),
              std::string::npos)
        << all;
  } else {
    EXPECT_EQ(lines.size(), 1u) << all;  // the summary alone
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, Vl82Decoded, ::testing::Values(50, 70),
                         [](const auto& Info) { return "Limit" + std::to_string(Info.param); });

INSTANTIATE_TEST_SUITE_P(Limits, DecodedRun,
                         ::testing::Values(TLimitedRun{"Limit40", 40, true}, TLimitedRun{"Limit60", 60, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace run_test

#endif
