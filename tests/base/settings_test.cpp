// Settings.ini: how lines become records and records become the run's configuration.
#include "base/settings.h"
#include "base/run_values.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/load_errors.h"
#include "base/run_state.h"

namespace fs = std::filesystem;

namespace {

// Reads the given text (Windows-1251 bytes) as Settings.ini.
void ReadText(const std::string& text) {
  const fs::path file = fs::temp_directory_path() / ("settings_test_" + std::to_string(getpid()));
  std::ofstream(file, std::ios::binary) << text;
  ClearLoadErrors();
  ASSERT_TRUE(ReadSettings(file));
  fs::remove(file);
}

TEST(Settings, LinesBecomeRecords) {
  struct Case {
    const char* Line;
    const char* Key;
    const char* Value;  // expected value text of Key; nullptr when Key must not be found
    int32_t Int;
    double Float;
  };
  const std::vector<Case> cases = {
      {"Adhesion=0.25", "Adhesion", "0.25", 0, 0.25},
      {"WagonsAmount=12", "WagonsAmount", "12", 12, 12.0},
      {"RoutePath=Moscow Kursk", "RoutePath", "Moscow", 0, 0.0},  // the value ends at a blank
      {"Route = 2", "Route ", "", 0, 0.0},                        // blanks are not trimmed
      {"Route = 2", "Route", nullptr, 0, 0.0},
      {"route=2", "Route", nullptr, 0, 0.0},  // keys are case-sensitive
      {"NoEqualsSign", "NoEqualsSign", "", 0, 0.0},
      {"student=\xC8\xE2\xE0\xED\xEE\xE2", "student", "Иванов", 0, 0.0},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123=1", "ABCDEFGHIJKLMNOPQRSTUVWXY", "1", 1, 1.0},
      {"Name=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "Name", "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, 0.0},
      {"Negative=-7", "Negative", "-7", -7, -7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    ReadText(std::string(c.Line) + "\r\n");
    const TSettingRec rec = GetSetting(c.Key);
    if (c.Value == nullptr) {
      EXPECT_EQ(rec.Name, "");
      continue;
    }
    EXPECT_EQ(rec.Name, c.Key);
    EXPECT_EQ(rec.Value, c.Value);
    EXPECT_EQ(rec.IntValue, c.Int);
    EXPECT_DOUBLE_EQ(rec.FloatValue, c.Float);
  }
}

TEST(Settings, LastLineOfAKeyWinsAndBlankLinesAreRecords) {
  ReadText("WagonsAmount=5\r\n\r\nWagonsAmount=7\r\nLocNum=0042");
  EXPECT_EQ(SettingCount(), 4);
  EXPECT_EQ(RunValues.WagonsAmount, 7);
  EXPECT_EQ(GetSetting("LocNum").Value, "0042");  // a last line without CR LF still counts
  EXPECT_EQ(GetSetting("Missing").IntValue, 0);
}

TEST(Settings, KeysFillTheConfiguration) {
  ReadText(
      "WagonsAmount=10\r\nWagonsWithCondition=3\r\nBrakePressureOn100=33\r\nAdhesion=0.3\r\n"
      "CompoundPercent=0.25\r\nWheelDiametr=1200\r\nHour=25\r\nMinute=30\r\nStartMeter=17\r\n"
      "ChargingPressure=5.2\r\nLocomotiveType=66059\r\nRoute=2\r\nRoutePath=test\r\n"
      "WeakComputer=5\r\nscenery=260\r\nstudent=Petrov\r\nFullScreen=1\r\nNoAir=1\r\n"
      "SceneryName=s1.txt\r\nMultiPlayer=3\r\n");
  EXPECT_EQ(RunValues.WagonsAmount, 10);
  EXPECT_EQ(RunValues.WagonsWithCondition, 3);
  EXPECT_EQ(Cfg.BrakePressureOn100, 33);
  EXPECT_DOUBLE_EQ(Cfg.Adhesion, 0.3);
  EXPECT_DOUBLE_EQ(Cfg.CompoundRest, 0.75);
  EXPECT_DOUBLE_EQ(Cfg.WheelRatio, 1.0);
  EXPECT_EQ(RunValues.ClockHour, 25);
  EXPECT_DOUBLE_EQ(::Run.TimeOfDay, 25 * 3600 + 30 * 60);  // 91800: the clock wraps later
  EXPECT_EQ(Cfg.StartMeter, 17);
  EXPECT_FLOAT_EQ(Cfg.ChargingPressure, 5.2f);
  EXPECT_EQ(Cfg.LocomotiveType, 523);  // low 16 bits of 66059
  EXPECT_EQ(Cfg.Route, 2);
  EXPECT_EQ(Cfg.RoutePath, "test");
  EXPECT_EQ(Cfg.WeakComputer, 1);
  EXPECT_EQ(Cfg.Scenery, 4);  // low byte of 260
  EXPECT_EQ(Cfg.StudentName, "Petrov");
  EXPECT_EQ(Cfg.FullScreen, 1);
  EXPECT_EQ(Cfg.NoAir, 1);
  EXPECT_EQ(Cfg.SceneryName, "s1.txt");
  EXPECT_EQ(RunValues.MultiPlayer, 1);
  // The one line that is said: the hour past the day (kept as written above).
  EXPECT_EQ(LoadErrorList(),
            std::vector<std::string>{"Settings.ini, строка 7: «Hour=25» — час вне 0..23; часы пойдут с полуночи"});
}

TEST(Settings, MissingKeysReadAsZeroWhateverTheyHeldBefore) {
  ReadText("WagonsAmount=10\r\nRoutePath=a\r\nHour=3\r\n");
  ReadText("WheelDiametr=1000\r\n");
  EXPECT_EQ(RunValues.WagonsAmount, 0);
  EXPECT_EQ(Cfg.RoutePath, "");
  EXPECT_DOUBLE_EQ(::Run.TimeOfDay, 0.0);
  EXPECT_DOUBLE_EQ(Cfg.WheelRatio, 1.2);
}

TEST(Settings, UnusableValuesAreMendedWithALoadError) {
  struct Case {
    const char* Text;
    int32_t Wheel, Wagons, Conditioned;
    size_t Errors;
  };
  const std::vector<Case> cases = {
      {"WheelDiametr=1250\r\nWagonsAmount=50\r\nWagonsWithCondition=50\r\n", 1250, 50, 50, 0},
      {"WagonsAmount=10\r\n", 1250, 10, 0, 1},  // no wheel diameter
      {"WheelDiametr=-3\r\nWagonsAmount=4\r\n", 1250, 4, 0, 1},
      {"WheelDiametr=1250\r\nWagonsAmount=80\r\nWagonsWithCondition=70\r\n", 1250, 50, 50, 1},
      {"WheelDiametr=1250\r\nWagonsAmount=5\r\nWagonsWithCondition=9\r\n", 1250, 5, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ReadText(c.Text);
    EXPECT_EQ(Cfg.WheelDiametr, c.Wheel);
    EXPECT_DOUBLE_EQ(Cfg.WheelRatio, 1200.0 / c.Wheel);  // always finite
    EXPECT_EQ(RunValues.WagonsAmount, c.Wagons);
    EXPECT_EQ(RunValues.WagonsWithCondition, c.Conditioned);
    EXPECT_EQ(LoadErrorList().size(), c.Errors);
  }
}

// A value the run cannot use is read as the file format reads it (Val: a text that is not wholly a
// number is 0; a blank before "=" sets nothing), and then said: one load error, whole, that quotes
// the line, names the key and says what the run took instead.
TEST(Settings, UnusableLinesAreSaidQuotingTheLineAndWhatWasTaken) {
  const std::string good = "WheelDiametr=1250\r\n";  // without it the diameter adds its own error
  struct Case {
    std::string Text;
    std::string Error;  // the one load error; empty: none
    int32_t Width, Height, Hour, Minute;
  };
  const std::vector<Case> cases = {
      {"ScreenWidth=1280\r\nScreenHeight=1024\r\nHour=10\r\nMinute=5\r\n", "", 1280, 1024, 10, 5},
      {"Hour=0\r\nMinute=59\r\n", "", 0, 0, 0, 59},  // and without a screen size the engine picks it
      {"Hour=23\r\nMinute=0\r\n", "", 0, 0, 23, 0},
      {"ScreenWidth=abc\r\nScreenHeight=768\r\n",
       "Settings.ini, строка 1: «ScreenWidth=abc» — не целое число; взят экран 1024x768", 1024, 768, 0, 0},
      {"ScreenWidth=1600\r\nScreenHeight=-1\r\n",
       "Settings.ini, строка 2: «ScreenHeight=-1» — высота экрана не больше 0; взят экран 1024x768", 1024, 768, 0, 0},
      {"ScreenWidth=0\r\n", "Settings.ini, строка 1: «ScreenWidth=0» — ширина экрана не больше 0; взят экран 1024x768",
       1024, 768, 0, 0},
      // An hour past the day is kept (the clock wraps it to midnight at its first step), and said.
      {"Hour=99\r\nMinute=30\r\n", "Settings.ini, строка 1: «Hour=99» — час вне 0..23; часы пойдут с полуночи",
       0, 0, 99, 30},
      {"Hour=25\r\n", "Settings.ini, строка 1: «Hour=25» — час вне 0..23; часы пойдут с полуночи", 0, 0, 25, 0},
      {"Hour=10\r\nMinute=75\r\n",
       "Settings.ini, строка 2: «Minute=75» — минуты вне 0..59; прибавлены к часу как записано", 0, 0, 10, 75},
      {"Hour=10h\r\n", "Settings.ini, строка 1: «Hour=10h» — не целое число; принято 0, как без ключа", 0, 0, 0, 0},
      {"Hour= 10\r\n", "Settings.ini, строка 1: «Hour= 10» — пробел после «=»: значение пусто; принято 0, как без ключа",
       0, 0, 0, 0},
      {"Hour = 10\r\n", "Settings.ini, строка 1: «Hour = 10» — пробел перед «=»: строка не задаёт Hour; строка пропущена",
       0, 0, 0, 0},
      // A later line of the key wins, so only the line that counts is judged.
      {"Hour=abc\r\nHour=12\r\n", "", 0, 0, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ReadText(c.Text + good);
    const std::vector<std::string> errors = LoadErrorList();
    if (c.Error.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{c.Error});
    }
    EXPECT_EQ(Cfg.ScreenWidth, c.Width);
    EXPECT_EQ(Cfg.ScreenHeight, c.Height);
    EXPECT_EQ(RunValues.ClockHour, c.Hour);
    EXPECT_EQ(RunValues.ClockMinute, c.Minute);
    EXPECT_DOUBLE_EQ(::Run.TimeOfDay, c.Hour * 3600.0 + c.Minute * 60.0);
  }
}

// Other keys say the same, with what each takes: a real with a decimal comma, a word for a number,
// the wheel's own fallback; the record keeps what the file format reads.
TEST(Settings, UnreadValuesOfOtherKeysSayWhatTheyTake) {
  struct Case {
    std::string Text;
    std::string Error;
  };
  const std::vector<Case> cases = {
      {"WheelDiametr=1250\r\nAdhesion=0,25\r\n",
       "Settings.ini, строка 2: «Adhesion=0,25» — не число (дробная часть пишется через точку); принято 0, как без ключа"},
      {"WheelDiametr=1250\r\nWagonsAmount=ten\r\n",
       "Settings.ini, строка 2: «WagonsAmount=ten» — не целое число; принято 0, как без ключа"},
      {"WheelDiametr=1250mm\r\n", "Settings.ini, строка 1: «WheelDiametr=1250mm» — не целое число; принято 1250 мм"},
      {"WheelDiametr=1250\r\nRoutePath= sample\r\n",
       "Settings.ini, строка 2: «RoutePath= sample» — пробел после «=»: значение пусто; принято пустое значение, как без ключа"},
      {"WheelDiametr=1250\r\nIsWriteStrip=yes\r\n",
       "Settings.ini, строка 2: «IsWriteStrip=yes» — не целое число; принято 0, как без ключа"},
      // Text after a blank that ends the value, and keys nobody reads, are nothing to report.
      {"WheelDiametr=1250\r\nRoutePath=sample the main line\r\nColour=blue\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    ReadText(c.Text);
    const std::vector<std::string> errors = LoadErrorList();
    if (c.Error.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{c.Error});
    }
  }
  ReadText("Adhesion=0,25\r\nWheelDiametr=1250\r\n");
  EXPECT_EQ(GetSetting("Adhesion").FloatValue, 0.0);
  EXPECT_EQ(Cfg.Adhesion, 0.0);
  EXPECT_EQ(GetSetting("Adhesion").Line, "Adhesion=0,25");
}

// A number beyond what its key holds (a float for the charging pressure and the cars' leak, a
// double, 32 bits) is said as such and taken as without the key, never as an infinity.
TEST(Settings, NumbersBeyondWhatTheKeyHoldsAreTakenAsWithoutTheKey) {
  struct Case {
    std::string Line;
    std::string Said;  // after "Settings.ini, строка 5: «<line>» — "; empty: nothing said
    float Charging, Leak;
    double Adhesion;
    int32_t Wagons;
  };
  const std::vector<Case> cases = {
      {"ChargingPressure=1e39", "число вне пределов", 0.0f, 0.05f, 0.25, 4},
      {"ChargingPressure=-3.5e38", "число вне пределов", 0.0f, 0.05f, 0.25, 4},
      {"ChargingPressure=inf", "число вне пределов", 0.0f, 0.05f, 0.25, 4},
      {"ChargingPressure=nan", "не число (дробная часть пишется через точку)", 0.0f, 0.05f, 0.25, 4},
      {"TMdensity=1e39", "число вне пределов", 5.0f, 0.0f, 0.25, 4},
      {"Adhesion=1e400", "число вне пределов", 5.0f, 0.05f, 0.0, 4},
      {"WagonsAmount=99999999999", "число вне пределов", 5.0f, 0.05f, 0.25, 0},
      {"ChargingPressure=3.4e38", "", 3.4e38f, 0.05f, 0.25, 4},  // the largest float is still one
      {"Adhesion=1e39", "", 5.0f, 0.05f, 1e39, 4},               // a double holds it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // The keys as a run writes them, then the line (the last line of a key wins).
    ReadText("ChargingPressure=5.0\r\nTMdensity=0.05\r\nAdhesion=0.25\r\nWagonsAmount=4\r\n" + c.Line +
             "\r\nWheelDiametr=1250\r\n");
    const std::vector<std::string> errors = LoadErrorList();
    if (c.Said.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{"Settings.ini, строка 5: «" + c.Line + "» — " + c.Said +
                                                 "; принято 0, как без ключа"});
    }
    EXPECT_EQ(Cfg.ChargingPressure, c.Charging);
    EXPECT_EQ(Cfg.TMdensity, c.Leak);
    EXPECT_EQ(Cfg.Adhesion, c.Adhesion);
    EXPECT_EQ(RunValues.WagonsAmount, c.Wagons);
  }
}

// A line quoted with control bytes in it (a NUL, which would end the message where it is read back
// as a C string, an escape, a tab) shows them as \xNN, and the reason after the quote stays.
TEST(Settings, ControlBytesInAQuotedLineAreShownEscaped) {
  using namespace std::string_literals;
  struct Case {
    std::string Text;
    std::string Error;
  };
  const std::vector<Case> cases = {
      {"Hour=10\0x\r\n"s, "Settings.ini, строка 1: «Hour=10\\x00x» — не целое число; принято 0, как без ключа"},
      {"Minute=5\x1B[31m\r\n", "Settings.ini, строка 1: «Minute=5\\x1B[31m» — не целое число; принято 0, как без ключа"},
      {"Hour\t=10\r\n", "Settings.ini, строка 1: «Hour\\x09=10» — пробел перед «=»: строка не задаёт Hour; строка пропущена"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Error);
    ReadText(c.Text + "WheelDiametr=1250\r\n");
    EXPECT_EQ(LoadErrorList(), std::vector<std::string>{c.Error});
  }
  ReadText("LocomotiveType=523\0\x7F\r\n"s);
  EXPECT_EQ(QuotedSettingLine(SettingLineOf("LocomotiveType")), "Settings.ini, строка 1: «LocomotiveType=523\\x00\\x7F»");
}

TEST(Settings, MissingFileIsAFailure) {
  EXPECT_FALSE(ReadSettings(fs::temp_directory_path() / "no_such_dir_for_cabsim" / "Settings.ini"));
}

}  // namespace
