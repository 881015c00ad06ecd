#include "base/settings.h"

#include <fstream>
#include <iterator>

#include "base/cp1251.h"
#include "base/load_errors.h"
#include "engine/paths.h"
#include "base/run_state.h"
#include "base/run_values.h"
#include "base/text_utils.h"

TConfig Cfg;
TTable<TSettingRec> Settings;

namespace {

constexpr size_t MaxSettingText = 25;
constexpr int32_t FallbackWheelDiametr = 1250;  // mm, used when the setting is unusable

TSettingRec ParseLine(std::string_view line) {
  TSettingRec rec;
  int32_t pos = 1;
  rec.Name = Utf8Left(GetToken(line, '=', pos), MaxSettingText);
  rec.Value = Utf8Left(GetToken(line, ' ', pos), MaxSettingText);
  rec.IntValue = TextToInt(rec.Value);
  rec.FloatValue = TextToFloat(rec.Value);
  return rec;
}

void CopyKeys() {
  auto get = [](std::string_view key) { return GetSetting(key); };
  RunValues.WagonsAmount = get("WagonsAmount").IntValue;
  RunValues.WagonsWithCondition = get("WagonsWithCondition").IntValue;
  Cfg.BrakePressureOn100 = get("BrakePressureOn100").IntValue;
  Cfg.Adhesion = get("Adhesion").FloatValue;
  Cfg.CompoundPercent = get("CompoundPercent").FloatValue;
  Cfg.WheelDiametr = get("WheelDiametr").IntValue;
  Cfg.SpeedometerWearFactor = get("SpeedometerWearFactor").IntValue;
  Run.TimeOfDay = 0.0;
  RunValues.ClockHour = get("Hour").IntValue;
  Run.TimeOfDay += RunValues.ClockHour * 3600.0;
  RunValues.ClockMinute = get("Minute").IntValue;
  Run.TimeOfDay += RunValues.ClockMinute * 60.0;
  Cfg.ScreenWidth = get("ScreenWidth").IntValue;
  Cfg.ScreenHeight = get("ScreenHeight").IntValue;
  Cfg.ScreenFrequency = get("ScreenFrequency").IntValue;
  Cfg.StartMeter = get("StartMeter").IntValue;
  Cfg.ChargingPressure = static_cast<float>(get("ChargingPressure").FloatValue);
  Cfg.LocomotiveType = static_cast<int16_t>(get("LocomotiveType").IntValue & 0xFFFF);
  Cfg.Route = get("Route").IntValue;
  Cfg.RoutePath = get("RoutePath").Value;
  Cfg.WeakComputer = get("WeakComputer").IntValue != 0 ? 1 : 0;
  Cfg.TMdensity = static_cast<float>(get("TMdensity").FloatValue);
  Cfg.Scenery = static_cast<uint8_t>(get("scenery").IntValue & 0xFF);
  Cfg.StudentName = get("student").Value;
  Cfg.FullScreen = static_cast<uint8_t>(get("FullScreen").IntValue & 0xFF);
  Cfg.NoAir = static_cast<uint8_t>(get("NoAir").IntValue & 0xFF);
  Cfg.SceneryName = get("SceneryName").Value;
  RunValues.MultiPlayer = get("MultiPlayer").IntValue != 0 ? 1 : 0;

  Cfg.CompoundRest = 1.0 - Cfg.CompoundPercent;
  // Without a usable diameter the wheel speeds would become infinite and poison the dynamics.
  if (Cfg.WheelDiametr <= 0) {
    AddLoadError("WheelDiametr: неверный диаметр колеса, принято 1250 мм");
    Cfg.WheelDiametr = FallbackWheelDiametr;
  }
  Cfg.WheelRatio = 1200.0 / Cfg.WheelDiametr;
  LimitTrainSize();
}

}  // namespace

bool ReadSettings() {
  const auto file = ResolvePath("Settings.ini");
  return file && ReadSettings(*file);
}

bool ReadSettings(const std::filesystem::path& FileName) {
  Settings.Reset();
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;

  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Settings.Count() < 0xFFFF) Settings.Append() = ParseLine(Cp1251ToUtf8(line));
    start = end + 1;
  }
  CopyKeys();
  return true;
}

void GetSetting(std::string_view Key, TSettingRec& Rec) {
  Rec = Settings.Zero();
  for (const TSettingRec& r : Settings)
    if (r.Name == Key) Rec = r;
}

TSettingRec GetSetting(std::string_view Key) {
  TSettingRec rec;
  GetSetting(Key, rec);
  return rec;
}

uint16_t SettingCount() { return static_cast<uint16_t>(Settings.Count()); }
