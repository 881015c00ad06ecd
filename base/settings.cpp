#include "base/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <vector>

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
  rec.Line = std::string(line);
  int32_t pos = 1;
  rec.Name = Utf8Left(GetToken(line, '=', pos), MaxSettingText);
  rec.Value = Utf8Left(GetToken(line, ' ', pos), MaxSettingText);
  rec.IntValue = TextToInt(rec.Value);
  rec.FloatValue = TextToFloat(rec.Value);
  return rec;
}

// --- What the file says that the run cannot use -------------------------------------------------
// Every number key is read as Pascal's Val reads it (a text that is not wholly a number is 0), and
// a line with a blank before its "=" sets nothing, as the file format says. That much stays; what
// changes is that the user is told: each such line becomes a load error that quotes it, names the
// key and says what the run took instead. A few values that would leave the run unusable without a
// word (a screen 0 points wide, an hour of 99) are replaced the same way.

// Real: a double; Single: a real the run keeps in single precision, so it must fit one.
enum class TValueKind { Whole, Real, Single, Text };

struct TKnownKey {
  std::string_view Key;
  TValueKind Kind;
  std::string_view Taken;  // what the run takes when the value cannot be read
};

constexpr std::string_view TakenZero = "принято 0, как без ключа";
constexpr std::string_view TakenEmpty = "принято пустое значение, как без ключа";
constexpr std::string_view TakenWheel = "принято 1250 мм";
constexpr std::string_view TakenScreen = "взят экран 1024x768";

// The keys of the run's configuration and those read later. LocomotiveType is not here: a run
// without a model does not start, and the start check quotes the line itself.
constexpr TKnownKey KnownKeys[] = {
    {"WagonsAmount", TValueKind::Whole, TakenZero},
    {"WagonsWithCondition", TValueKind::Whole, TakenZero},
    {"BrakePressureOn100", TValueKind::Whole, TakenZero},
    {"Adhesion", TValueKind::Real, TakenZero},
    {"CompoundPercent", TValueKind::Real, TakenZero},
    {"WheelDiametr", TValueKind::Whole, TakenWheel},
    {"SpeedometerWearFactor", TValueKind::Whole, TakenZero},
    {"Hour", TValueKind::Whole, TakenZero},
    {"Minute", TValueKind::Whole, TakenZero},
    {"ScreenWidth", TValueKind::Whole, TakenScreen},
    {"ScreenHeight", TValueKind::Whole, TakenScreen},
    {"ScreenFrequency", TValueKind::Whole, TakenZero},
    {"StartMeter", TValueKind::Whole, TakenZero},
    {"ChargingPressure", TValueKind::Single, TakenZero},
    {"Route", TValueKind::Whole, TakenZero},
    {"RoutePath", TValueKind::Text, TakenEmpty},
    {"WeakComputer", TValueKind::Whole, TakenZero},
    {"TMdensity", TValueKind::Single, TakenZero},
    {"scenery", TValueKind::Whole, TakenZero},
    {"student", TValueKind::Text, TakenEmpty},
    {"FullScreen", TValueKind::Whole, TakenZero},
    {"NoAir", TValueKind::Whole, TakenZero},
    {"SceneryName", TValueKind::Text, TakenEmpty},
    {"MultiPlayer", TValueKind::Whole, TakenZero},
    {"IsWriteStrip", TValueKind::Whole, TakenZero},
    {"IP", TValueKind::Text, TakenEmpty},
    {"TrainNum", TValueKind::Whole, TakenZero},
    {"LocNum", TValueKind::Text, TakenEmpty},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// How the text reads as the number the key takes (what TextToInt and TextToFloat accept): wholly,
// not at all, or as a number the key cannot hold (beyond 32 bits, a double, or, for a Single key,
// a float: an infinity there would become the run's value).
enum class TReading { Reads, NotNumber, OutOfRange };

TReading ReadingOf(std::string_view s, TValueKind kind) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const char* end = s.data() + s.size();
  double value = 0.0;
  int32_t whole = 0;
  const auto [ptr, ec] = kind == TValueKind::Whole ? std::from_chars(s.data(), end, whole)
                                                   : std::from_chars(s.data(), end, value);
  if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range) || std::isnan(value))
    return TReading::NotNumber;
  if (ec == std::errc::result_out_of_range || std::isinf(value) ||
      (kind == TValueKind::Single && std::fabs(value) > std::numeric_limits<float>::max()))
    return TReading::OutOfRange;
  return TReading::Reads;
}

// "Settings.ini, строка 7: «ScreenWidth=abc»", the line cut where a very long one would hide the rest
// and its control bytes written as \xNN (a NUL would end the message before its reason).
std::string Quoted(int32_t lineNumber, std::string_view line) {
  constexpr size_t Shown = 60;
  std::string text = EscapedControls(Utf8Left(line, Shown));
  if (Utf8Length(line) > Shown) text += "…";
  return "Settings.ini, строка " + std::to_string(lineNumber) + ": «" + text + "»";
}

void Report(int32_t lineNumber, std::string_view line, std::string_view what, std::string_view taken) {
  AddLoadErrorWhole(Quoted(lineNumber, line) + " — " + std::string(what) + "; " + std::string(taken));
}

const TKnownKey* KnownKey(std::string_view key) {
  for (const TKnownKey& k : KnownKeys)
    if (k.Key == key) return &k;
  return nullptr;
}

// The line of the record that sets Key (the last one), or 0.
int32_t LineOf(std::string_view Key) {
  int32_t found = 0;
  for (int32_t i = 1; i <= Settings.Count(); ++i)
    if (Settings[i].Name == Key) found = i;
  return found;
}

// Lines that set nothing or set a value that does not read; returns the keys reported, so the
// range checks after do not say a second thing about the same line.
std::vector<std::string_view> ReportUnreadLines() {
  std::vector<std::string_view> reported;
  std::unordered_map<std::string_view, int32_t> lastLine;  // a file may hold 65,535 lines
  for (int32_t i = 1; i <= Settings.Count(); ++i) lastLine[Settings[i].Name] = i;
  for (int32_t i = 1; i <= Settings.Count(); ++i) {
    const TSettingRec& r = Settings[i];
    const TKnownKey* known = KnownKey(Trimmed(r.Name));
    if (known == nullptr && Trimmed(r.Name) != "LocomotiveType") continue;
    const size_t equals = r.Line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view afterEquals = Trimmed(std::string_view(r.Line).substr(equals + 1));
    if (r.Name != Trimmed(r.Name)) {
      Report(i, r.Line, "пробел перед «=»: строка не задаёт " + std::string(Trimmed(r.Name)), "строка пропущена");
      continue;
    }
    if (known == nullptr || i != lastLine[r.Name]) continue;  // a later line of the key wins anyway
    if (r.Value.empty() && !afterEquals.empty()) {
      Report(i, r.Line, "пробел после «=»: значение пусто", known->Taken);
      reported.push_back(known->Key);
    } else if (known->Kind != TValueKind::Text && !r.Value.empty()) {
      const TReading reading = ReadingOf(r.Value, known->Kind);
      if (reading == TReading::Reads) continue;
      if (reading == TReading::OutOfRange)
        Report(i, r.Line, "число вне пределов", known->Taken);
      else
        Report(i, r.Line, known->Kind == TValueKind::Whole ? "не целое число" : "не число (дробная часть пишется через точку)",
               known->Taken);
      reported.push_back(known->Key);
    }
  }
  return reported;
}

bool Reported(const std::vector<std::string_view>& reported, std::string_view key) {
  return std::find(reported.begin(), reported.end(), key) != reported.end();
}

// A value that reads but cannot be used: said, and replaced as Taken says.
void ReportUnusable(const std::vector<std::string_view>& reported, std::string_view key, std::string_view what,
                    std::string_view taken) {
  if (Reported(reported, key)) return;
  const int32_t line = LineOf(key);
  if (line > 0) Report(line, Settings[line].Line, what, taken);
}

// A Single key's value, or 0 as without the key when its line was reported (a value beyond a
// float would be an infinity: a brake valve aiming at it charges the pipe to the main reservoir).
float SingleValue(const std::vector<std::string_view>& reported, std::string_view key) {
  return Reported(reported, key) ? 0.0f : static_cast<float>(GetSetting(key).FloatValue);
}

void CopyKeys() {
  const std::vector<std::string_view> reported = ReportUnreadLines();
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
  // The hour is taken as written (the clock's first step past a day wraps it to midnight), but a
  // trainee who finds the run at night should know why.
  if (RunValues.ClockHour > 23)
    ReportUnusable(reported, "Hour", "час вне 0..23", "часы пойдут с полуночи");
  else if (RunValues.ClockHour < 0)
    ReportUnusable(reported, "Hour", "час вне 0..23", "принято как записано");
  Run.TimeOfDay += RunValues.ClockHour * 3600.0;
  RunValues.ClockMinute = get("Minute").IntValue;
  if (RunValues.ClockMinute < 0 || RunValues.ClockMinute > 59)
    ReportUnusable(reported, "Minute", "минуты вне 0..59", "прибавлены к часу как записано");
  Run.TimeOfDay += RunValues.ClockMinute * 60.0;
  Cfg.ScreenWidth = get("ScreenWidth").IntValue;
  Cfg.ScreenHeight = get("ScreenHeight").IntValue;
  // Every layout and the view's edge keys divide the screen by these: a size written but 0 or less
  // would turn the view round at the first tick. Without the keys the engine picks the size.
  const bool widthWritten = LineOf("ScreenWidth") > 0 && !GetSetting("ScreenWidth").Value.empty();
  const bool heightWritten = LineOf("ScreenHeight") > 0 && !GetSetting("ScreenHeight").Value.empty();
  const bool badWidth = Cfg.ScreenWidth <= 0 && (widthWritten || Reported(reported, "ScreenWidth"));
  const bool badHeight = Cfg.ScreenHeight <= 0 && (heightWritten || Reported(reported, "ScreenHeight"));
  if (badWidth) ReportUnusable(reported, "ScreenWidth", "ширина экрана не больше 0", TakenScreen);
  if (badHeight) ReportUnusable(reported, "ScreenHeight", "высота экрана не больше 0", TakenScreen);
  if (badWidth || badHeight) {
    Cfg.ScreenWidth = FallbackScreenWidth;
    Cfg.ScreenHeight = FallbackScreenHeight;
  }
  Cfg.ScreenFrequency = get("ScreenFrequency").IntValue;
  Cfg.StartMeter = get("StartMeter").IntValue;
  Cfg.ChargingPressure = SingleValue(reported, "ChargingPressure");
  Cfg.LocomotiveType = static_cast<int16_t>(get("LocomotiveType").IntValue & 0xFFFF);
  Cfg.Route = get("Route").IntValue;
  Cfg.RoutePath = get("RoutePath").Value;
  Cfg.WeakComputer = get("WeakComputer").IntValue != 0 ? 1 : 0;
  Cfg.TMdensity = SingleValue(reported, "TMdensity");
  Cfg.Scenery = static_cast<uint8_t>(get("scenery").IntValue & 0xFF);
  Cfg.StudentName = get("student").Value;
  Cfg.FullScreen = static_cast<uint8_t>(get("FullScreen").IntValue & 0xFF);
  Cfg.NoAir = static_cast<uint8_t>(get("NoAir").IntValue & 0xFF);
  Cfg.SceneryName = get("SceneryName").Value;
  RunValues.MultiPlayer = get("MultiPlayer").IntValue != 0 ? 1 : 0;

  Cfg.CompoundRest = 1.0 - Cfg.CompoundPercent;
  // Without a usable diameter the wheel speeds would become infinite and poison the dynamics.
  if (Cfg.WheelDiametr <= 0) {
    if (!Reported(reported, "WheelDiametr")) AddLoadError("WheelDiametr: неверный диаметр колеса, принято 1250 мм");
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

int32_t SettingLineOf(std::string_view Key) {
  int32_t line = LineOf(Key);
  if (line == 0)
    for (int32_t i = 1; i <= Settings.Count(); ++i)
      if (Trimmed(Settings[i].Name) == Key && Settings[i].Line.find('=') != std::string::npos) line = i;
  return line;
}

std::string QuotedSettingLine(int32_t LineNumber) {
  if (LineNumber < 1 || LineNumber > Settings.Count()) return "Settings.ini";
  return Quoted(LineNumber, Settings[LineNumber].Line);
}
