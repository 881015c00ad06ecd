// What stops a start before the window opens: a locomotive type that is unknown or not built, and
// missing track files; the message names the type or the files and the built models.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/paths.h"

#include "app/start_checks.h"
#include "core/loco_hooks.h"
#include "base/cp1251.h"
#include "devices/message_log.h"
#include "run_fixture.h"

namespace run_test {
namespace {

class StartChecks : public WholeRun {
 protected:
  void Read(const std::string& Settings) {
    WriteText("Settings.ini", Settings);
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  }
};

TEST_F(StartChecks, LocomotiveTypesThatCannotRunStopTheStartNamingTheBuiltOnes) {
  WriteWorld(TTestTrack{});
  const std::string built = ". Готовы: 523 ЧС4, 524 ЧС4 КВР, 812 ЧС8, 882 ВЛ82м, 880 ВЛ80т, 1462 М62";
  const struct {
    std::string Line;  // the first line of Settings.ini
    std::string Message;
  } cases[] = {
      {"LocomotiveType=523", ""},
      {"LocomotiveType=524", ""},
      {"LocomotiveType=812", ""},
      {"LocomotiveType=1462", ""},
      {"LocomotiveType=882", ""},
      {"LocomotiveType=880", ""},
      {"LocomotiveType=66059", ""},  // the low 16 bits: 523
      {"LocomotiveType=999", "Settings.ini, строка 1: «LocomotiveType=999» — нет такого локомотива" + built},
      {"LocomotiveType=0", "Settings.ini, строка 1: «LocomotiveType=0» — нет такого локомотива" + built},
      // What was written, not the 0 it reads as.
      {"LocomotiveType=ChS4", "Settings.ini, строка 1: «LocomotiveType=ChS4» — нужен номер локомотива, а не «ChS4»" + built},
      {"LocomotiveType = 882",
       "Settings.ini, строка 1: «LocomotiveType = 882» — пробел перед «=»: строка не задаёт LocomotiveType" + built},
      {"LocomotiveType=", "Settings.ini, строка 1: «LocomotiveType=» — нет номера локомотива" + built},
      {"Locomotive=523", "В Settings.ini нет строки LocomotiveType=<номер локомотива>" + built},
      // A NUL would end the text on standard error and in the box: shown as \xNN, the reason follows.
      {std::string("LocomotiveType=523\0x\x1B", 21),
       "Settings.ini, строка 1: «LocomotiveType=523\\x00x\\x1B» — нужен номер локомотива, а не «523\\x00x\\x1B»" + built},
  };
  for (const auto& c : cases) {
    Read(c.Line + "\r\nRoutePath=t\r\n");
    EXPECT_EQ(StartFailure(), c.Message) << c.Line;
  }
  // A model whose drives are not there yet stops the start too, and is not among the built ones.
  LocoModels[slVl80t].Built = false;
  Read("RoutePath=t\r\nLocomotiveType=880\r\n");
  EXPECT_EQ(StartFailure(), "Settings.ini, строка 2: «LocomotiveType=880» — ВЛ80т ещё не готов. Готовы: 523 ЧС4, 524 ЧС4 КВР, 812 ЧС8, 882 ВЛ82м, 1462 М62");
  LocoModels[slVl80t].Built = true;
}

TEST_F(StartChecks, MissingTrackFilesStopTheStartNamingThem) {
  WriteWorld(TTestTrack{});
  std::filesystem::remove(Root / "routes/t/route2.trk");
  Read("LocomotiveType=523\r\nRoutePath=t\r\n");
  EXPECT_EQ(StartFailure(), "Нет файлов пути: routes\\t\\route2.trk");
  Read("LocomotiveType=523\r\nRoutePath=nowhere\r\n");
  EXPECT_EQ(StartFailure(), "Нет файлов пути: routes\\nowhere\\route1.trk, routes\\nowhere\\route2.trk");
  Read("LocomotiveType=523\r\nRoutePath=..\r\n");
  EXPECT_EQ(StartFailure(), "RoutePath=..: не имя папки маршрута в routes");
}

// The box does not wrap its text: lines of at most 80 characters, broken at blanks, keep a long
// reason on a 1024-point screen; a line break stays, a word longer than a line stays whole.
TEST(StartBox, LongReasonsAreLaidInLinesThatFit) {
  const std::string reason = "Settings.ini, строка 1: «LocomotiveType=ChS4» — нужен номер локомотива, а не «ChS4». "
                             "Готовы: 523 ЧС4, 524 ЧС4 КВР, 812 ЧС8, 882 ВЛ82м, 880 ВЛ80т, 1462 М62\n(записано и в "
                             "/home/trainee/a-very-long-folder-name-of-the-world-that-goes-on-and-on-past-the-line/errors.log)";
  const std::string box = BoxText(reason);
  EXPECT_EQ(box,
            "Settings.ini, строка 1: «LocomotiveType=ChS4» — нужен номер локомотива, а не\n"
            "«ChS4». Готовы: 523 ЧС4, 524 ЧС4 КВР, 812 ЧС8, 882 ВЛ82м, 880 ВЛ80т, 1462 М62\n"
            "(записано и в\n"
            "/home/trainee/a-very-long-folder-name-of-the-world-that-goes-on-and-on-past-the-line/errors.log)");
  EXPECT_EQ(BoxText("Короткая причина"), "Короткая причина");
}

// The reason reaches errors.log whole, however long (the list of built models makes it long), and
// the caller learns where the file is, to tell the user.
TEST_F(StartChecks, TheReasonIsWrittenToErrorsLogWhole) {
  WriteText("errors.log", "the last run's errors");
  Read("LocomotiveType=ChS4\r\nRoutePath=t\r\nWheelDiametr=1250\r\n");
  const std::string reason = StartFailure();
  ASSERT_GT(Utf8Length(reason), 150u);
  EXPECT_EQ(WriteStartFailure(reason), (Root / "errors.log").lexically_normal().string());
  EXPECT_EQ(ReadBytes(Root / "errors.log"), Utf8ToCp1251(reason + "\r\n"));
}

// The route's sky and signal-lamp files are looked for at init: a missing one is a load error,
// and the load errors are in the message log from the start.
TEST_F(StartChecks, MissingSkyAndLampFilesAreLoadErrorsShownFromTheStart) {
  WriteWorld(TTestTrack{});
  std::filesystem::remove(Root / "routes/t/models/sky.dmd");
  std::filesystem::remove(Root / "routes/t/textures/greenlight.bmp");
  // An engine that loads the models and pictures that are there and gives no reason for the
  // others: the checked loads then tell a missing file by its state.
  const auto there = [](const char* File, int32_t, int32_t) -> uint32_t {
    const auto path = ResolvePath(File);
    return path && std::filesystem::exists(*path) ? 1u : 0u;
  };
  LoadModel = there;
  LoadTextureFromFile = there;
  GetLoadFault = nullptr;
  ResetMessageLog();
  Start("StartMeter=1\r\n");
  // This world has none of the common files either; the two removed files are among the errors.
  const std::vector<std::string> errors = LoadErrorList();
  for (const char* file : {"не найден файл routes\\t\\models\\sky.dmd", "не найден файл routes\\t\\textures\\greenlight.bmp"})
    EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string(file)), 1) << file;
  const std::vector<std::string> lines = MessageLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Ошибки загрузки: " + std::to_string(errors.size())), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(errors[0]), std::string::npos) << lines[1];
  FreeProc();
}

}  // namespace
}  // namespace run_test
