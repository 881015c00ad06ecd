/*
 * Writes scenario text into a temporary data folder, runs LoadScenario on it and checks both the
 * global state it fills and the exact load errors it reports. The fixture first resets that shared
 * state and loads two straight 40-segment routes, because positions, limits and segment ranges are
 * checked against a loaded track. Most tests put two header lines in front of one bracketed
 * section, so the line numbers in the expected errors count those headers. Refused rows are
 * expected to be reported and skipped while the good rows around them still load. A last test
 * feeds seeded random bytes to the scenario and signal loaders and checks the limits and
 * repeatability of what they keep.
 */
#include "world/scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "tests/world/temp_data_root.h"
#include "world/instructor_events.h"
#include "world/signals.h"
#include "world/track.h"
#include "world/world_files.h"
#include "world/traffic.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// 40 straight segments of 100 m along +X; segment i has the line coordinate 100000 + 100 (i - 1).
std::string Track(double Y) {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    char line[200];
    // The links to the neighbours are the previous and next segment numbers, with -1 before
    // segment 1 and -2 after segment 40 marking the ends. Segment 5, for example, runs from X 400
    // to 500, has neighbours 4 and 6 and the coordinate 100400.
    std::snprintf(line, sizeof line, "%d,%g,0,%d,%g,0,%d,%d,0,3,%d,\r\n", (i - 1) * 100, Y, i * 100, Y,
                  i == 1 ? -1 : i - 1, i == 40 ? -2 : i + 1, 100000 + (i - 1) * 100);
    text += line;
  }
  return text;
}

const char* const File = "routes\\r\\scenaries\\s.scn";
// A star keeps the value already in the settings, so this first header changes nothing and leaves
// a test free to look at its own section.
const std::string Stars = "*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\r\n";
// Departure at 8:00, with zero for the random event levels and for the no-reset flag.
const std::string Header2 = "8\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n";

// Gives each test freshly reset globals, a 523 locomotive with 10 cars at 10:00 on route 1, and a
// data folder of its own. The tests depend on these numbers: the car limit, the clock and the
// train's place all come back in the expected values.
class ScenarioFile : public ::testing::Test {
 protected:
  // The resets come first because the loaders write to globals shared by the whole test program.
  // Settings and train position are then filled in, and the tracks are loaded last, once their
  // files exist.
  void SetUp() override {
    ResetWorldState();
    ResetTrainState();
    ResetScenarioState();
    ResetTrafficState();
    ResetRunState();
    ResetFaultTables();
    ClearLoadErrors();
    RegisterInstructorEvents();
    Cfg = TConfig{};
    ResetRunValues();
    Cfg.Route = 1;
    Cfg.RoutePath = "r";
    Cfg.SceneryName = "s.scn";
    Cfg.LocomotiveType = 523;
    RunValues.WagonsAmount = 10;
    RunValues.ClockHour = 10;
    Train.TravelDirection = 1;
    Train.TrackPos = 5;
    // The head stands at X 410, inside segment 5 (400 to 500), which agrees with TrackPos above.
    // Distances in the [static] section are measured from here.
    Gear.Sections.Append({})->X = 410;
    Root.WriteText("routes/r/route1.trk", Track(0));
    // Route 2 runs parallel at Y 4, so a test can tell whether a change reached the wrong route.
    Root.WriteText("routes/r/route2.trk", Track(4));
    LoadTracks("routes\\r");
    // The engine stand-ins give a handle for a file that is there, as the engine does.
    LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t { return OpenableFile(File) ? 5 : 0; };
    // Pictures get 6 where models get 5, so swapping the two fields of a [ref] row would show up;
    // 0 stands for a file that cannot be opened.
    LoadTextureFromFile = [](const char* File, int32_t, int32_t) -> uint32_t { return OpenableFile(File) ? 6 : 0; };
    // A fixed seed makes the draws for limits and boards the same from run to run.
    SetRandSeed(0);
  }
  // Undoes what SetUp and the tests leave in globals. The gear tables matter here: SetUp appends a
  // section without clearing them, so without this reset the sections would pile up from test to
  // test.
  void TearDown() override {
    LoadModel = nullptr;
    LoadTextureFromFile = nullptr;
    ResetGearTables();
    SetRandomLog(false);
  }
  // Overwrites the scenario file and loads it, but resets neither state nor errors. A test that
  // loads twice has to call ClearLoadErrors in between if it compares the error list.
  void Load(const std::string& Text) {
    Root.WriteText("routes/r/scenaries/s.scn", Text);
    LoadScenario();
  }
  void LoadBody(const std::string& Body) { Load(Stars + Header2 + Body); }
  TempDataRoot Root;
};

TEST_F(ScenarioFile, StarsKeepEverySettingAndTheClock) {
  Cfg.Adhesion = 0.3;
  RunValues.ClockMinute = 15;
  // The comment and the blank lines are there to be skipped: neither may be taken for one of the
  // two headers.
  Load("; comment\r\n\r\n" + Stars + "\r\n" + Header2);
  EXPECT_EQ(Cfg.Adhesion, 0.3);
  EXPECT_EQ(RunValues.WagonsAmount, 10);
  // The clock comes from the settings (10:15 is 36900 s) while the departure comes from the second
  // header (8:00 is 28800 s); the two are separate values.
  EXPECT_EQ(::Run.TimeOfDay, 10 * 3600 + 15 * 60);
  EXPECT_EQ(Scenario.DepartureTime, 8 * 3600);
  EXPECT_EQ(InstructorEventState(58), 1);  // the exit held until departure
  EXPECT_THAT(LoadErrorList(), ElementsAre());
}

TEST_F(ScenarioFile, HeaderOverridesLevelsAndTheNoResetFlag) {
  // Fields 13 and 14 of the first header are the clock, 8:30. In the second, fields 1 and 2 are
  // the departure, 3 to 12 the ten random event levels and 13 the no-reset flag, here written in
  // hexadecimal as $1.
  Load("523\t8\t2\t40\t0.25\t1\t1200\t3\t7\t5.2\t0.07\t1\t8\t30\r\n"
       "9\t45\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10001\t$1\r\n");
  EXPECT_EQ(RunValues.WagonsAmount, 8);
  EXPECT_EQ(RunValues.WagonsWithCondition, 2);
  EXPECT_EQ(Cfg.BrakePressureOn100, 40);
  EXPECT_DOUBLE_EQ(Cfg.Adhesion, 0.25);
  EXPECT_EQ(Cfg.CompoundPercent, 1.0);
  EXPECT_EQ(Cfg.SpeedometerWearFactor, 3);
  EXPECT_FLOAT_EQ(Cfg.ChargingPressure, 5.2f);
  EXPECT_EQ(Cfg.NoAir, 1);
  EXPECT_EQ(::Run.TimeOfDay, 30600);  // 8:30
  EXPECT_EQ(Scenario.DepartureTime, 9 * 3600 + 45 * 60);
  EXPECT_EQ(Scenario.RandomEventLevels[1], 1);
  EXPECT_EQ(Scenario.RandomEventLevels[10], 10001);
  EXPECT_EQ(World.NoTroubleReset, 1);
  EXPECT_THAT(LoadErrorList(), ElementsAre());
}

TEST_F(ScenarioFile, NoResetFlagReadsALeadingWholeNumber) {
  const std::map<std::string, uint8_t> cases = {{"", 0}, {"0", 0}, {"0x0", 0}, {"abc", 0}, {"2x", 1}, {"-1", 1}};
  for (const auto& [field, flag] : cases) {
    // Neither 0 nor 1, so a loader that left the flag alone would fail in every case. Expected
    // results are 0 or 1: "2x" reads as 2 and "-1" as -1, and both give 1, while text without a
    // leading number gives 0.
    World.NoTroubleReset = 7;
    Load(Stars + "8\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t" + field + "\r\n");
    EXPECT_EQ(World.NoTroubleReset, flag) << field;
  }
}

// A bad header applies none of its fields; a bad second header does not hold the exit signal.
TEST_F(ScenarioFile, BadHeadersAreLineErrorsAndApplyNothing) {
  Cfg.Adhesion = 0.3;
  // The 0.5 in field 5 is good and stands before the bad hour 24 in field 13, so the unchanged
  // adhesion shows that the fields are applied after the whole line has passed. The briefing must
  // still load after two bad headers.
  Load("523\t*\t*\t*\t0.5\t*\t*\t*\t*\t*\t*\t*\t24\t0\r\n8\tx\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n[briefing]\r\nТекст\r\n");
  EXPECT_EQ(Cfg.Adhesion, 0.3);
  EXPECT_EQ(InstructorEventState(58), 0);
  EXPECT_THAT(Scenario.BriefingLines, ElementsAre("Текст"));
  EXPECT_THAT(LoadErrorList(), ElementsAre(std::string(File) + ", строка 1: поле 13: неверное время",
                                           std::string(File) + ", строка 2: поле 2: неверное число"));
  ClearLoadErrors();
  // Too few fields is a line error, whereas a missing second header has no line to name and is
  // reported for the file.
  Load("*\t*\r\n");
  EXPECT_THAT(LoadErrorList(), ElementsAre(std::string(File) + ", строка 1: поле 3: нет поля",
                                           std::string(File) + ": нет строки заголовка 2"));
}

// A real field the run keeps in single precision, written beyond it, is refused: the settings'
// values stay (a charging pressure of infinity would charge the brake pipe to the main reservoir).
TEST_F(ScenarioFile, RealsBeyondWhatTheRunHoldsAreRefused) {
  struct Case {
    std::string Header1;
    std::string Error;  // after "<file>, строка 1: "
  };
  // Two kinds of refusal: 1e39 and -4e38 are valid doubles but lie outside a float (about 3.4e38),
  // so they are out of range; "inf" and 1e400, which is too large even for a double, count as bad
  // numbers. The last two rows also carry a good value in another field, which must not be applied
  // either.
  const std::vector<Case> cases = {
      {"*\t*\t*\t*\t*\t*\t*\t*\t*\t1e39\t*\t*\t*\t*", "поле 10: число вне пределов"},
      {"*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t-4e38\t*\t*\t*", "поле 11: число вне пределов"},
      {"*\t*\t*\t*\t0.3\t*\t*\t*\t*\tinf\t*\t*\t*\t*", "поле 10: неверное число"},
      {"*\t*\t*\t*\t1e400\t*\t*\t*\t*\t5.2\t*\t*\t*\t*", "поле 5: неверное число"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Header1);
    ClearLoadErrors();
    // Set again for each case, to values that differ from the good ones in the rows (0.3 and 5.2),
    // so a partly applied header cannot go unnoticed.
    Cfg.ChargingPressure = 5.0f;
    Cfg.TMdensity = 0.05f;
    Cfg.Adhesion = 0.25;
    Load(c.Header1 + "\r\n" + Header2);
    EXPECT_EQ(Cfg.ChargingPressure, 5.0f);
    EXPECT_EQ(Cfg.TMdensity, 0.05f);
    EXPECT_EQ(Cfg.Adhesion, 0.25);
    EXPECT_THAT(LoadErrorList(), ElementsAre(std::string(File) + ", строка 1: " + c.Error));
  }
  // The largest float is still one.
  Load("*\t*\t*\t*\t*\t*\t*\t*\t*\t3.4e38\t*\t*\t*\t*\r\n" + Header2);
  EXPECT_EQ(Cfg.ChargingPressure, 3.4e38f);
}

// An oncoming train's speed beyond a float is refused with its line, as any field that does not read.
TEST_F(ScenarioFile, AnOncomingSpeedBeyondAFloatIsRefused) {
  // The first row has the bad number in the train's speed, field 4, the second in the value paired
  // with its first vehicle, field 7. Either one drops the whole train.
  LoadBody("[oncoming traffic]\r\n1\t10\t3\t1e39\t500\tchs4kvr\r\n2\t10\t3\t72\t500\tchs4kvr\t1e39\r\n");
  EXPECT_EQ(Scenario.OncomingTraffic.Count(), 0);
  EXPECT_THAT(LoadErrorList(), ElementsAre(std::string(File) + ", строка 4: поле 4: число вне пределов",
                                           std::string(File) + ", строка 5: поле 7: число вне пределов"));
}

TEST_F(ScenarioFile, AnotherLocomotiveIsIgnoredAndMoreCarsAreCut) {
  // The settings hold type 523 and 10 cars; the header asks for 880 and 20. Both settings stay as
  // they were, and the load goes on with two reports.
  Load("880\t20\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\r\n" + Header2);
  EXPECT_EQ(Cfg.LocomotiveType, 523);
  EXPECT_EQ(RunValues.WagonsAmount, 10);
  EXPECT_EQ(LoadErrorList().size(), 2u);
}

TEST_F(ScenarioFile, MissingFileAndUnsafeNames) {
  // SetUp writes no scenario file, so this first load finds nothing.
  LoadScenario();
  EXPECT_THAT(LoadErrorList(), ElementsAre(std::string("не найден файл ") + File));
  ClearLoadErrors();
  // A name that climbs out of the scenario folder is refused as a name, with its own message
  // instead of the one for a file not found.
  Cfg.SceneryName = "..\\..\\Settings.ini";
  LoadScenario();
  EXPECT_THAT(LoadErrorList(), ElementsAre("недопустимое имя сценария ..\\..\\Settings.ini"));
}

TEST_F(ScenarioFile, TimetableRecordsTimesAndRefusals) {
  LoadBody("[timetable]\r\n5\tСтанция Первомайская-Сортировочная\t8.05\t8.07.30\r\n"
           "9\tПост\t0.00\t0.00\r\n10\tX\t25.00\t1.00\r\n99\tY\t1.00\t1.00\r\n11\tZ\t8.5.\t8.06\r\n");
  ASSERT_EQ(Scenario.Timetable.Count(), 2);
  // Timetable entries count from 1, like the other record lists here; the index checked below
  // starts at 1 for the same reason.
  const TTimetableEntry& e = Scenario.Timetable[1];
  EXPECT_EQ(e.Segment, 5);
  EXPECT_EQ(e.StationName, "Станция Первомайская-Сорт");  // 25 characters
  // Times are kept as fractions of a day: 8.05 is 29100 s, divided by 86400 about 0.3368. The
  // optional third part of 8.07.30 is seconds.
  EXPECT_DOUBLE_EQ(e.Arrival, (8 * 3600 + 5 * 60) / 86400.0);
  EXPECT_DOUBLE_EQ(e.Departure, (8 * 3600 + 7 * 60 + 30) / 86400.0);
  EXPECT_EQ(Scenario.Timetable[2].Arrival, 0.0);
  EXPECT_EQ(Scenario.TimetableIndex, 1);
  EXPECT_THAT(LoadErrorList(), ElementsAre(std::string(File) + ", строка 6: поле 3: неверное время",
                                           std::string(File) + ", строка 7: поле 1: вне допустимого",
                                           std::string(File) + ", строка 8: поле 3: неверное время"));
}

// From 20 to 17 at 60 km/h on route 1: segment 20 lies at 101900 m, k = 101 + 1, p = 0.9 x 10 = 9;
// segment 17 at 101600 m gives 102 and 6. The yellow board stands at 20 - 15.
TEST_F(ScenarioFile, RestrictionLimitsBoardsAndText) {
  // The log has to be on before the load, since the expected limits and board count are worked out
  // from the numbers drawn during it. TearDown switches it off again.
  SetRandomLog(true);
  LoadBody("[restrictions]\r\n20\t60\t17\r\n: Путевые работы\r\n");
  const std::vector<TRandomLogEntry> draws = TakeRandomLog();
  // One draw per segment 5..8, then the yellow board's, then the start and end boards'.
  ASSERT_EQ(draws.size(), 6u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(draws[static_cast<size_t>(i)].N, 5);
    // The row is written from 20 down to 17, yet draw i belongs to segment 17 + i. Each segment
    // gets 60 plus its own draw, so a draw of 3 gives a limit of 63.
    EXPECT_EQ(World.Track1[17 + i].SpeedLimit, 60 + draws[static_cast<size_t>(i)].Result);
  }
  EXPECT_EQ(draws[4].N, 5);
  EXPECT_EQ(draws[5].N, 10);
  // The segments on either side, 16 and 21, and the parallel route 2 must stay without a limit.
  EXPECT_EQ(World.Track1[16].SpeedLimit, 0);
  EXPECT_EQ(World.Track1[21].SpeedLimit, 0);
  EXPECT_EQ(World.Track2[18].SpeedLimit, 0);
  EXPECT_THAT(Scenario.RestrictionTexts, ElementsAre(": 102ПК9 - 102ПК6         :  ДО ОТМ  :    60", ": Путевые работы"));
  // A draw of 0 means no board. The draw out of 5 decides the yellow board alone; the draw out of
  // 10 decides the start and end boards together, hence one object or two.
  const size_t boards = (draws[4].Result > 0 ? 1 : 0) + (draws[5].Result > 0 ? 2 : 0);
  EXPECT_EQ(World.WorldObjects.size(), boards);
}

// Over many lines four in five get a yellow board and nine in ten the start and end boards.
TEST_F(ScenarioFile, BoardCountsOverManyLines) {
  std::string body = "[restrictions]\r\n";
  for (int i = 0; i < 1000; ++i) body += "20\t250\t20\r\n";
  SetRandSeed(12345);
  LoadBody(body);
  int yellow = 0, start = 0;
  for (const TWorldObject& o : World.WorldObjects) {
    yellow += o.Name == "yellow_board";
    start += o.Name == "nachalo_board";
  }
  // With 1000 rows the expected counts are 800 and 900, and the standard deviations about 12.6 and
  // 9.5. The tolerances are well over four of these, so a change of seed should still pass while a
  // wrong probability would not.
  EXPECT_NEAR(yellow, 800, 60);
  EXPECT_NEAR(start, 900, 45);
  EXPECT_EQ(Scenario.RestrictionTexts.size(), 20u);  // the 21st text on is dropped, limits apply
  // The limit is set afresh by each row, 250 plus 0 to 4. If the draws added up over the 1000
  // rows, the value would leave this range.
  EXPECT_LE(World.Track1[20].SpeedLimit, 254);
  EXPECT_GE(World.Track1[20].SpeedLimit, 250);
}

TEST_F(ScenarioFile, RestrictionRefusals) {
  // Segment 0, limits 256 and -1, and end segment 41 are each just past the edge of what is
  // accepted. The last row is good and shows that 255 itself is allowed.
  LoadBody("[restrictions]\r\n0\t60\t5\r\n5\t256\t6\r\n5\t-1\t6\r\n5\t60\t41\r\n5\t255\t5\r\n");
  EXPECT_EQ(World.Track1[5].SpeedLimit, 255);  // 255 + r capped
  EXPECT_EQ(LoadErrorList().size(), 4u);
  EXPECT_THAT(LoadErrorList()[0], HasSubstr("строка 4: поле 1"));
}

TEST_F(ScenarioFile, BriefingTextsAreCutAndLimited) {
  // One long line and 130 short ones make 131 rows. 127 are kept, and the four left over match the
  // four reports.
  std::string body = "[briefing]\r\n" + std::string(120, 'a') + "\r\n";
  for (int i = 0; i < 130; ++i) body += "Строка\r\n";
  LoadBody(body);
  ASSERT_EQ(Scenario.BriefingLines.size(), 127u);
  EXPECT_EQ(Scenario.BriefingLines[0], std::string(100, 'a'));
  EXPECT_EQ(LoadErrorList().size(), 4u);
}

TEST_F(ScenarioFile, LocomotiveTroublesAndRefusals) {
  // Refused are kind 4, a delay of 40000 and a kind that is not a number. The kind in the second
  // row, 2, is the one checked as tkEarth.
  LoadBody("[loc_troubles]\r\n3800\t0\t600\r\n550\t2\t0\r\n1\t4\t0\r\n1\t0\t40000\r\n1\tx\t1\r\n");
  const std::vector<TTrouble> t = Faults.Troubles.Snapshot();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].Id, 3800);
  EXPECT_EQ(t[0].Delay, 600);
  EXPECT_EQ(t[1].Kind, tkEarth);
  EXPECT_EQ(LoadErrorList().size(), 3u);
}

// Both objects are measured from the head where the train starts, whatever their order.
TEST_F(ScenarioFile, StaticObjectsFromTheStartInAnyOrder) {
  // The head is at X 410, so 300 and 100 give 710 and 510; measuring the second from the first
  // would give 810. The side offset changes sign because the train faces +X: a positive offset
  // lies towards negative Y.
  LoadBody("[static]\r\nhouse\t300\t-20\r\nkust\t100\t5\r\n");
  ASSERT_EQ(World.WorldObjects.size(), 2u);
  EXPECT_EQ(World.WorldObjects[0].Name, "house");
  EXPECT_NEAR(World.WorldObjects[0].X, 710, 1e-3);
  EXPECT_NEAR(World.WorldObjects[0].Y, 20, 1e-3);
  EXPECT_NEAR(World.WorldObjects[1].X, 510, 1e-3);
  EXPECT_NEAR(World.WorldObjects[1].Y, -5, 1e-3);
}

TEST_F(ScenarioFile, RemovalRowsPutTheTrafficTrainOnTheFirst) {
  LoadBody("[removal traffic]\r\n12\t60\r\n30\t100\r\n99\t5\r\n");
  EXPECT_EQ(Scenario.RemovalSegments.Count(), 2);
  EXPECT_EQ(Scenario.RemovalSpeeds[2], 100);
  EXPECT_EQ(Scenario.RemovalIndex, 1);
  EXPECT_EQ(Traffic.TrafficTrain.Segment, 12);
  // Segment 12 starts at X 1100, so the first vehicle is placed at the beginning of the first
  // row's segment. Row 99 is refused and does not count.
  EXPECT_EQ(Traffic.TrafficTrain.Vehicles[1].X, 1100);
  EXPECT_EQ(LoadErrorList().size(), 1u);
}

TEST_F(ScenarioFile, OncomingTrafficPairs) {
  std::string fifteen, sixteen;
  // Builds name and value pairs v1 1, v2 2 and so on up to the limit of 15; the next string goes
  // one pair over it.
  for (int j = 1; j <= 15; ++j) fifteen += "\tv" + std::to_string(j) + "\t" + std::to_string(j);
  sixteen = fifteen + "\tv16\t16";
  LoadBody("[oncoming traffic]\r\n1\t10\t3\t72\t500\tchs4kvr\t\tplac_wagon\t22\r\n"
           "2\t11\t0\t36\t900" + fifteen + "\r\n3\t12\t0\t36\t900" + sixteen + "\r\n4\t12\t0\tx\t900\r\n");
  ASSERT_EQ(Scenario.OncomingTraffic.Count(), 3);
  const TSceneryOncomingTraffic& t = Scenario.OncomingTraffic[1];
  EXPECT_EQ(t.Time, 10 * 3600 + 3 * 60);
  // The file gives km/h and the run keeps m/s: 72 / 3.6 = 20.
  EXPECT_FLOAT_EQ(t.Speed, 20.0f);
  EXPECT_EQ(t.Coordinate, 500);
  EXPECT_EQ(t.VehicleCount, 2);
  EXPECT_EQ(t.VehicleNames[2], "plac_wagon");
  // The value after the first vehicle is empty in the row and reads as 0, without shifting the
  // pairs behind it.
  EXPECT_EQ(t.VehicleValues[1], 0.0f);
  EXPECT_EQ(t.VehicleValues[2], 22.0f);
  EXPECT_EQ(Scenario.OncomingTraffic[2].VehicleCount, 15);
  // The sixteenth pair is dropped but the train is kept. The one report expected below belongs to
  // the fourth row, whose speed is not a number.
  EXPECT_EQ(Scenario.OncomingTraffic[3].VehicleCount, 15);
  EXPECT_EQ(Scenario.OncomingTraffic[3].VehicleNames[15], "v15");
  EXPECT_EQ(Scenario.OncomingTrafficIndex, 1);
  EXPECT_EQ(LoadErrorList().size(), 1u);
}

TEST_F(ScenarioFile, RefKindsFromTheScenarioFolder) {
  Root.WriteBytes("routes/r/scenaries/kust.dmd", "x");
  Root.WriteBytes("routes/r/scenaries/kust.bmp", "x");
  // Three outcomes: both files present, a model that is not there, and a model path leading out of
  // the folder. The second still takes an entry, which is why two kinds are expected; the third is
  // refused with its line.
  LoadBody("[ref]\r\nkust\tkust.dmd\tkust.bmp\r\nnet\tnet.dmd\tkust.bmp\r\nbad\t..\\..\\x.dmd\tkust.bmp\r\n");
  ASSERT_EQ(World.ObjectTypes.Count(), 2);
  EXPECT_EQ(World.ObjectTypes[1].Model, 5);
  EXPECT_EQ(World.ObjectTypes[1].Texture, 6);
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель routes\\r\\scenaries\\net.dmd",
                                           std::string(File) + ", строка 6: поле 2: недопустимое имя файла"));
}

TEST_F(ScenarioFile, TroublesByPlace) {
  // The second row is accepted although oddly written: $D is hexadecimal 13, 47x reads as 47 and
  // the empty value as 0. The others break the upper limit for events (70), the lower limit for
  // segments (1) and the upper limit for values (255).
  LoadBody("[troubles]\r\n12\t31\t1\r\n$D\t47x\t\r\n12\t71\t1\r\n0\t31\t1\r\n12\t31\t256\r\n");
  ASSERT_EQ(Scenario.ScenarioTroubles.Count(), 2);
  EXPECT_EQ(Scenario.ScenarioTroubles[2].Segment, 13);
  EXPECT_EQ(Scenario.ScenarioTroubles[2].EventIndex, 47);
  EXPECT_EQ(Scenario.ScenarioTroubles[2].Value, 0);
  EXPECT_EQ(LoadErrorList().size(), 3u);
}

// Exact names only, any order, repeated; data before the first section is not read.
TEST_F(ScenarioFile, SectionsByExactNameInAnyOrder) {
  // A trailing space or another letter case makes a different name, and rows under such a heading
  // are skipped without a report. The second [briefing] adds to the first instead of replacing it.
  LoadBody("Вне раздела\r\n[briefing]\r\nОдин\r\n[briefing] \r\nПропуск\r\n[Briefing]\r\nПропуск\r\n"
           "[troubles]\r\n12\t31\t1\r\n\r\n[briefing]\r\nДва\r\n");
  EXPECT_THAT(Scenario.BriefingLines, ElementsAre("Один", "Два"));
  EXPECT_EQ(Scenario.ScenarioTroubles.Count(), 1);
  EXPECT_THAT(LoadErrorList(), ElementsAre());
}

// What the loaders kept from a file: only records whose fields they checked, and for each of them
// what the run relies on.
void ExpectOnlyCheckedRecords() {
  const int32_t segments = World.Track1.Count();
  EXPECT_LE(Signalling.SignalCount, MaxSignals);
  for (int32_t k = 1; k <= Signalling.SignalCount; ++k) {
    const TSvetofor& s = Signalling.Signals[static_cast<size_t>(k)];
    for (double v : {static_cast<double>(s.X), static_cast<double>(s.Y), static_cast<double>(s.Z),
                     static_cast<double>(s.Yaw), static_cast<double>(s.Pitch)})
      EXPECT_TRUE(std::isfinite(v)) << "signal " << k;
    // An assertion that ends this function, because the loop below uses the count to index the
    // block segments. It returns from here alone, so the caller has to look at HasFailure itself.
    ASSERT_LE(s.BlockSegmentCount, MaxBlockSegments);
    for (int32_t b = 1; b <= s.BlockSegmentCount; ++b) {
      EXPECT_GE(s.BlockSegments[static_cast<size_t>(b)], 0) << "signal " << k;
      // Block segments may be 0 and must stay below the track count, unlike the scenario records
      // further down, which run from 1 up to and including the count.
      EXPECT_LT(s.BlockSegments[static_cast<size_t>(b)], segments) << "signal " << k;
    }
  }
  for (const TTimetableEntry& e : Scenario.Timetable) EXPECT_TRUE(e.Segment >= 1 && e.Segment <= segments);
  for (int32_t i = 1; i <= Scenario.RemovalSegments.Count(); ++i)
    EXPECT_TRUE(Scenario.RemovalSegments[i] >= 1 && Scenario.RemovalSegments[i] <= segments);
  EXPECT_LE(Scenario.OncomingTraffic.Count(), MaxOncomingEntries);
  for (const TSceneryOncomingTraffic& t : Scenario.OncomingTraffic) {
    EXPECT_LE(t.VehicleCount, MaxOncomingVehicles);
    EXPECT_TRUE(std::isfinite(t.Speed));
  }
  for (const TScenarioTrouble& t : Scenario.ScenarioTroubles) {
    EXPECT_TRUE(t.Segment >= 1 && t.Segment <= segments);
    EXPECT_TRUE(t.EventIndex >= 1 && t.EventIndex <= 70);
  }
  // Every report names the file and line it came from, or the model or picture not found.
  for (const std::string& e : LoadErrorList())
    EXPECT_TRUE(e.find("s.scn, строка ") != std::string::npos || e.find("svetofor") != std::string::npos ||
                e.rfind("не найден", 0) == 0)
        << e;
}

// Random bytes as the scenario and as the signal files: the loaders report and go on, keep only
// records they checked, and read the same bytes the same way again.
TEST_F(ScenarioFile, RandomBytesNeverBreakTheLoaders) {
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing round
  // can be repeated.
  std::mt19937 gen(5);
  const std::string pieces[] = {"\t", "\r\n", "[troubles]", "[restrictions]", "[oncoming traffic]", "[ref]",
                                "*", ":", "$", "0x", "-", "99999999999", "5", ".", "[timetable]", "\xff"};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 200; ++i)
      text += gen() % 3 == 0 ? std::string(1, static_cast<char>(gen())) : pieces[gen() % std::size(pieces)];
    Root.WriteBytes("routes/r/scenaries/s.scn", text);
    Root.WriteBytes("routes/r/svetofor1.dat", text);
    Root.WriteBytes("routes/r/svetofor2.dat", text);
    std::vector<std::string> errors[2];
    int32_t counts[2][4] = {};
    // Both passes start from cleared errors and scenario state and read the same files; a
    // difference between them would mean that something from the first pass leaked into the
    // second.
    for (int again = 0; again < 2; ++again) {
      ClearLoadErrors();
      World.MissingKinds.clear();  // a missing kind is reported once a run
      ResetScenarioState();
      LoadScenario();
      LoadSignals("routes\\r");
      ExpectOnlyCheckedRecords();
      errors[again] = LoadErrorList();
      counts[again][0] = Signalling.SignalCount;
      counts[again][1] = Scenario.Timetable.Count();
      counts[again][2] = Scenario.OncomingTraffic.Count();
      counts[again][3] = Scenario.ScenarioTroubles.Count();
    }
    EXPECT_EQ(errors[0], errors[1]) << "round " << round;
    EXPECT_TRUE(std::equal(std::begin(counts[0]), std::end(counts[0]), std::begin(counts[1]))) << "round " << round;
    // Stops at the first failing round, so its messages are not buried under those of later
    // rounds.
    if (HasFailure()) break;
    ClearLoadErrors();
  }
}

}  // namespace
