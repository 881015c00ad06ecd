// The strip file: what stripview relies on, byte for byte.
#include "app/strip_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>

#include <vector>

#include "base/cp1251.h"
#include "base/load_errors.h"
#include "engine/paths.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the \r\n pairs as they are on disk, which the byte comparisons below depend
// on. A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The baseline the header tests start from: they change a field or two of a fresh copy, so a
// differing line comes from that change.
TStripHeader SampleHeader() {
  TStripHeader h;
  h.Date = "14.12.2024";
  h.Time = "9.05.07";
  h.StudentName = "Иванов";
  h.LocomotiveType = 523;
  h.WagonsAmount = 12;
  h.RoutePath = "sample";
  h.Route = 1;
  h.StartCoordinate = 1250;
  h.Scenery = 0;
  return h;
}

TEST(StripFormat, DateAndTimeUseDotsAndNameTheFile) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024. The hour
  // stays unpadded (9) while minutes and seconds take two digits (05.07).
  t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
  EXPECT_EQ(StripDateText(t), "05.01.2024");
  EXPECT_EQ(StripTimeText(t), "9.05.07");
  EXPECT_EQ(StripFileName(t), "strips\\05.01.2024_9.05.07.dat");
  EXPECT_EQ(StripFileName(t, 2), "strips\\05.01.2024_9.05.07_2.dat");
}

TEST(StripFormat, HeaderNamesLocomotiveTrainRouteAndScenario) {
  const auto lines = StripHeaderLines(SampleHeader());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Дата 14.12.2024 9.05.07");
  EXPECT_EQ(lines[1], "Курсант Иванов");
  EXPECT_EQ(lines[2], "Локомотив ЧС4");
  // The totals follow from the wagon count: 12 wagons give 12 x 60 = 720 of weight and 12 x 4 = 48
  // axles. With no wagons the line still appears, with zeros.
  EXPECT_EQ(lines[3], "12 Вагонов,Вес 720,48 осей");
  EXPECT_EQ(lines[4], "sample,нечётное");
  EXPECT_EQ(lines[5], "Начало 1250 Сц.:НЕТ");

  // A type without a name, here 0, still gives a line with ___ in place of the name, so the header
  // keeps its six lines.
  const struct {
    int32_t Type;
    const char* Line;
  } locos[] = {{523, "Локомотив ЧС4"},  {524, "Локомотив ЧС4 КВР"}, {812, "Локомотив ЧС8"},
               {882, "Локомотив ВЛ82м"}, {880, "Локомотив ВЛ80т"},   {1462, "Локомотив М62"},
               {0, "Локомотив ___"}};
  for (const auto& c : locos) {
    TStripHeader h = SampleHeader();
    h.LocomotiveType = c.Type;
    EXPECT_EQ(StripHeaderLines(h)[2], c.Line);
  }
  // SceneryName is set in all five cases but shows up just for 4; 0 to 3 have fixed texts that
  // take precedence over it.
  const struct {
    int32_t Scenery;
    const char* Line;
  } sceneries[] = {{0, "Начало 1250 Сц.:НЕТ"},
                   {1, "Начало 1250 Сц.:Пассажирский"},
                   {2, "Начало 1250 Сц.:Скорый"},
                   {3, "Начало 1250 Сц.:Скоростной"},
                   {4, "Начало 1250 Сц.:test1.scn"}};
  for (const auto& c : sceneries) {
    TStripHeader h = SampleHeader();
    h.Scenery = c.Scenery;
    h.SceneryName = "test1.scn";
    EXPECT_EQ(StripHeaderLines(h)[5], c.Line);
  }
  TStripHeader h = SampleHeader();
  h.WagonsAmount = 0;
  h.Route = 2;
  EXPECT_EQ(StripHeaderLines(h)[3], "0 Вагонов,Вес 0,0 осей");
  EXPECT_EQ(StripHeaderLines(h)[4], "sample,чётное");
}

// The text does not follow the member order of TStripRecord: the third member, 80 in the second
// case, is written last. A NaN pressure prints as 0.000, and -0.0001 rounds to zero and loses its
// sign, so neither "nan" nor "-0.000" reaches the file.
TEST(StripFormat, RowIsEightTerminatedFields) {
  const struct {
    TStripRecord Row;
    const char* Text;
  } cases[] = {
      {{0.0, 0, 0, 0, 0, 0, 0.0f, 0}, "0.000;0;0;0;0;0.000;0;0;"},
      {{1234.5678, 87, 80, 1, 5, 36012, 4.9f, 2}, "1234.568;87;1;5;36012;4.900;2;80;"},
      {{-12.0, -3, 0, 0, 3, 86400, 0.0f, 1}, "-12.000;-3;0;3;86400;0.000;1;0;"},
      {{-0.0001, 0, 0, 0, 0, 0, 0.0f, 0}, "0.000;0;0;0;0;0.000;0;0;"},
      {{1e7, 0, 0, 0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0}, "10000000.000;0;0;0;0;0.000;0;0;"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatStripRow(c.Row), c.Text);
}

// Each case but the first changes one thing against the same last row. Speed has to move by more
// than the wheel ratio: from 60, 60.9 differs by 0.9 and stays under 0.96, while 61.0 differs by
// 1.0 and is due. An infinite ratio therefore rules out rows for speed alone.
TEST(StripFormat, RowIsDueWhenARecordedValueChanges) {
  const TStripRecord last = MakeStripRow({60.0, 0, 3, 5.0f, 0, 80}, 100.0, 0, 3600.0);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* What;
    TStripSample Now;
    bool Force;
    double WheelRatio;
    int32_t Minute;
    bool Due;
  } cases[] = {
      {"nothing changed", {60.0, 0, 3, 5.0f, 0, 80}, false, 0.96, 10, false},
      {"speed within the wheel ratio", {60.9, 0, 3, 5.0f, 0, 80}, false, 0.96, 10, false},
      {"speed beyond the wheel ratio", {61.0, 0, 3, 5.0f, 0, 80}, false, 0.96, 10, true},
      {"infinite wheel ratio", {200.0, 0, 3, 5.0f, 0, 80}, false, inf, 10, false},
      {"safety device holds", {60.0, 1, 3, 5.0f, 0, 80}, false, 0.96, 10, true},
      {"cab signal", {60.0, 0, 2, 5.0f, 0, 80}, false, 0.96, 10, true},
      {"mark", {60.0, 0, 3, 5.0f, 1, 80}, false, 0.96, 10, true},
      {"speed limit", {60.0, 0, 3, 5.0f, 0, 60}, false, 0.96, 10, true},
      {"pressure by 0.049", {60.0, 0, 3, 4.951f, 0, 80}, false, 0.96, 10, false},
      {"pressure by 0.051", {60.0, 0, 3, 4.949f, 0, 80}, false, 0.96, 10, true},
      {"minute 29", {60.0, 0, 3, 5.0f, 0, 80}, false, 0.96, 29, true},
      {"forced", {60.0, 0, 3, 5.0f, 0, 80}, true, 0.96, 10, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripRowDue(c.Now, last, c.Force, c.WheelRatio, c.Minute), c.Due) << c.What;
  }
  // From the all-zero start, the first change writes the first row; a pressure change of exactly
  // 0.05 is not a change.
  EXPECT_FALSE(StripRowDue({}, TStripRecord{}, false, 0.96, 0));
  // 0.05f is slightly more than the double 0.05, so a strict comparison against the double
  // constant would call this row due. The limit has to be compared at float precision.
  EXPECT_FALSE(StripRowDue({0.0, 0, 0, 0.05f, 0, 0}, TStripRecord{}, false, 0.96, 0));
  EXPECT_TRUE(StripRowDue({0.0, 0, 0, 0.06f, 0, 0}, TStripRecord{}, false, 0.96, 0));
}

TEST(StripFormat, RowRecordsRoundedSpeedTimeAndOffsetDistance) {
  const TStripRecord row = MakeStripRow({90.5, 1, 4, 4.5f, 2, 70}, 1000.25, 500, 36000.5);
  EXPECT_EQ(row.Speed, 90);  // ties to even
  EXPECT_EQ(row.Time, 36000);
  // The offset is added when the row is made: 1000.25 + 500 = 1500.25, a sum that binary floating
  // point holds exactly.
  EXPECT_DOUBLE_EQ(row.Distance, 1500.25);
  EXPECT_EQ(FormatStripRow(row), "1500.250;90;1;4;36000;4.500;2;70;");
  EXPECT_EQ(MakeStripRow({1e9, 0, 0, 0, 0, 0}, 0, 0, 0).Speed, 32767);  // saturates
}

TEST(StripFormat, TrailerListsEnergyActingFaultsAndRealJumpers) {
  EXPECT_EQ(StripEnergyLine({1234.5, 17.6}), "Расход эл.эн. 1234 18 кВт/ч");
  EXPECT_EQ(StripEnergyLine({}), "Расход эл.эн. кВт/ч");
  // The first number picks the word, 0 to 3 in the order of the expected text. Two entries are
  // left out: {0, 999, 5}, whose third number is not zero, and {4, 55, 0}, whose kind has no word.
  const std::vector<TStripFault> faults = {
      {0, 101, 0}, {1, 202, 0}, {2, 303, 0}, {3, 7, 0}, {0, 999, 5}, {4, 55, 0}};
  // A jumper from 56 to 56 joins a point to itself, so it is not listed.
  const std::vector<TStripJumper> jumpers = {{12, 34}, {56, 56}, {7, 8}};
  EXPECT_EQ(StripFaultsLine(faults, jumpers),
            "Неисправности:разрыв 101;замыкание 202;земля 303;утечка 7; Перемычки:12x34;7x8;");
  EXPECT_EQ(StripFaultsLine({}, {}), "Неисправности: Перемычки:");
}

// The writer's open file, the data root and the load-error list are shared by the whole process,
// so the fixture resets them before a test; otherwise the exact error counts below would depend on
// test order.
class StripFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders;
    // remove_all then clears what an earlier process with the same id may have left.
    Root = fs::temp_directory_path() / ("strip_test_" + std::to_string(getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root);
    SetDataRoot(Root);
    ClearLoadErrors();
    ResetStripState();
  }
  void TearDown() override {
    ResetStripState();
    // The root must not keep pointing at a folder that is about to be deleted, or later tests in
    // this process would inherit it.
    SetDataRoot(".");
    fs::remove_all(Root);
  }
  fs::path Root;
};

TEST_F(StripFile, WholeFileByteForByte) {
  ASSERT_TRUE(OpenStripFile("strips\\14.12.2024_9.05.07.dat"));  // the folder does not exist yet
  for (const std::string& line : StripHeaderLines(SampleHeader())) WriteStripLine(line);
  WriteStripLine(FormatStripRow(MakeStripRow({12.4, 0, 3, 5.0f, 1, 0}, 3.5, 0, 32700.0)));
  WriteStripLine(FormatStripRow(MakeStripRow({0.0, 1, 1, 4.1f, 0, 60}, -2.0, 500, 32760.4)));
  WriteStripLine(StripEnergyLine({812.4}));
  // False leaves out the line end, so the file stops right after the last semicolon.
  WriteStripLine(StripFaultsLine({{2, 16, 0}}, {{1, 2}}), false);
  // Closing comes before reading, since lines still buffered would be absent from the bytes
  // compared.
  CloseStripFile();

  // The literals are UTF-8 with two bytes to a Cyrillic letter, the file is CP1251 with one, so
  // they are converted before comparing. The second row's distance is -2 + 500 = 498.
  const std::string expected = Utf8ToCp1251(
      "Дата 14.12.2024 9.05.07\r\n"
      "Курсант Иванов\r\n"
      "Локомотив ЧС4\r\n"
      "12 Вагонов,Вес 720,48 осей\r\n"
      "sample,нечётное\r\n"
      "Начало 1250 Сц.:НЕТ\r\n"
      "3.500;12;0;3;32700;5.000;1;0;\r\n"
      "498.000;0;1;1;32760;4.100;0;60;\r\n"
      "Расход эл.эн. 812 кВт/ч\r\n"
      "Неисправности:земля 16; Перемычки:1x2;");
  const std::string bytes = ReadBytes(Root / "strips" / "14.12.2024_9.05.07.dat");
  EXPECT_EQ(bytes, expected);
  // The first byte of each line, by which the reader sorts them: header line 6 and the faults line
  // begin with 0xCD ("Н"), the energy line with 0xD0 ("Р"), the rows with a digit.
  std::vector<unsigned char> firstBytes;
  for (size_t start = 0; start < bytes.size();) {
    firstBytes.push_back(static_cast<unsigned char>(bytes[start]));
    const size_t end = bytes.find("\r\n", start);
    // The last line has no \r\n, so find returns npos and the jump to the end of the bytes
    // finishes the loop.
    start = end == std::string::npos ? bytes.size() : end + 2;
  }
  EXPECT_EQ(firstBytes, (std::vector<unsigned char>{0xC4, 0xCA, 0xCB, '1', 's', 0xCD, '3', '4', 0xD0, 0xCD}));
  EXPECT_TRUE(LoadErrorList().empty());
}

// Two runs started in the same second: each keeps its own strip, the first under the plain name.
TEST_F(StripFile, RunsStartedInTheSameSecondKeepAStripEach) {
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 17, t.tm_hour = 8, t.tm_min = 10, t.tm_sec = 48;
  const std::vector<std::string> expected = {"strips\\17.12.2026_8.10.48.dat", "strips\\17.12.2026_8.10.48_2.dat",
                                             "strips\\17.12.2026_8.10.48_3.dat"};
  // The first run's file stays open while the second creates its own, as when both run at once.
  std::vector<std::string> names;
  for (const char* run : {"first", "second", "third"}) {
    // Opening a new strip while one is open moves writing to the new file, so the next line lands
    // there and not in the earlier strip.
    names.push_back(OpenNewStripFile(t));
    WriteStripLine(std::string("Дата ") + run);
  }
  CloseStripFile();
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ReadBytes(Root / "strips" / "17.12.2026_8.10.48.dat"), Utf8ToCp1251("Дата first\r\n"));
  EXPECT_EQ(ReadBytes(Root / "strips" / "17.12.2026_8.10.48_2.dat"), Utf8ToCp1251("Дата second\r\n"));
  EXPECT_EQ(ReadBytes(Root / "strips" / "17.12.2026_8.10.48_3.dat"), Utf8ToCp1251("Дата third\r\n"));
  // A taken name is no load error here, because the next number is tried; OpenStripFile, given one
  // fixed name, reports it.
  EXPECT_TRUE(LoadErrorList().empty());
}

TEST_F(StripFile, AStripOnDiskIsNeverOverwritten) {
  fs::create_directories(Root / "strips");
  // The temporary stream is destroyed at the end of the statement, so the file is complete on disk
  // before the open is tried.
  std::ofstream(Root / "strips" / "kept.dat", std::ios::binary) << "an earlier run";
  EXPECT_FALSE(OpenStripFile("strips\\kept.dat"));
  EXPECT_FALSE(StripFileOpen());
  // With no strip open the write does nothing, so a run can go on writing lines without checking
  // first.
  WriteStripLine("ignored");
  EXPECT_EQ(ReadBytes(Root / "strips" / "kept.dat"), "an earlier run");
  ASSERT_EQ(LoadErrorList().size(), 1u);
  EXPECT_EQ(LoadErrorList()[0], "файл ленты strips\\kept.dat уже есть, лента не пишется");
}

TEST_F(StripFile, UnwritablePlaceIsALoadErrorNotAFault) {
  // A plain file named strips keeps the folder from being created. The failure has to come back as
  // false with one list entry; an exception from the filesystem calls would fail the test.
  std::ofstream(Root / "strips") << "a file where the folder should be";
  EXPECT_FALSE(OpenStripFile("strips\\x.dat"));
  EXPECT_FALSE(StripFileOpen());
  WriteStripLine("ignored");
  ASSERT_EQ(LoadErrorList().size(), 1u);
  EXPECT_EQ(LoadErrorList()[0], "не удалось создать файл ленты strips\\x.dat");
}

}  // namespace
