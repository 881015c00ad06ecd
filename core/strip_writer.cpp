/*
 * Builds the speed recorder's strip as text and writes it to a file. StripRowDue compares a sample
 * with an earlier row, MakeStripRow rounds the sample into a record, and FormatStripRow turns the
 * record into a line. The text is built in UTF-8 and converted to code page 1251 only in
 * WriteStripLine. Lines go out only between a successful OpenStripFile and CloseStripFile; at
 * other times WriteStripLine does nothing.
 */
#include "core/strip_writer.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/cp1251.h"
#include "core/load_errors.h"
#include "core/paths.h"
#include "core/pascal.h"

TStripState Strip;

namespace {

std::ofstream StripFile;
std::string StripPathText;
// Set by the first failed write and cleared by the next successful open, so one file gives at most
// one write error.
bool WriteFailed = false;

std::string TwoDigits(int Value) {
  std::string s = std::to_string(Value);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

void ResetStripState() {
  Strip = TStripState{};
  CloseStripFile();
}

std::string StripDateText(const std::tm& Now) {
  // tm_mon counts from 0 and tm_year from 1900: day 5, month 0, year 124 gives "05.01.2024".
  return TwoDigits(Now.tm_mday) + "." + TwoDigits(Now.tm_mon + 1) + "." +
         std::to_string(Now.tm_year + 1900);
}

std::string StripTimeText(const std::tm& Now) {
  // The hour is not padded, so 7:05:09 gives "7.05.09". Dots are used because Windows does not
  // allow a colon in a file name.
  return std::to_string(Now.tm_hour) + "." + TwoDigits(Now.tm_min) + "." + TwoDigits(Now.tm_sec);
}

std::string StripFileName(const std::tm& Now) {
  return "strips\\" + StripDateText(Now) + "_" + StripTimeText(Now) + ".dat";
}

std::vector<std::string> StripHeaderLines(const TStripHeader& H) {
  std::string loco;
  switch (H.LocomotiveType) {
    case 523: loco = "ЧС4"; break;
    case 524: loco = "ЧС4 КВР"; break;
    case 812: loco = "ЧС8"; break;
    case 882: loco = "ВЛ82м"; break;
    case 880: loco = "ВЛ80т"; break;
    case 1462: loco = "М62"; break;
    default: loco = "___"; break;
  }
  std::string scenery;
  switch (H.Scenery) {
    case 0: scenery = "НЕТ"; break;
    case 1: scenery = "Пассажирский"; break;
    case 2: scenery = "Скорый"; break;
    case 3: scenery = "Скоростной"; break;
    default: scenery = H.SceneryName; break;
  }
  // Widened to 64 bits before the products below; 50 cars give a weight of 3000 and 200 axles.
  const int64_t n = H.WagonsAmount;
  return {
      "Дата " + H.Date + " " + H.Time,
      "Курсант " + H.StudentName,
      "Локомотив " + loco,
      std::to_string(n) + " Вагонов,Вес " + std::to_string(n * 60) + "," + std::to_string(n * 4) +
          " осей",
      H.RoutePath + (H.Route == 1 ? ",нечётное" : ",чётное"),
      "Начало " + std::to_string(H.StartCoordinate) + " Сц.:" + scenery,
  };
}

bool StripRowDue(const TStripSample& Now, const TStripRecord& Last, bool Force, double WheelRatio,
                 int32_t ClockMinute) {
  // The comparison is with Last, not with the previous sample, so slow changes add up: a pressure
  // drifting by 0.02 a sample is due at the third, when it is 0.06 away. Distance and time alone
  // do not make a row due.
  return Force || std::fabs(Now.Speed - Last.Speed) > WheelRatio || Now.EpkHold != Last.EpkHold ||
         Now.AlsnLamp != Last.AlsnLamp || Now.Mark != Last.Mark ||
         Now.SpeedLimit != Last.SpeedLimit ||
         std::fabs(Now.Pressure - Last.Pressure) > 0.05f || ClockMinute == 29;
}

TStripRecord MakeStripRow(const TStripSample& Now, double Distance, int32_t DistanceOffset,
                          double TimeOfDay) {
  TStripRecord row;
  row.Distance = DistanceOffset + Distance;
  row.Speed = RoundTo<int16_t>(Now.Speed);
  row.SpeedLimit = Now.SpeedLimit;
  row.EpkHold = Now.EpkHold;
  row.AlsnLamp = Now.AlsnLamp;
  row.Time = RoundTo<int32_t>(TimeOfDay);
  row.Pressure = Now.Pressure;
  row.Mark = static_cast<uint8_t>(Now.Mark);
  return row;
}

std::string FixedThree(double Value) {
  // to_chars writes a point whatever the locale is. Infinity and NaN become 0, and a number too
  // long for the buffer gives "0.000".
  if (!std::isfinite(Value)) Value = 0.0;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0.000";
  std::string s(buf, end);
  // A tiny negative value such as -0.0004 rounds to "-0.000"; the sign is dropped.
  if (s == "-0.000") s = "0.000";
  return s;
}

// The field order is the file format, with the speed limit last:
// "1200.500;60;1;3;3600;5.000;0;80;" is 1200.5 m, 60 km/h, hold on, lamp 3, 3600 s, pressure 5, no
// mark, limit 80.
std::string FormatStripRow(const TStripRecord& R) {
  std::string s;
  s += FixedThree(R.Distance) + ";";
  s += std::to_string(R.Speed) + ";";
  s += std::to_string(R.EpkHold) + ";";
  s += std::to_string(R.AlsnLamp) + ";";
  s += std::to_string(R.Time) + ";";
  s += FixedThree(R.Pressure) + ";";
  s += std::to_string(R.Mark) + ";";
  s += std::to_string(R.SpeedLimit) + ";";
  return s;
}

std::string StripEnergyLine(const std::vector<double>& SectionEnergies) {
  std::string s = "Расход эл.эн. ";
  for (double e : SectionEnergies) s += std::to_string(Round(e)) + " ";
  return s + "кВт/ч";
}

std::string StripFaultsLine(const std::vector<TStripFault>& Faults,
                            const std::vector<TStripJumper>& Jumpers) {
  static const char* const KindWords[] = {"разрыв ", "замыкание ", "земля ", "утечка "};
  std::string s = "Неисправности:";
  for (const TStripFault& f : Faults) {
    // Faults with a delay still set are left out, and the range test keeps Kind inside the four
    // words above.
    if (f.Delay != 0 || f.Kind < 0 || f.Kind > 3) continue;
    s += KindWords[f.Kind] + std::to_string(f.Id) + ";";
  }
  s += " Перемычки:";
  for (const TStripJumper& j : Jumpers) {
    if (j.Wire1 == j.Wire2) continue;
    s += std::to_string(j.Wire1) + "x" + std::to_string(j.Wire2) + ";";
  }
  return s;
}

bool OpenStripFile(const std::string& PathText) {
  CloseStripFile();
  const auto path = ResolvePath(PathText);
  std::error_code ec;
  // An error here is not reported by itself; without the folder the open below fails and gives the
  // message.
  if (path) std::filesystem::create_directories(path->parent_path(), ec);
  // Binary mode keeps the "\r\n" of WriteStripLine as written, and an existing file is emptied.
  if (path) StripFile.open(*path, std::ios::binary | std::ios::trunc);
  if (!path || !StripFile.is_open()) {
    StripFile = std::ofstream();
    AddLoadError("не удалось создать файл ленты " + PathText);
    return false;
  }
  StripPathText = PathText;
  WriteFailed = false;
  return true;
}

bool StripFileOpen() { return StripFile.is_open(); }

void WriteStripLine(std::string_view Text, bool LineEnd) {
  if (!StripFile.is_open() || WriteFailed) return;
  StripFile << Utf8ToCp1251(Text);
  if (LineEnd) StripFile << "\r\n";
  // Flushing on each call hands the line to the system at once and shows a write error here rather
  // than at closing.
  if (!StripFile.flush()) {
    // A full disk must not stop the run; it is said once, in errors.log.
    WriteFailed = true;
    AddLoadError("ошибка записи файла ленты " + StripPathText);
  }
}

void CloseStripFile() {
  if (StripFile.is_open()) StripFile.close();
  // A new stream drops error flags left by a failed write, which would otherwise stay set after
  // closing.
  StripFile = std::ofstream();
}
