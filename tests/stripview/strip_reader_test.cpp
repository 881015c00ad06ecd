#include "stripview/strip_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <vector>

#include "tests/stripview/strip_fixtures.h"

void PrintTo(const TStripPoint& p, std::ostream* os) {
  *os << "{" << p.Distance << ", " << p.Speed << ", " << int(p.EpkHold) << ", " << int(p.AlsnLamp) << ", " << p.Time
      << ", " << p.Pressure << ", " << int(p.Mark) << ", " << p.SpeedLimit << "}";
}

namespace {

using testing::ElementsAreArray;

std::vector<TStripPoint> Rows(const TStrip& strip) { return {strip.StripPoints.begin(), strip.StripPoints.end()}; }

const std::string FullRun = StripText({"0.004;0;0;0;37267;5.000;0;80;", "123.456;60;1;2;720;5.100;0;67;",
                                       "250.000;72;1;1;37300;4.550;2;60;", EnergyText}) +
                            std::string(FaultsText);  // the faults line ends the file without CR LF

const TStripPoint Start{0.004, 0, 0, 0, 37267, 5.0f, 0, 80};
const TStripPoint Example{123.456, 60, 1, 2, 720, 5.1f, 0, 65};
const TStripPoint Braking{250.0, 72, 1, 1, 37300, 4.55f, 2, 60};

struct TReaderCase {
  const char* Name;
  std::string Text;  // UTF-8, stored as Windows-1251
  std::string Error;  // empty when the read completes
  std::vector<TStripPoint> Rows = {};
  std::string Energy = {};
  std::string Faults = {};
};

const TReaderCase ReaderCases[] = {
    {"FullRunWithTrailer", FullRun, "", {Start, Example, Braking}, std::string(EnergyText), std::string(FaultsText)},
    {"HeaderOnly", HeaderText(), "", {}},
    {"HeaderWithoutLineEnd", HeaderText().substr(0, HeaderText().size() - 2), "", {}},
    {"NoTrailer", StripText({"0.004;0;0;0;37267;5.000;0;80;", "123.456;60;1;2;720;5.100;0;67;"}), "", {Start, Example}},
    {"TruncatedLastRowIsDropped", StripText({"123.456;60;1;2;720;5.100;0;67;"}) + "250.000;72;1;1;373", "", {Example}},
    {"LastFieldCutShortIsDropped", StripText({"123.456;60;1;2;720;5.100;0;67;"}) + "250.000;72;1;1;37300;4.550;2;6",
     "", {Example}},
    {"CompleteLastRowWithoutLineEnd", StripText({"123.456;60;1;2;720;5.100;0;67;"}) + "250.000;72;1;1;37300;4.550;2;60;",
     "", {Example, Braking}},
    {"BadStrictField", StripText({"123.456;60;1;2;720;5.100;0;67;", "250.000;72;x1;1;37300;4.550;2;60;"}),
     "строка 8: 'x1' не является целым числом"},  // six header lines, then the rows
    {"CyrillicInBadField", StripText({"250.000;72;1;1;37300;4.550;ж;60;"}), "строка 7: 'ж' не является целым числом"},
    {"StrictFieldOutOfRange", StripText({"250.000;72;1;1;2147483648;4.550;2;60;"}),
     "строка 7: '2147483648' не является целым числом"},
    {"EmptyLineAmongRows", StripText({"123.456;60;1;2;720;5.100;0;67;", "", "250.000;72;1;1;37300;4.550;2;60;"}),
     "строка 8: '' не является целым числом"},
    {"ShortRowLacksStrictField", StripText({"123.456;60;1;2"}), "строка 7: '' не является целым числом"},
    {"SevenFields", StripText({"1;2;3;4;5;6;7"}), "", {{1, 2, 3, 4, 5, 6, 7, 0}}},
    {"TwoEnergyLinesLastWins", StripText({"Расход эл.эн. 100 кВт/ч", "123.456;60;1;2;720;5.100;0;67;", EnergyText}),
     "", {Example}, std::string(EnergyText)},
    {"RowAfterTrailerIsARow", StripText({EnergyText, FaultsText, "123.456;60;1;2;720;5.100;0;67;"}), "", {Example},
     std::string(EnergyText), std::string(FaultsText)},
    {"LenientFieldsAndStoredWidths",
     StripText({"  -12.5e1;70000; -1;+255;-5;junk;300;-7;", ";;0;0;0;;0;4;", "7.;-32768;127;256;0;.5;-128;32767;"}),
     "",
     {{-125.0, 4464, -1, 255, -5, 0.0f, 44, -5}, {0, 0, 0, 0, 0, 0, 0, 0}, {7.0, -32768, 127, 0, 0, 0.5f, -128, 32765}}},
    {"NonNumbersReadAsZero", StripText({"inf;nan;0;0;0;1e999;0;abc;"}), "", {{0, 0, 0, 0, 0, 0, 0, 0}}},
    // 1e39 fits a double but is an infinity in single precision: the pressure reads as 0 too.
    {"PressureBeyondSinglePrecisionReadsAsZero", StripText({"1e39;0;0;0;0;1e39;0;0;"}), "", {{1e39, 0, 0, 0, 0, 0, 0, 0}}},
    {"BareLineFeeds", "Дата 1\n2\n3\n4\n5\n6\n123.456;60;1;2;720;5.100;0;67;\n", "", {Example}},
    // Not a strip at all: refused before anything is read.
    {"EmptyFile", "", "Файл не является лентой скоростемера"},
    {"RowsWithoutHeader", "123.456;60;1;2;720;5.100;0;67;\r\n", "Файл не является лентой скоростемера"},
    {"DateWordWithoutItsBlank", "Дата\r\nКурсант\r\n", "Файл не является лентой скоростемера"},
};

// The case's name, not its bytes, wherever a case is listed or reported.
void PrintTo(const TReaderCase& c, std::ostream* os) { *os << c.Name; }

class ReaderTable : public testing::TestWithParam<TReaderCase> {};

TEST_P(ReaderTable, ReadsRowsHeaderAndTrailerOrFailsWithItsText) {
  const TReaderCase& c = GetParam();
  const std::string bytes = Utf8ToCp1251(c.Text);
  if (!c.Error.empty()) {
    try {
      ReadStripBytes(bytes);
      FAIL() << "the read completed";
    } catch (const EStripError& error) {
      EXPECT_EQ(error.what(), c.Error);
    }
    return;
  }
  const TStrip strip = ReadStripBytes(bytes);
  EXPECT_EQ(strip.StripPointCount(), static_cast<int32_t>(c.Rows.size()));
  EXPECT_THAT(Rows(strip), ElementsAreArray(c.Rows));
  EXPECT_EQ(strip.EnergyLine, c.Energy);
  EXPECT_EQ(strip.FaultsLine, c.Faults);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderTable, testing::ValuesIn(ReaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StripReader, HeaderLinesAreTakenByPositionWhateverTheyHold) {
  const TStrip strip = ReadStripBytes(Utf8ToCp1251(FullRun));
  EXPECT_EQ(strip.Header[0], "Дата 14.03.2024 10.21.07");
  EXPECT_EQ(strip.Header[2], "Локомотив ЧС4");
  // Line 6 begins with the faults line's byte and still is the sixth header line.
  EXPECT_EQ(strip.Header[5], "Начало 12500 Сц.:НЕТ");

  const TStrip shortFile = ReadStripBytes(Utf8ToCp1251("Дата 14.03.2024\r\nКурсант\r\n"));
  EXPECT_EQ(shortFile.Header[1], "Курсант");
  EXPECT_EQ(shortFile.Header[2], "");
  EXPECT_EQ(shortFile.StripPointCount(), 0);
}

TEST(StripReader, ReadsTheBundledSampleWhole) {
  const TStrip strip = ReadStripFile(STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat");
  EXPECT_GT(strip.StripPointCount(), 1000);
  EXPECT_EQ(strip.Header[2], "Локомотив ЧС4");
  EXPECT_EQ(strip.EnergyLine, EnergyText);
  EXPECT_EQ(strip.FaultsLine, FaultsText);
  EXPECT_GT(strip.StripPoints[strip.StripPointCount()].Distance, 30000);
}

TEST(StripReader, FileErrorsCarryThePlatformTexts) {
  TTempFolder folder;
  const auto expectError = [](const std::filesystem::path& file, const std::string& text) {
    try {
      ReadStripFile(file);
      ADD_FAILURE() << file << " was read";
    } catch (const EStripError& error) {
      EXPECT_EQ(error.what(), text) << file;
    }
  };
  expectError(folder.Path / "missing.dat", "Файл не найден");
  expectError(folder.Path / "missing" / "x.dat", "Файл не найден");
  expectError(folder.Path, "Это папка, а не файл");
  // A pipe chosen by mistake is said to be one, not a refusal of access, and is not waited on.
  const std::filesystem::path fifo = folder.Path / "pipe.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  expectError(fifo, "Это не обычный файл (канал или устройство)");

  // Refused before anything is read into memory; the file is sparse, so this costs no disk.
  const std::filesystem::path huge = folder.Write("huge.dat", HeaderText());
  std::filesystem::resize_file(huge, MaxStripFileBytes + 1);
  expectError(huge, "Файл слишком велик для ленты");
}

TEST(StripReader, FilesThatAreNoStripsAreRefusedByName) {
  TTempFolder folder;
  const std::filesystem::path empty = folder.Write("empty.dat", "");
  const std::filesystem::path program = folder.Path / "program.dat";
  std::ofstream(program, std::ios::binary) << std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20);
  const std::filesystem::path rowsOnly = folder.Write("rows.dat", "123.456;60;1;2;720;5.100;0;67;\r\n");
  for (const std::filesystem::path& file : {empty, program, rowsOnly}) {
    try {
      ReadStripFile(file);
      ADD_FAILURE() << file << " was read";
    } catch (const EStripError& error) {
      EXPECT_EQ(error.what(), "Файл " + file.string() + " не является лентой скоростемера");
    }
  }
  // A run that ended before its first row still left a strip.
  const TStrip headerOnly = ReadStripFile(folder.Write("short.dat", HeaderText()));
  EXPECT_EQ(headerOnly.StripPointCount(), 0);
  EXPECT_EQ(headerOnly.Header[1], "Курсант Иванов");
}

TEST(StripReader, ARowErrorNamesTheFileAndTheLine) {
  TTempFolder folder;
  const std::filesystem::path file =
      folder.Write("bad.dat", StripText({"123.456;60;1;2;720;5.100;0;67;", "250.000;72;x1;1;37300;4.550;2;60;"}));
  try {
    ReadStripFile(file);
    ADD_FAILURE() << "the read completed";
  } catch (const EStripError& error) {
    EXPECT_EQ(error.what(), file.string() + ", строка 8: 'x1' не является целым числом");
  }
}

}  // namespace

namespace {

// Rows the tape draws leniently are still read as before; the first one a decoding could not
// vouch for is noted with its line, and a strip the simulator wrote has none.
TEST(StripReader, NotesTheFirstRowADecodingCannotTrust) {
  const TStrip doubtful = ReadStripBytes(Utf8ToCp1251(StripText(
      {"123.456;60;1;2;720;5.100;0;67;", "250.000;7x;1;1;37300;4.550;2;60;", "1;2;3;4;5;6;7"})));
  EXPECT_EQ(doubtful.StripPointCount(), 3);
  EXPECT_EQ(doubtful.StripPoints[2].Speed, 7);
  EXPECT_EQ(doubtful.UnsureRow, "строка 8: '7x' не является числом");

  EXPECT_EQ(ReadStripBytes(Utf8ToCp1251(FullRun)).UnsureRow, "");
  EXPECT_EQ(ReadStripFile(STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat").UnsureRow, "");
  TTempFolder folder;
  const std::filesystem::path file = folder.Write("short.dat", StripText({"1;2;3;4;5;6;7"}));
  EXPECT_EQ(ReadStripFile(file).UnsureRow, file.string() + ", строка 7: полей в строке 7 из 8");
}

}  // namespace

// A NUL or another control byte in a refused field is written as \xNN, so the message keeps its
// reason wherever it is read back as a C string; a long field is cut.
TEST(StripReader, RefusedFieldsAreQuotedSafely) {
  std::string text = StripText({"250.000;72;1;1;37300;4.550;8", "x"});
  text.replace(text.find(";8\r\n"), 4, std::string(";8\0x;60;\r\n", 9));
  try {
    ReadStripBytes(Utf8ToCp1251(text));
    ADD_FAILURE() << "read";
  } catch (const EStripError& error) {
    EXPECT_STREQ(error.what(), "строка 7: '8\\x00x' не является целым числом");
  }
  try {
    ReadStripBytes(Utf8ToCp1251(StripText({"250.000;72;1;1;37300;4.550;" + std::string(60, '7') + "x;60;"})));
    ADD_FAILURE() << "read";
  } catch (const EStripError& error) {
    EXPECT_STREQ(error.what(), ("строка 7: '" + std::string(40, '7') + "…' не является целым числом").c_str());
  }
}
