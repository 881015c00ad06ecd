// Settings.ini: the whole configuration of a run, read once at start. Every line is kept as a
// record so that keys needed later can be looked up; the keys below are copied into `Cfg`, and the
// ones the run later changes (the clock, the network game, the train's length) into `RunValues`
// (base/run_values.h). Written at start on the engine thread; read everywhere after.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/table.h"

struct TSettingRec {
  std::string Name;   // at most 25 characters
  std::string Value;  // at most 25 characters
  int32_t IntValue = 0;
  double FloatValue = 0.0;
  std::string Line;   // the whole line as written, for reports that quote it
};

// The settings' own globals, named as the keys that fill them; they stay as read.
struct TConfig {
  int32_t BrakePressureOn100 = 0;
  double Adhesion = 0.0;
  double CompoundPercent = 0.0;
  double CompoundRest = 1.0;
  int32_t WheelDiametr = 0;  // mm
  double WheelRatio = 0.0;   // 1200 / WheelDiametr
  int32_t SpeedometerWearFactor = 0;
  int32_t ScreenWidth = 0;
  int32_t ScreenHeight = 0;
  int32_t ScreenFrequency = 0;
  int32_t StartMeter = 0;  // index of the start segment, not metres
  float ChargingPressure = 0.0f;
  int16_t LocomotiveType = 0;
  int32_t Route = 0;
  std::string RoutePath;
  uint8_t WeakComputer = 0;
  float TMdensity = 0.0f;
  uint8_t Scenery = 0;
  std::string StudentName;
  uint8_t FullScreen = 0;
  uint8_t NoAir = 0;
  std::string SceneryName;
};

extern TConfig Cfg;
extern TTable<TSettingRec> Settings;

// Reads Settings.ini from the data root (or the given file). False when the file cannot be read;
// the program cannot start without it.
bool ReadSettings();
bool ReadSettings(const std::filesystem::path& FileName);

// The record of Key (exact, case-sensitive; the last line with the key wins), or the zero record.
void GetSetting(std::string_view Key, TSettingRec& Rec);
TSettingRec GetSetting(std::string_view Key);

uint16_t SettingCount();

// For reports that have to say what the user wrote: the line that sets Key (the last one), else the
// last line that meant to but has a blank before its "=" ("LocomotiveType = 882"), else 0.
int32_t SettingLineOf(std::string_view Key);
// "Settings.ini, строка 7: «ScreenWidth=abc»", a very long line cut, control bytes as \xNN.
std::string QuotedSettingLine(int32_t LineNumber);

// The screen a missing-size run gets from the engine, and the one a size that cannot be used is
// replaced with.
inline constexpr int32_t FallbackScreenWidth = 1024;
inline constexpr int32_t FallbackScreenHeight = 768;
