/*
 * Writes the recorder strip of a run: a header, then a row whenever the sampled values have
 * changed enough, then a trailer with energy use, faults and jumpers. The header call opens the
 * file, and every later line goes through WriteStripLine, which drops text while no file is open,
 * so a strip that could not be created does not stop the run. The last written row is kept in
 * Strip and decides whether the next sample is due. Text is built as UTF-8 and converted to CP1251
 * only when written.
 */
#include "app/strip_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/brake_valves.h"
#include "core/fault_tables.h"
#include "base/cp1251.h"
#include "base/load_errors.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "app/sim_thread.h"
#include "base/pascal.h"
#include "engine/paths.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"

namespace {

std::FILE* StripFile = nullptr;
std::string StripPathText;
// Set at the first failed write and cleared when the next file is created; until then further
// lines are dropped without another error.
bool WriteFailed = false;

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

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
  return TwoDigits(Now.tm_mday) + "." + TwoDigits(Now.tm_mon + 1) + "." +
         std::to_string(Now.tm_year + 1900);
}

// The hour is not padded, while minutes and seconds are: 9.05.07. Dots stand in for colons because
// the text is also part of the file name.
std::string StripTimeText(const std::tm& Now) {
  return std::to_string(Now.tm_hour) + "." + TwoDigits(Now.tm_min) + "." + TwoDigits(Now.tm_sec);
}

// Copy 1 has no suffix; copy 2 ends in "_2" before the extension.
std::string StripFileName(const std::tm& Now, int32_t Copy) {
  const std::string copy = Copy > 1 ? "_" + std::to_string(Copy) : std::string();
  return "strips\\" + StripDateText(Now) + "_" + StripTimeText(Now) + copy + ".dat";
}

std::vector<std::string> StripHeaderLines(const TStripHeader& H) {
  std::string scenery;
  switch (H.Scenery) {
    case 0: scenery = "НЕТ"; break;
    case 1: scenery = "Пассажирский"; break;
    case 2: scenery = "Скорый"; break;
    case 3: scenery = "Скоростной"; break;
    default: scenery = H.SceneryName; break;
  }
  // Widened to 64 bits so the products below cannot overflow. Weight and axles are fixed multiples
  // of the count, not the train's real mass: 10 wagons give 600 and 40.
  const int64_t n = H.WagonsAmount;
  return {
      "Дата " + H.Date + " " + H.Time,
      "Курсант " + H.StudentName,
      StripLocomotiveLine(H.LocomotiveType),
      std::to_string(n) + " Вагонов,Вес " + std::to_string(n * 60) + "," + std::to_string(n * 4) +
          " осей",
      H.RoutePath + (H.Route == 1 ? ",нечётное" : ",чётное"),
      "Начало " + std::to_string(H.StartCoordinate) + " Сц.:" + scenery,
  };
}

bool StripRowDue(const TStripSample& Now, const TStripRecord& Last, bool Force, double WheelRatio,
                 int32_t ClockMinute) {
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
  // Infinity and NaN would otherwise be written as words in a numeric column.
  if (!std::isfinite(Value)) Value = 0.0;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, 3);
  // Reached when the digits do not fit the buffer, as for a value around 1e100.
  if (ec != std::errc()) return "0.000";
  std::string s(buf, end);
  // A small negative such as -0.0004 rounds to "-0.000"; the sign is dropped.
  if (s == "-0.000") s = "0.000";
  return s;
}

// The field order is the file format: the speed limit comes last, after the mark, and the last
// field ends with a semicolon too.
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
  std::string s = "Неисправности:";
  for (const TStripFault& f : Faults) {
    // Lists only faults already in force, with a kind from 0 to 3; one still counting down is left
    // out.
    if (f.Delay != 0 || f.Kind < 0 || f.Kind > 3) continue;
    s += TroubleKindWord(f.Kind) + std::to_string(f.Id) + ";";
  }
  s += " Перемычки:";
  for (const TStripJumper& j : Jumpers) {
    // Both ends on the same wire connect nothing new. Wires 12 and 40 are written as "12x40;".
    if (j.Wire1 == j.Wire2) continue;
    s += std::to_string(j.Wire1) + "x" + std::to_string(j.Wire2) + ";";
  }
  return s;
}

namespace {

enum class TCreate { Created, Exists, Failed };

// Creates the file only when no file of that name exists ("x": O_EXCL), so a strip already there,
// of another run started in the same second, is never truncated.
TCreate CreateStripFile(const std::string& PathText) {
  // Closes a strip still open, so its handle is not lost when StripFile is assigned below. After a
  // failure of any kind no file is open.
  CloseStripFile();
  const auto path = ResolvePath(PathText);
  if (!path) return TCreate::Failed;
  std::error_code ec;
  // The error code is not examined: if the folder really is missing, fopen fails and reports it.
  std::filesystem::create_directories(path->parent_path(), ec);
  StripFile = std::fopen(path->c_str(), "wbxe");
  // errno has to be read right after fopen, before another call can change it. EEXIST is kept
  // apart because only then is another name worth trying.
  if (StripFile == nullptr) return errno == EEXIST ? TCreate::Exists : TCreate::Failed;
  StripPathText = PathText;
  WriteFailed = false;
  return TCreate::Created;
}

}  // namespace

bool OpenStripFile(const std::string& PathText) {
  switch (CreateStripFile(PathText)) {
    case TCreate::Created: return true;
    case TCreate::Exists: AddLoadError("файл ленты " + PathText + " уже есть, лента не пишется"); return false;
    case TCreate::Failed: break;
  }
  AddLoadError("не удалось создать файл ленты " + PathText);
  return false;
}

// Returns the name used, or empty after adding a load error. Only a name already taken moves on to
// the next copy; any other failure ends the search at once.
std::string OpenNewStripFile(const std::tm& Now) {
  for (int32_t copy = 1; copy <= MaxStripCopies; ++copy) {
    const std::string name = StripFileName(Now, copy);
    switch (CreateStripFile(name)) {
      case TCreate::Created: return name;
      case TCreate::Exists: continue;
      case TCreate::Failed: AddLoadError("не удалось создать файл ленты " + name); return "";
    }
  }
  AddLoadError("не удалось создать файл ленты: " + StripFileName(Now) + " и ещё " +
               std::to_string(MaxStripCopies - 1) + " имён той же секунды уже есть");
  return "";
}

bool StripFileOpen() { return StripFile != nullptr; }

void WriteStripLine(std::string_view Text, bool LineEnd) {
  if (StripFile == nullptr || WriteFailed) return;
  std::string bytes = Utf8ToCp1251(Text);
  if (LineEnd) bytes += "\r\n";
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), StripFile) == bytes.size();
  // Flushing each line hands it to the system straight away, so if the program dies the rows up to
  // then are in the file, and a full disk shows at the line that hit it.
  if (!written || std::fflush(StripFile) != 0) {
    // A full disk must not stop the run; it is said once, in errors.log.
    WriteFailed = true;
    AddLoadError("ошибка записи файла ленты " + StripPathText);
  }
}

void CloseStripFile() {
  if (StripFile != nullptr) std::fclose(StripFile);
  // Cleared so that a second close does nothing and later lines are dropped.
  StripFile = nullptr;
}

void WriteStripHeader() {
  // The name comes from an earlier clock reading than the date line, so the two may differ by a
  // second.
  if (OpenNewStripFile(LocalNow()).empty()) return;
  const std::tm now = LocalNow();  // taken again for the first line
  TStripHeader h;
  h.Date = StripDateText(now);
  h.Time = StripTimeText(now);
  h.StudentName = Cfg.StudentName;
  h.LocomotiveType = Cfg.LocomotiveType;
  h.WagonsAmount = RunValues.WagonsAmount;
  h.RoutePath = Cfg.RoutePath;
  h.Route = Cfg.Route;
  h.StartCoordinate = World.Track1[Sim.StartSegment].Coordinate;
  h.Scenery = Cfg.Scenery;
  h.SceneryName = Cfg.SceneryName;
  for (const std::string& line : StripHeaderLines(h)) WriteStripLine(line);
}

void WriteStripRecord() {
  // The recorder of the VL80t and the VL82 is geared for a 1.5 times larger wheel.
  const double k = Cfg.LocomotiveType == LocoVl80t || Cfg.LocomotiveType == LocoVl82 ? 1.5 : 1.0;
  TStripSample now;
  // The wheel speed of a finished traction step; while one runs, the speed last taken.
  float wheel = 0.0f;
  // The lambda fills a local, not Strip, because a read overlapped by a new traction step must be
  // thrown away; only a true result is copied over.
  if (ReadFinishedMotors([&] { wheel = Gear.Wheelsets[1].WheelSpeedKmh; })) Strip.WheelSpeedKmh = wheel;
  now.Speed = k * Strip.WheelSpeedKmh;
  now.EpkHold = Safety.EpkHold;
  now.AlsnLamp = static_cast<uint8_t>(CabIndications.AlsnLamp);
  now.Pressure = Gear.Sections[1].AirDistributor.BrakePipe.Pressure;
  now.Mark = Train.StripMark;
  now.SpeedLimit = World.Track1[Train.TrackPos].SpeedLimit;
  // LastStripRow changes only below this point, so skipped samples never become the basis for
  // comparison.
  if (!StripRowDue(now, Strip.LastStripRow, Strip.StripForceRow != 0, Cfg.WheelRatio, RunValues.ClockMinute)) return;
  // Cleared only once a row is certain, so one request forces exactly one row.
  Strip.StripForceRow = 0;
  Strip.LastStripRow = MakeStripRow(now, Train.Distance, Strip.StripDistanceOffset, Run.TimeOfDay);
  WriteStripLine(FormatStripRow(Strip.LastStripRow));
}

void WriteStripTrailer() {
  std::vector<double> energies;
  for (const TSection& s : Gear.Sections) energies.push_back(s.Energy);
  std::vector<TStripFault> faults;
  // Goes through a snapshot because stage A counts these delays down, in real-time mode on another
  // thread.
  for (const TTrouble& t : Faults.Troubles.Snapshot()) faults.push_back({t.Kind, t.Id, t.Delay});
  std::vector<TStripJumper> jumpers;
  for (const TJumper& j : Cab.Jumpers) {
    if (j.ToTerminal == 0) continue;  // still being dragged: not placed
    // Terminals are turned into the wires they sit on, which is what the faults line prints.
    jumpers.push_back({Cab.Terminals[j.FromTerminal].WireId, Cab.Terminals[j.ToTerminal].WireId});
  }
  WriteStripLine(StripEnergyLine(energies));
  // The last line of the file is left without a line end.
  WriteStripLine(StripFaultsLine(faults, jumpers), false);
  CloseStripFile();
}
