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
  EXPECT_TRUE(LoadErrorList().empty());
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

TEST(Settings, MissingFileIsAFailure) {
  EXPECT_FALSE(ReadSettings(fs::temp_directory_path() / "no_such_dir_for_cabsim" / "Settings.ini"));
}

}  // namespace
