#include "base/load_errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "base/cp1251.h"

namespace {

using ::testing::ElementsAre;

std::string FileText(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return Cp1251ToUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

class ErrorsLog : public ::testing::Test {
 protected:
  void SetUp() override { ClearLoadErrors(); }
  void TearDown() override {
    WriteLoadErrors(File.string());  // ends the live log
    std::filesystem::remove(File);
    ClearLoadErrors();
  }
  std::filesystem::path File = std::filesystem::temp_directory_path() /
                                ("errors_" + std::to_string(::getpid()) + ".log");
};

// A run that hangs or dies after a load error still leaves it in the file: each line is there as
// soon as it is added, the ones from before the start included.
TEST_F(ErrorsLog, LinesAreInTheFileAsTheyCome) {
  AddLoadError("до начала");
  ASSERT_TRUE(StartLoadErrorLog(File.string()));
  EXPECT_EQ(FileText(File), "до начала\r\n");
  AddLoadError("не найден файл Data\\loc\\ls.dmd");
  EXPECT_EQ(FileText(File), "до начала\r\nне найден файл Data\\loc\\ls.dmd\r\n");
}

// A flood of the same lines is one line and a count, live and at the end; the list itself keeps
// every line. Without repeats the file is the list.
TEST_F(ErrorsLog, RepeatedLinesAreFolded) {
  ASSERT_TRUE(StartLoadErrorLog(File.string()));
  for (int i = 0; i < 500; ++i) {
    AddLoadError("не удалось загрузить модель board.dmd");
    AddLoadError("не удалось загрузить текстуру board.bmp");
  }
  AddLoadError("последняя");
  EXPECT_EQ(LoadErrorList().size(), 1001u);
  EXPECT_EQ(FileText(File),
            "не удалось загрузить модель board.dmd\r\nне удалось загрузить текстуру board.bmp\r\nпоследняя\r\n");
  EXPECT_THAT(FoldedLoadErrors(),
              ElementsAre("не удалось загрузить модель board.dmd", "… и ещё 499 таких же",
                          "не удалось загрузить текстуру board.bmp", "… и ещё 499 таких же", "последняя"));
  ASSERT_TRUE(WriteLoadErrors(File.string()));
  EXPECT_EQ(FileText(File),
            "не удалось загрузить модель board.dmd\r\n… и ещё 499 таких же\r\n"
            "не удалось загрузить текстуру board.bmp\r\n… и ещё 499 таких же\r\nпоследняя\r\n");
  AddLoadError("после конца");  // the live log has ended: the file stays as written
  EXPECT_THAT(FileText(File), ::testing::Not(::testing::HasSubstr("после конца")));

  ClearLoadErrors();
  AddLoadError("a");
  AddLoadError("b");
  AddLoadError("a");  // not the last entry: kept in the list, but folded
  AddLoadError("a");  // the same as the last entry: not added at all
  EXPECT_THAT(LoadErrorList(), ElementsAre("a", "b", "a"));
  EXPECT_THAT(FoldedLoadErrors(), ElementsAre("a", "… и ещё 1 таких же", "b"));
}

// A loader's line is cut at 100 characters; the program's own reports, which end in what was done,
// reach the file whole.
TEST_F(ErrorsLog, OwnReportsAreNotCut) {
  std::string longText = "Settings.ini: ";
  while (longText.size() < 300) longText += "длинное объяснение ";
  longText += "— принято 0";
  ASSERT_TRUE(StartLoadErrorLog(File.string()));
  AddLoadError(longText);
  AddLoadErrorWhole(longText);
  ASSERT_EQ(LoadErrorList().size(), 2u);
  EXPECT_EQ(Utf8Length(LoadErrorList()[0]), 100u);
  EXPECT_EQ(LoadErrorList()[1], longText);
  ASSERT_TRUE(WriteLoadErrors(File.string()));
  EXPECT_EQ(FileText(File), LoadErrorList()[0] + "\r\n" + longText + "\r\n");
}

// A name a data file held may carry a NUL or a line break: the entry stays one whole line, in the
// list (which the message log shows) and in the file.
TEST_F(ErrorsLog, ControlBytesAreWrittenAsEscapes) {
  ASSERT_TRUE(StartLoadErrorLog(File.string()));
  AddLoadError(std::string("не найдена модель a\0b\r\nc.dmd", 43));
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель a\\x00b\\x0D\\x0Ac.dmd"));
  ASSERT_TRUE(WriteLoadErrors(File.string()));
  EXPECT_EQ(FileText(File), "не найдена модель a\\x00b\\x0D\\x0Ac.dmd\r\n");
}

}  // namespace
