// Whole runs: init, process ticks with frames, and the exit, checked where a user would see them:
// the train's motion and clock, the console's commands, the strip file and errors.log.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/run_values.h"
#include "run_fixture.h"

namespace run_test {
namespace {

// Train of the fixture: a ChS4 (123 t) and 10 cars (55 t in the inertia, 60 t on the slope and in
// the resistance), 3 of them air-conditioned.
const char* TenCars = "WagonsAmount=10\r\nWagonsWithCondition=3\r\nStartMeter=10\r\nHour=10\r\nMinute=0\r\n";
constexpr double Mass = 123 + 10 * 55;  // t

TEST_F(WholeRun, TrainRollsDownAFallingGradient) {
  WriteWorld({30, 20.0, {}});
  Start(TenCars);
  const double x0 = Gear.Sections[1].X;

  // By hand, for a grade of 20 per mille (sin = 2 / sqrt(100^2 + 2^2)) at a standstill:
  //   slope force      (123 + 10 x 60) x 9.8 x 0.019996  = 141.6797 kN
  //   resistance       (8 / 15 + 0.7) x (1 + 10 x 0.588) =   8.4853 kN
  //   acceleration     133.1944 / 673                     =   0.19791 m/s²
  // The resistance grows with speed by less than 0.05 % over the first second.
  const double a = 133.1944 / Mass;
  Ticks(40);
  EXPECT_NEAR(Train.Velocity, a, a * 1e-3);
  EXPECT_NEAR(Train.Distance, a * 40 * 41 / 3200, 1e-4);  // the sum of k x a / 1600, k = 1..40
  EXPECT_NEAR(Train.SpeedKmh, 3.6 * Train.Velocity, 1e-9);
  // The head runs what the previous ticks integrated, on the ground plane.
  EXPECT_NEAR(Gear.Sections[1].X - x0, Train.Distance - Train.StepDistance, 1e-4);
  EXPECT_NEAR(::Run.TimeOfDay, 36001.0, 1e-6);
  EXPECT_EQ(RunValues.ClockHour, 10);
  EXPECT_EQ(RunValues.ClockMinute, 0);

  Ticks(360);
  EXPECT_NEAR(::Run.TimeOfDay, 36010.0, 1e-6);
  EXPECT_GT(Train.Velocity, 9 * a);
  EXPECT_LT(Train.Velocity, 10 * a);
  // The cars hang behind the head: 30 m, then 25 m each.
  EXPECT_NEAR(Gear.Sections[1].DrawX - Traffic.Wagons[1].X, 30.0, 0.05);
  EXPECT_NEAR(Traffic.Wagons[1].X - Traffic.Wagons[10].X, 9 * 25.0, 0.05);
}

TEST_F(WholeRun, GentleGradientHoldsTheTrainExactly) {
  // 1 per mille: 7.085 kN of slope force against 8.485 kN of resistance.
  WriteWorld({30, 1.0, {}});
  Start(TenCars);
  const double x0 = Gear.Sections[1].X;
  Ticks(200);
  EXPECT_EQ(Train.Velocity, 0.0);
  EXPECT_EQ(Train.Distance, 0.0);
  EXPECT_EQ(Gear.Sections[1].X, x0);
}

TEST_F(WholeRun, CreepingTrainStopsAtTheNextTickOnTheLevel) {
  WriteWorld({30, 0.0, {}});
  Start(TenCars);
  Train.Velocity = 0.01;
  Ticks(1);
  EXPECT_EQ(Train.Velocity, 0.0);
  EXPECT_EQ(Train.Acceleration, 0.0);
}

TEST_F(WholeRun, RunningResistanceAt100KmhByDayAndNight) {
  // At 100 km/h: the locomotive (0.0023 x 100² + 0.16 x 100 + 8) / 15 + 0.7 = 3.833333 kN; per car
  // the same plus the generators G x 136 / 1500 x (0.5 + 0.5 x Night), G = (8 x 2 + 3 x 11) / 11.
  const double g = (8 * 2 + 3 * 11) / 11.0;
  const struct {
    int Hour;
    double Night;
  } cases[] = {{10, 0.0}, {23, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Hour);
    TearDown();
    SetUp();
    WriteWorld({30, 0.0, {}});
    Start(std::string("WagonsAmount=10\r\nWagonsWithCondition=3\r\nStartMeter=10\r\nHour=") +
          std::to_string(c.Hour) + "\r\n");
    Sim.ConsoleSpeed = 100;
    Ticks(1);
    EXPECT_NEAR(Train.Velocity, 100 / 3.6, 1e-9);  // set at once
    Ticks(1);
    const double car = 3.833333333 + g * 136 / 1500 * (0.5 + 0.5 * c.Night);
    const double resistance = 3.833333333 + 10 * car * 0.588;
    EXPECT_NEAR(Train.Acceleration, -resistance / Mass, 1e-6);
    EXPECT_NEAR(Train.Velocity, 100 / 3.6 - resistance / Mass / 40, 1e-6);
  }
}

TEST_F(WholeRun, ConsoleSpeedAndGoto) {
  WriteWorld({30, 0.0, {}});
  Start(TenCars);
  const struct {
    int32_t Goto;
    int32_t Segment;  // expected head segment afterwards
  } jumps[] = {{20, 20}, {31, 20}, {-5, 20}, {3, 3}, {30, 30}};
  for (const auto& j : jumps) {
    SCOPED_TRACE(j.Goto);
    Sim.ConsoleGoto = j.Goto;
    Ticks(1);
    EXPECT_EQ(Sim.ConsoleGoto, 0);  // consumed once, valid or not
    EXPECT_EQ(Train.TrackPos, j.Segment);
    EXPECT_NEAR(Gear.Sections[1].X, (j.Segment - 1) * 100.0 + 1.0, 1e-3);  // 1 m into the segment
  }
  const struct {
    int32_t Kmh;
    double Ms;
  } speeds[] = {{100, 27.7778}, {-2000, -555.5556}};
  for (const auto& s : speeds) {
    Train.Velocity = 0;
    Sim.ConsoleSpeed = s.Kmh;
    Ticks(1);
    EXPECT_NEAR(Train.Velocity, s.Ms, 1e-4) << s.Kmh;
    EXPECT_EQ(Sim.ConsoleSpeed, 0);
  }
}

TEST_F(WholeRun, ClockWrapsPastMidnightToOneSecond) {
  WriteWorld({30, 0.0, {}});
  Start(TenCars);
  ::Run.TimeOfDay = 86399.95;
  Ticks(4);  // the 0.1-s step takes it past 86400
  EXPECT_EQ(RunValues.ClockHour, 24);
  EXPECT_EQ(::Run.TimeOfDay, 1.0);
  Sim.ConsoleHour = 7;
  Ticks(4);
  EXPECT_EQ(::Run.TimeOfDay, 7 * 3600.0);
  EXPECT_EQ(RunValues.ClockHour, 7);
}

TEST_F(WholeRun, StagesRunOnTheTickCounters) {
  static int perTick = 0, perSecond = 0;
  perTick = perSecond = 0;
  LocoModels[slChs4].Hooks.StepPerTick = [] { ++perTick; };
  LocoModels[slChs4].Hooks.StepPerSecond = [] { ++perSecond; };
  WriteWorld({30, 0.0, {}});
  Start(TenCars);
  EXPECT_EQ(perTick, 1);  // every stage runs once as the thread starts
  EXPECT_EQ(perSecond, 1);
  Ticks(400);
  EXPECT_EQ(perTick, 401);   // every tick
  EXPECT_EQ(perSecond, 10);  // every 41st tick
}

TEST_F(WholeRun, StripFileHeaderRowsAndTrailer) {
  WriteWorld({30, 0.0, {{20, "750"}}});
  Start(std::string(TenCars) + "IsWriteStrip=1\r\n");
  AddTrouble(16, 2, 0);
  AddTrouble(17, 0, 100);  // not acting yet: not listed
  // The train stands; the jump puts it on the curve, which marks the strip (1) until the signal
  // block clears the mark at tick 201 and the next 0.1-s step sets it again.
  Sim.ConsoleGoto = 20;
  Ticks(210);
  FreeProc();

  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();  // <date>_<time>.dat
  const std::string date = name.substr(0, name.find('_'));
  const std::string bytes = ReadBytes(files[0]);
  const std::string firstLine = bytes.substr(0, bytes.find("\r\n"));
  EXPECT_EQ(firstLine.rfind(Utf8ToCp1251("Дата " + date + " "), 0), 0u) << firstLine;
  EXPECT_EQ(bytes.substr(firstLine.size()),
            Utf8ToCp1251("\r\n"
                         "Курсант Петров\r\n"
                         "Локомотив ЧС4\r\n"
                         "10 Вагонов,Вес 600,40 осей\r\n"
                         "t,нечётное\r\n"
                         "Начало 100900 Сц.:НЕТ\r\n"
                         "0.000;0;0;0;36000;0.000;1;0;\r\n"
                         "0.000;0;0;0;36005;0.000;0;0;\r\n"
                         "0.000;0;0;0;36005;0.000;1;0;\r\n"
                         "Расход эл.эн. 0 кВт/ч\r\n"
                         "Неисправности:земля 16; Перемычки:"));
}

TEST_F(WholeRun, ErrorsLogNamesAMissingCarModelOnce) {
  WriteWorld({30, 0.0, {}}, /*WithCupWagon=*/false);
  Start(TenCars);
  Ticks(1);
  FreeProc();
  EXPECT_EQ(ReadBytes(Root / "errors.log"), Utf8ToCp1251("не найдена модель cup_wagon\r\n"));
}

TEST_F(WholeRun, CompleteWorldLeavesAnEmptyErrorsLog) {
  WriteWorld({30, 0.0, {}});
  std::ofstream(Root / "errors.log") << "the last run's errors";
  Start(TenCars);
  Ticks(1);
  FreeProc();
  EXPECT_TRUE(std::filesystem::exists(Root / "errors.log"));
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

TEST_F(WholeRun, StartSegmentOutsideTheTrackStartsAtTheFirst) {
  WriteWorld({30, 0.0, {}});
  Start("WagonsAmount=2\r\nStartMeter=99\r\n");
  EXPECT_EQ(Sim.StartSegment, 1);
  EXPECT_EQ(Train.TrackPos, 1);  // 10 m back from the track's start is the start itself
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{"начальный отрезок 99 вне пути"});
}

#ifdef CABSIM_SAMPLE_WORLD_TOOL
TEST_F(WholeRun, SampleWorldLoadsWithoutLoadErrors) {
  // The no-op engine loads TGA pictures too (the console texture, door 1), as handle 1.
  LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = 1;
    return 1;
  };
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  LocoModels[slChs4].Hooks = SavedModels[slChs4].Hooks;  // the real ChS4 load on its sample data
  InitProc();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_GT(World.Track1.Count(), 350);
  EXPECT_EQ(World.Track1.Count(), World.Track2.Count());
  EXPECT_EQ(Train.TrackPos, 19);  // 10 m back from the start of segment 20
  FreeProc();
}
#endif

}  // namespace
}  // namespace run_test
