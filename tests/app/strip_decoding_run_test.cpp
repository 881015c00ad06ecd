// A real strip decoded: the ChS4 driven through the headless program (build/headless/cabsim) on the
// sample world, in lockstep from a fixed seed, with the trainee guide's steps as the key script,
// under a scenario that limits the line ahead; the strip the run writes goes to `stripview
// --report`, as an instructor's script would hand it over. The drive reaches about 45 km/h: above a
// 40 limit it overspeeds, under a 60 limit it does not. Either way it makes its brake test (the
// service reduction that stops it) and breaks no other rule. And a VL82's strip, written by the
// recorder at 1.5 times the travel speed, judged by its travel speed.
#if defined(CABSIM_SAMPLE_WORLD_TOOL) && defined(CABSIM_HEADLESS_PROGRAM) && defined(STRIPVIEW_PROGRAM)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_script.h"
#include "tests/sweep/sweep_world.h"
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

// The trainee guide's steps 1 to 6 for the ChS4, with a person's holds and waits: up to about 45
// km/h, the controller back to 0. Standing is what the driver does before the reverser is set.
void Chs4Away(TDriverScript& s, void (*Standing)(TDriverScript& s) = nullptr) {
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
  if (Standing) Standing(s);
  Press(s, "W");
  for (int step = 0; step < 10; ++step) Press(s, "Q", Second).Wait(6 * Second);
  Press(s, "E", Second / 2);
}

// Step 7: four steps of the brake valve to service and lap, and the train let stop.
void ServiceStop(TDriverScript& s) {
  Press(s, "Quote", 25);
  s.Wait(6 * Second);
  Press(s, "Semicolon", 8);
  s.Wait(75 * Second);
}

TDriverScript Chs4Drive() {
  TDriverScript s;
  Chs4Away(s);
  ServiceStop(s);
  return s;
}

// A run of the headless program in the fixture's folder, on the sample world the sweeps share.
class ProgramRun : public WholeRun {
 protected:
  // Root made a run folder of the shared sample world for the ChS4 with its strip on, Settings
  // after that.
  bool LinkSampleWorld(const std::string& Settings = "") {
    const std::filesystem::path world = sweep::SampleWorld();
    return !world.empty() && sweep::RunFolder(world, Root, 523, Settings);
  }

  // Script played in lockstep from a fixed seed, the vigilance answered every VigilanceEvery ticks
  // (0: never).
  void Play(const TDriverScript& Script, int VigilanceEvery) {
    WriteText("script.txt", Script.Text(VigilanceEvery));
    const std::string command = "cd '" + Root.string() + "' && TESSAROTH_SEED=20261215 TESSAROTH_SCRIPT=script.txt " +
                                "TESSAROTH_TICKS=" + std::to_string(Script.Ticks() + 10) +
                                " DISPLAY= SDL_VIDEODRIVER=dummy " + CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(Root / "out.txt");
  }

  // The list `stripview --report` prints for the one strip the run wrote.
  void Decode(std::vector<std::string>& Lines) {
    std::vector<std::filesystem::path> strips;
    for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) strips.push_back(e.path());
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(sweep::StripReport(STRIPVIEW_PROGRAM, strips[0], Lines), 0);
  }
};

struct TLimitedRun {
  const char* Name;
  int LimitKmh;
  bool Overspeeds;
};

class DecodedRun : public ProgramRun, public ::testing::WithParamInterface<TLimitedRun> {};

TEST_P(DecodedRun, ReportListsTheOverspeedOnlyWhereTheDriverBrokeTheLimit) {
  ASSERT_TRUE(LinkSampleWorld("scenery=4\r\nSceneryName=limit.scn\r\n"));
  // From the start segment to well beyond where the train stops.
  WriteText("routes/sample/scenaries/limit.scn",
            "*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t10\t0\r\n10\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
            "[restrictions]\r\n20\t" + std::to_string(GetParam().LimitKmh) + "\t80\r\n");
  ASSERT_NO_FATAL_FAILURE(Play(Chs4Drive(), 10 * Second));
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectStripRoseAndFell(Root, 42);  // above the brake test's 40 km/h, and standing at the end

  std::vector<std::string> lines;
  ASSERT_NO_FATAL_FAILURE(Decode(lines));
  ASSERT_FALSE(lines.empty());
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  const int overspeeds = GetParam().Overspeeds ? 1 : 0;
  EXPECT_EQ(lines.back(), "Нарушений: " + std::to_string(overspeeds) + " (превышение скорости — " +
                              std::to_string(overspeeds) +
                              ", срабатывание ЭПК — 0, проезд светофора — 0, экстренное торможение — 0, нет пробы "
                              "тормозов — 0, остановка за красным — 0, столкновение — 0)")
      << all;
  ASSERT_EQ(lines.size(), 1u + overspeeds) << all;
  if (GetParam().Overspeeds) {
    // "10:01:39  0,342 км  Превышение скорости на 6 км/ч: 46 км/ч при ограничении 40 км/ч, ..."
    EXPECT_NE(lines[0].find("Превышение скорости на "), std::string::npos) << all;
    EXPECT_NE(lines[0].find(" при ограничении 40 км/ч, "), std::string::npos) << all;
  }
}

// One fault planted in the guide's drive by the trainee's or the instructor's keys, at about 46 km/h,
// and the row of the strip where the list must place it.
struct TPlantedFault {
  const char* Name;
  void (*Plant)(TDriverScript& s);
  bool Vigilance;             // the driver answers the vigilance device
  std::vector<std::string> Lines;  // the list's texts after the time and the place, then the summary
  // The strip's row that shows the fault (from the first row moving on), -1 for none.
  int (*RowOf)(const std::vector<std::vector<double>>& Rows);
  void (*Standing)(TDriverScript& s) = nullptr;  // planted before the departure instead
};

std::vector<std::vector<double>> Fields(const std::vector<std::string>& Rows) {
  std::vector<std::vector<double>> out;
  for (const std::string& row : Rows) {
    std::vector<double> f;
    for (size_t at = 0; at < row.size();) {
      const size_t end = row.find(';', at);
      if (end == std::string::npos) break;
      f.push_back(std::atof(row.substr(at, end - at).c_str()));
      at = end + 1;
    }
    out.push_back(f);
  }
  return out;
}

// The first row after the train has reached 40 km/h that Holds.
template <class F>
int FirstAfterAway(const std::vector<std::vector<double>>& Rows, F Holds) {
  size_t k = 0;
  while (k < Rows.size() && Rows[k][1] < 40) ++k;
  for (; k < Rows.size(); ++k)
    if (Holds(Rows[k], Rows[k - 1])) return static_cast<int>(k);
  return -1;
}

std::string NoEventsSummary() {
  return "Нарушений: 0 (превышение скорости — 0, срабатывание ЭПК — 0, проезд светофора — 0, экстренное торможение — "
         "0, нет пробы тормозов — 0, остановка за красным — 0, столкновение — 0)";
}

const TPlantedFault PlantedFaults[] = {
    // Five strip marks: the distance column jumps 2.5 km, which is no travel. The brake test of the
    // service stop then still comes within 3 km of 40 km/h.
    {"TabMarks",
     [](TDriverScript& s) {
       for (int k = 0; k < 5; ++k) Press(s, "Tab");
       s.Wait(20 * Second);
       ServiceStop(s);
     },
     true, {NoEventsSummary()}, nullptr},
    // The brake valve held to the emergency position: listed where the pipe begins to fall.
    {"EmergencyApplication",
     [](TDriverScript& s) {
       s.Wait(5 * Second);
       Press(s, "Quote", 2 * Second);
       s.Wait(60 * Second);
     },
     true,
     {"Экстренное торможение на скорости 46 км/ч: давление в тормозной магистрали снизилось с 5,0 до 0,3 "
      "кгс/см² за 14 с"},
     [](const std::vector<std::vector<double>>& Rows) {
       return FirstAfterAway(Rows, [](const auto& r, const auto& before) { return r[5] < before[5] - 0.04; });
     }},
    // The instructor forces a red-yellow and then no code: the lamp turns red at 46 km/h, the safety
    // device vents the pipe, and the train stops past the red lamp.
    {"RedLampForced",
     [](TDriverScript& s) {
       Press(s, "2 9");
       s.Wait(7 * Second);
       Press(s, "2 8");
       s.Wait(60 * Second);
     },
     true,
     {"Срабатывание ЭПК (автостопное торможение) на скорости 46 км/ч, поезд остановлен через 373 м",
      "Остановка за светофором с запрещающим показанием: красный огонь локомотивного светофора загорелся за "
      "366 м до остановки, на скорости 46 км/ч"},
     [](const std::vector<std::vector<double>>& Rows) {
       // The drop of the hold that the pipe's vent follows (the drop at the code change to red-yellow
       // before it was acknowledged).
       int row = FirstAfterAway(Rows, [](const auto& r, const auto&) { return r[5] < 4.5; });
       while (row > 1 && !(Rows[static_cast<size_t>(row)][2] == 0 && Rows[static_cast<size_t>(row) - 1][2] == 1)) --row;
       return row;
     }},
    // The instructor forces a red-yellow code and the driver stops the train: short of the signal
    // at danger, which is what the rules ask; noted at the stop, not counted.
    {"StopShortOfRed",
     [](TDriverScript& s) {
       Press(s, "2 9");
       s.Wait(8 * Second);
       ServiceStop(s);
     },
     true,
     {"Остановка перед светофором с запрещающим показанием (красно-жёлтый огонь локомотивного светофора)",
      NoEventsSummary()},
     [](const std::vector<std::vector<double>>& Rows) {
       return FirstAfterAway(Rows, [](const auto& r, const auto& before) { return r[1] == 0 && before[1] > 0; });
     }},
    // The instructor puts a wagon on the line 750 m ahead and the driver runs into it: a collision
    // (the pipe vented with it is no emergency application of the driver's), listed at the impact:
    // the row where the pipe vents in one step (by more than 2.5 bar), or the row before it where
    // that one is of the same second and faster, with the speed there.
    {"WagonStruck",
     [](TDriverScript& s) {
       Press(s, "Ctrl 9");
       s.Wait(120 * Second);
     },
     true, {"Столкновение: скорость упала с 55 км/ч до 0 за 3 с (быстрее любого торможения)"},
     [](const std::vector<std::vector<double>>& Rows) {
       const int vent = FirstAfterAway(Rows, [](const auto& r, const auto& before) { return r[5] < before[5] - 2.5; });
       if (vent < 1) return -1;
       const auto& at = Rows[static_cast<size_t>(vent)];
       const auto& before = Rows[static_cast<size_t>(vent) - 1];
       return before[1] > at[1] && before[4] == at[4] ? vent - 1 : vent;
     }},
    // A brake test standing before the departure: service, lap, release and back to the train
    // position; noted at the first row of the reduction, not counted.
    {"StandingBrakeTest", [](TDriverScript& s) { s.Wait(5 * Second); }, true,
     {"Проба тормозов на стоянке: разрядка тормозной магистрали с 5,0 до 3,9 кгс/см² до отправления",
      NoEventsSummary()},
     [](const std::vector<std::vector<double>>& Rows) {
       // The first row falling by more than the recorder's step from a level held 5 s or more.
       for (size_t k = 1; k < Rows.size(); ++k)
         if (Rows[k][1] == 0 && Rows[k][4] - Rows[k - 1][4] >= 5 && Rows[k][5] < Rows[k - 1][5] - 0.06)
           return static_cast<int>(k);
       return -1;
     },
     [](TDriverScript& s) {
       s.Wait(20 * Second);
       Press(s, "Quote", 25);
       s.Wait(4 * Second);
       Press(s, "Semicolon", 8);
       s.Wait(10 * Second);
       Press(s, "Semicolon", 16);
       s.Wait(Second);
       Press(s, "Quote", 6);
       s.Wait(60 * Second);
     }},
    // A yellow code the driver does not acknowledge: the safety device brakes.
    {"VigilanceUnanswered",
     [](TDriverScript& s) {
       Press(s, "2 0");
       s.Wait(120 * Second);
     },
     false, {"Срабатывание ЭПК (автостопное торможение) на скорости 46 км/ч, поезд остановлен через 360 м"},
     [](const std::vector<std::vector<double>>& Rows) {
       return FirstAfterAway(Rows, [](const auto& r, const auto& before) { return r[2] == 0 && before[2] == 1; });
     }},
};

class PlantedRun : public ProgramRun, public ::testing::WithParamInterface<TPlantedFault> {};

// Each planted fault is listed once, at the time and the line kilometre of the strip row that shows
// it ("Начало 100950" of the header plus the row's distance), and nothing else is listed.
TEST_P(PlantedRun, ListsTheFaultWhereTheStripShowsIt) {
  const TPlantedFault& fault = GetParam();
  ASSERT_TRUE(LinkSampleWorld());
  TDriverScript script;
  Chs4Away(script, fault.Standing);
  fault.Plant(script);
  ASSERT_NO_FATAL_FAILURE(Play(script, fault.Vigilance ? 10 * Second : 0));
  std::vector<std::string> lines;
  ASSERT_NO_FATAL_FAILURE(Decode(lines));
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  const std::vector<std::vector<double>> rows = Fields(StripRows(Root));
  if (!fault.RowOf) {
    EXPECT_EQ(lines, fault.Lines) << all;
    // The five marks are in the distance column.
    int jumps = 0;
    for (size_t k = 1; k < rows.size(); ++k) jumps += rows[k][0] - rows[k - 1][0] > 450 ? 1 : 0;
    EXPECT_EQ(jumps, 5);
    return;
  }
  const bool summaryGiven = fault.Lines.back().starts_with("Нарушений: ");
  ASSERT_EQ(lines.size(), fault.Lines.size() + (summaryGiven ? 0 : 1)) << all;
  const int row = fault.RowOf(rows);
  ASSERT_GE(row, 1);
  char place[64];
  const int time = static_cast<int>(rows[static_cast<size_t>(row)][4]);
  const int metres = static_cast<int>(std::lround(100950 + rows[static_cast<size_t>(row)][0]));
  std::snprintf(place, sizeof place, "%02d:%02d:%02d  %d,%03d км  ", time / 3600, time / 60 % 60, time % 60,
                metres / 1000, metres % 1000);
  EXPECT_EQ(lines[0], place + fault.Lines[0]) << all;
  for (size_t k = 1; k < fault.Lines.size(); ++k)
    EXPECT_NE(lines[k].find(fault.Lines[k]), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedRun, ::testing::ValuesIn(PlantedFaults),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The driver runs on for five minutes past 40 km/h and never reduces the pipe: no brake test,
// listed where the first 3 km after the first row above 40 km/h ran out (the header's start plus
// that row's distance plus 3 km).
class NoBrakeTestRun : public ProgramRun {};

TEST_F(NoBrakeTestRun, IsListedWhereTheDistanceRanOut) {
  ASSERT_TRUE(LinkSampleWorld());
  TDriverScript script;
  Chs4Away(script);
  script.Wait(300 * Second);
  ASSERT_NO_FATAL_FAILURE(Play(script, 10 * Second));
  std::vector<std::string> lines;
  ASSERT_NO_FATAL_FAILURE(Decode(lines));
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  ASSERT_EQ(lines.size(), 2u) << all;
  const std::vector<std::vector<double>> rows = Fields(StripRows(Root));
  size_t first = 0;
  while (first < rows.size() && rows[first][1] <= 40) ++first;
  ASSERT_LT(first, rows.size());
  const int metres = static_cast<int>(std::lround(100950 + rows[first][0] + 3000));
  char place[32];
  std::snprintf(place, sizeof place, "  %d,%03d км  ", metres / 1000, metres % 1000);
  EXPECT_EQ(lines[0].substr(8), place + std::string("Не выполнена проба тормозов в пути: за 3 км после разгона до 40 "
                                                    "км/ч нет служебной разрядки тормозной магистрали на 0,5 кгс/см²"))
      << all;
}

// The VL82's recorder writes 1.5 times the travel speed: a train set going at 60 km/h is on its strip
// at 90, and its distance over its time shows the 60. The decoding judges the 60: above a 50 limit,
// within a 70 one.
class Vl82Decoded : public ProgramRun, public ::testing::WithParamInterface<int> {};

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

  std::vector<std::string> lines;
  ASSERT_NO_FATAL_FAILURE(Decode(lines));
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
