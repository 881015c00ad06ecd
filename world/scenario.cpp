/*
 * Reads the scenario file once and spreads it over Scenario, the settings, the clock, the track's
 * speed limits, the faults and the placed objects. LoadScenario takes two header lines in fixed
 * order, then passes each data line to the reader of the section it stands in. Readers of typed
 * fields pull them from a TScenarioLine, which remembers a refusal, and store their row only when
 * no field was refused. Segment numbers are checked against World.Track1, so the track must be
 * loaded first.
 */
#include "world/scenario.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "core/fault_tables.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "base/text_utils.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/objects.h"
#include "world/scenario_traffic.h"
#include "world/traffic.h"
#include "world/world_files.h"
#include "core/world_state.h"

TScenarioState Scenario;

// The section readers append, so without this reset the rows of an earlier load would stay in
// front of the new ones.
void ResetScenarioState() {
  Scenario.BriefingLines.clear();
  Scenario.RestrictionTexts.clear();
  Scenario.Timetable.Reset();
  // Rows count from 1, so this is the first entry, even while the table is still empty. The two
  // traffic indices start at 0, none in force, until a reader has stored a row.
  Scenario.TimetableIndex = 1;
  Scenario.OncomingTraffic.Reset();
  Scenario.OncomingTrafficIndex = 0;
  Scenario.RemovalSegments.Reset();
  Scenario.RemovalSpeeds.Reset();
  Scenario.RemovalIndex = 0;
  Scenario.ScenarioTroubles.Reset();
  Scenario.DepartureTime = 0;
  Scenario.RandomEventLevels = {};
  // Clears the event timers too, or one still armed could end an event of the next run.
  ResetScenarioTrafficState();
}

// Accepts two or three whole numbers split by dots and writes Day only on success. "10.02.30"
// gives (36000 + 120 + 30) / 86400, about 0.4184.
bool ParseScenarioTime(std::string_view Text, double& Day) {
  int32_t parts[3] = {0, 0, 0};
  int32_t count = 0;
  int32_t pos = 1;
  while (pos <= static_cast<int32_t>(Text.size()) && count < 4) {
    const std::optional<int32_t> v = ParseInt(GetToken(Text, '.', pos));
    // A fourth number arrives with count already at 3 and refuses the text.
    if (!v || *v < 0 || count == 3) return false;
    parts[count++] = *v;
  }
  // A closing dot leaves no further token for the loop, so it is tested here. The count test comes
  // first and keeps back() away from an empty text.
  if (count < 2 || Text.back() == '.') return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  Day = (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
  return true;
}

namespace {

// One scenario line being read: its file, its number and fields, and whether a field was refused.
struct TScenarioLine {
  // A reference, so the caller's file name must outlive the line.
  const std::string& File;
  size_t LineNo;
  std::vector<std::string> Fields;
  // Stays set once a field is refused. Readers test it before they store anything, because refused
  // fields come back as 0.
  bool Bad = false;

  const std::string& Field(size_t N) const {  // N from 1; a missing field is empty
    static const std::string none;
    return N >= 1 && N <= Fields.size() ? Fields[N - 1] : none;
  }
  // Reports the first refusal of a line and stays quiet about later ones, so a bad line gives one
  // error.
  void Refuse(size_t N, std::string_view What) {
    if (!Bad) AddLineError(File, LineNo, "поле " + std::to_string(N) + ": " + std::string(What));
    Bad = true;
  }
  // Lo and Hi are themselves allowed. The 0 of a refused field may lie outside the range, so the
  // result counts only while Bad is false.
  int32_t Int(size_t N, int64_t Lo, int64_t Hi) {
    const std::optional<int32_t> v = ParseInt(Field(N));
    if (!v) {
      Refuse(N, "неверное число");
      return 0;
    }
    if (*v < Lo || *v > Hi) {
      Refuse(N, "вне допустимого");
      return 0;
    }
    return *v;
  }
  double Real(size_t N) {
    const std::optional<double> v = ParseReal(Field(N));
    if (!v) Refuse(N, "неверное число");
    return v.value_or(0.0);
  }
  // A real the run keeps in single precision: beyond a float it would become an infinity.
  float Single(size_t N) {
    const double v = Real(N);
    // A NaN fails this comparison too, so it is refused along with values too large for a float.
    if (std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
    Refuse(N, "число вне пределов");
    return 0.0f;
  }
  double Time(size_t N) {
    double day = 0;
    if (!ParseScenarioTime(Field(N), day)) Refuse(N, "неверное время");
    return day;
  }
  // The upper end is the loaded track's count; with an empty track each number is refused.
  int32_t Segment(size_t N) { return Int(N, 1, World.Track1.Count()); }
};

std::string Folder;  // routes\<RoutePath>\scenaries\ while a file is read

// Header line 1: fields "*" keep the current value; nothing is applied unless every field reads.
void ReadHeader1(TScenarioLine& L) {
  if (L.Fields.size() < 14) L.Refuse(L.Fields.size() + 1, "нет поля");
  // Indexed by field number, so entry 0 stays unused. An entry without a value stands for "*" and
  // leaves its setting alone.
  std::array<std::optional<double>, 15> v;
  // Whole fields, but field 5 (adhesion) a double and 10 and 11 (the charging pressure, the cars'
  // leak) floats.
  enum TKind : uint8_t { Whole, Real, Single };
  constexpr TKind kind[15] = {Whole, Whole, Whole, Whole, Whole, Real,   Whole, Whole,
                              Whole, Whole, Single, Single, Whole, Whole, Whole};
  for (size_t n = 1; n <= 14 && !L.Bad; ++n) {
    if (L.Field(n) == "*") continue;
    if (kind[n] == Single) {
      v[n] = L.Single(n);
    } else if (kind[n] == Real) {
      v[n] = L.Real(n);
    } else {
      const std::optional<int32_t> i = ParseInt(L.Field(n));
      if (!i) L.Refuse(n, "неверное число");
      // A double holds any int32_t exactly, so whole fields lose nothing on their way through v.
      v[n] = i.value_or(0);
    }
  }
  // The ranges are tested before the first assignment below, so a bad hour cannot leave the header
  // half applied.
  if (!L.Bad && v[13] && (*v[13] < 0 || *v[13] > 23)) L.Refuse(13, "неверное время");
  if (!L.Bad && v[14] && (*v[14] < 0 || *v[14] > 59)) L.Refuse(14, "неверное время");
  if (!L.Bad && v[12] && (*v[12] < 0 || *v[12] > 255)) L.Refuse(12, "вне допустимого");
  if (L.Bad) return;

  auto toInt = [](double x) { return SatCast<int32_t>(x); };
  // The model and the car tables were built from the settings: another model is not loaded, and
  // the train can only be made shorter.
  if (v[1] && toInt(*v[1]) != Cfg.LocomotiveType)
    AddLineError(L.File, L.LineNo, "поле 1: тип локомотива не совпадает с настройками, не принят");
  // A refused wagon count keeps the present one, yet the other fields of the line are still
  // applied.
  if (v[2]) {
    if (toInt(*v[2]) > RunValues.WagonsAmount || *v[2] < 0)
      AddLineError(L.File, L.LineNo, "поле 2: вагонов больше, чем в настройках, оставлено " +
                                         std::to_string(RunValues.WagonsAmount));
    else
      RunValues.WagonsAmount = toInt(*v[2]);
  }
  if (v[3]) RunValues.WagonsWithCondition = toInt(*v[3]);
  // Called after both wagon fields are in, so that it works on the new numbers.
  LimitTrainSize();
  if (v[4]) Cfg.BrakePressureOn100 = toInt(*v[4]);
  if (v[5]) Cfg.Adhesion = *v[5];
  if (v[6]) Cfg.CompoundPercent = toInt(*v[6]);
  if (v[7]) Cfg.WheelDiametr = toInt(*v[7]);
  if (v[8]) Cfg.SpeedometerWearFactor = toInt(*v[8]);
  if (v[9]) Cfg.StartMeter = toInt(*v[9]);
  if (v[10]) Cfg.ChargingPressure = static_cast<float>(*v[10]);
  if (v[11]) Cfg.TMdensity = static_cast<float>(*v[11]);
  if (v[12]) Cfg.NoAir = static_cast<uint8_t>(toInt(*v[12]));
  if (v[13]) RunValues.ClockHour = toInt(*v[13]);
  if (v[14]) RunValues.ClockMinute = toInt(*v[14]);
  // Worked out even when both clock fields are "*", from the hour and minute then in force: 10 and
  // 2 give 36120 seconds.
  Run.TimeOfDay = RunValues.ClockHour * 3600.0 + RunValues.ClockMinute * 60.0;
}

// Header line 2: departure, the ten levels, the no-reset flag; it holds the exit signal closed.
void ReadHeader2(TScenarioLine& L) {
  const int32_t hour = L.Int(1, 0, 23);
  const int32_t minute = L.Int(2, 0, 59);
  std::array<int16_t, RandomEventLevelCount + 1> levels{};
  // Level k stands in field k + 2, so levels 1 to 10 take fields 3 to 12 and slot 0 stays unused.
  for (int32_t k = 1; k <= RandomEventLevelCount; ++k)
    levels[static_cast<size_t>(k)] = static_cast<int16_t>(L.Int(static_cast<size_t>(k + 2), INT16_MIN, INT16_MAX));
  if (L.Bad) return;
  Scenario.DepartureTime = hour * 3600.0 + minute * 60.0;
  Scenario.RandomEventLevels = levels;
  // Bad has been tested by now, so field 13 cannot refuse the line.
  World.NoTroubleReset = ParseLeadingInt(L.Field(13)) != 0 ? 1 : 0;
  // The signal stays held until StepScenario clears the event around DepartureTime. A refused
  // header sets neither of the two.
  InstructorEventState(EventExitSignal) = 1;
}

// A planned arrival of "00.00" is stored as 0, which RecordTimetable takes as no arrival to wait
// for.
void ReadTimetable(TScenarioLine& L) {
  TTimetableEntry e;
  e.Segment = L.Segment(1);
  e.StationName = Utf8Left(L.Field(2), 25);
  e.Arrival = L.Time(3);
  e.Departure = L.Time(4);
  if (!L.Bad) Scenario.Timetable.Append() = e;
}

// "<km>ПК<picket>" of segment S's line coordinate.
std::string Picket(int32_t S) {
  // Coordinate 12345 gives c = 12.345: kilometre 12 + 1 = 13 and picket Round(3.45) = 3, so
  // "13ПК3".
  const double c = World.Track1[S].Coordinate / 1000.0;
  return std::to_string(Trunc(c) + 1) + "ПК" + std::to_string(Round(Frac(c) * 10));
}

// A full list drops the text alone; the limits and boards that ReadRestriction has set by then
// stay.
void AddRestrictionText(TScenarioLine& L, const std::string& Text) {
  if (static_cast<int32_t>(Scenario.RestrictionTexts.size()) >= MaxRestrictionTexts) {
    AddLineError(L.File, L.LineNo, "больше " + std::to_string(MaxRestrictionTexts) + " строк ограничений, текст не принят");
    return;
  }
  Scenario.RestrictionTexts.push_back(Utf8Left(Text, 50));
}

// A line starting with ':' is finished text and touches no track. Another line gives two segments,
// in either order, and the speed between them. front() is valid because LoadScenario skips empty
// lines.
void ReadRestriction(TScenarioLine& L, const std::string& Line) {
  if (Line.front() == ':') {
    AddRestrictionText(L, Line);
    return;
  }
  const int32_t a = L.Segment(1);
  const int32_t speed = L.Int(2, 0, 255);
  const int32_t b = L.Segment(3);
  if (L.Bad) return;
  // Each segment draws its own 0 to 4 km/h on top, so 60 becomes 60 to 64. The cap keeps 253 + 4
  // from wrapping to 1 in the byte.
  for (int32_t s = std::min(a, b); s <= std::max(a, b); ++s)
    World.Track1[s].SpeedLimit = static_cast<uint8_t>(std::min(255, speed + Random(5)));
  const int32_t dir = Train.TravelDirection;
  // This board is left out in one case of five, the pair below in one of ten. With a = 100 and
  // direction 1 the yellow board goes to segment 85 and the first of the pair to 99.
  if (Random(5) > 0) AddTracksideObject("yellow_board", a - 15 * dir, 3.0);
  if (Random(10) > 0) {
    AddTracksideObject("nachalo_board", a - dir, 3.0);
    AddTracksideObject("konec_board", b, 3.0);
  }
  // The text gives the speed from the file, not the slightly higher ones drawn for the segments.
  AddRestrictionText(L, ": " + Picket(a) + " - " + Picket(b) + "         :  ДО ОТМ  :    " +
                            std::to_string(speed));
}

// Keeps the raw line, tabs included, since the text is shown and not split into fields.
void ReadBriefing(TScenarioLine& L, const std::string& Line) {
  if (static_cast<int32_t>(Scenario.BriefingLines.size()) >= MaxBriefingLines) {
    AddLineError(L.File, L.LineNo, "больше " + std::to_string(MaxBriefingLines) + " строк, строка не принята");
    return;
  }
  Scenario.BriefingLines.push_back(Utf8Left(Line, 100));
}

void ReadLocTrouble(TScenarioLine& L) {
  const int32_t id = L.Int(1, INT32_MIN, INT32_MAX);
  const int32_t kind = L.Int(2, tkBreak, tkLeak);
  // The bounds match the 16-bit delay of AddTrouble, so the cast below keeps the value.
  const int32_t delay = L.Int(3, INT16_MIN, INT16_MAX);
  if (!L.Bad) AddTrouble(id, static_cast<uint8_t>(kind), static_cast<int16_t>(delay));
}

// The distances count from the own train's head, so the place depends on where the train stands
// during loading.
void ReadStatic(TScenarioLine& L) {
  const double ahead = L.Real(2);
  const double side = L.Real(3);
  if (!L.Bad) AddStaticObject(L.Field(1), ahead, side);
}

void ReadRemoval(TScenarioLine& L) {
  // Segments are stored in 16 bits, so on a longer track the numbers end at 32767.
  const int32_t segment = L.Int(1, 1, std::min(World.Track1.Count(), int32_t{INT16_MAX}));
  const int32_t speed = L.Int(2, INT16_MIN, INT16_MAX);
  if (L.Bad) return;
  if (Scenario.RemovalSegments.Count() >= INT16_MAX) {
    L.Refuse(1, "слишком много строк");
    return;
  }
  // The two tables are parallel: row n of one belongs to row n of the other, so they must grow
  // together.
  Scenario.RemovalSegments.Append() = static_cast<int16_t>(segment);
  Scenario.RemovalSpeeds.Append() = static_cast<int16_t>(speed);
  // Puts the first row in force; LoadScenario also takes the 1 as its sign to place the traffic
  // train.
  Scenario.RemovalIndex = 1;
}

void ReadOncoming(TScenarioLine& L) {
  TSceneryOncomingTraffic t;
  // The value is dropped, but a field that is not a whole number still refuses the line.
  L.Int(1, INT32_MIN, INT32_MAX);  // read and not used
  const int32_t hour = L.Int(2, 0, 23);
  const int32_t minute = L.Int(3, 0, 59);
  t.Time = hour * 3600.0 + minute * 60.0;
  // From km/h to m/s: 72 gives 20.
  t.Speed = static_cast<float>(L.Single(4) / 3.6);
  t.Coordinate = L.Int(5, INT32_MIN, INT32_MAX);
  // Vehicle j takes fields 4 + 2j (name) and 5 + 2j (spacing): 6 and 7, then 8 and 9. The first
  // empty name ends the loop, and a missing field reads as empty. With names in 6 and 8, j stops
  // at 3 and the count is 2.
  int32_t j = 1;
  for (; !L.Field(static_cast<size_t>(4 + 2 * j)).empty(); ++j) {
    const size_t spacing = static_cast<size_t>(5 + 2 * j);
    if (j > MaxOncomingVehicles) continue;  // read and dropped
    t.VehicleNames[static_cast<size_t>(j)] = L.Field(spacing - 1);
    if (!L.Field(spacing).empty()) t.VehicleValues[static_cast<size_t>(j)] = L.Single(spacing);
  }
  // j goes on counting past the vehicles that are kept, hence the cap.
  t.VehicleCount = static_cast<uint8_t>(std::min(j - 1, MaxOncomingVehicles));
  if (L.Bad) return;
  if (Scenario.OncomingTraffic.Count() >= MaxOncomingEntries) {
    L.Refuse(1, "больше " + std::to_string(MaxOncomingEntries) + " встречных поездов");
    return;
  }
  Scenario.OncomingTraffic.Append() = t;
  Scenario.OncomingTrafficIndex = 1;
}

void ReadRef(TScenarioLine& L) {
  for (size_t n = 2; n <= 4; ++n) {
    // The night texture is optional, so a line may end after field 3.
    if (n == 4 && L.Field(4).empty()) break;
    if (!IsSafeDataName(L.Field(n))) L.Refuse(n, "недопустимое имя файла");
  }
  if (L.Bad) return;
  AddObjectKind(L.Fields, Folder, "не найдена модель ", "не найдена текстура ");
}

void ReadTroubleByPlace(TScenarioLine& L) {
  const int32_t segment = ParseLeadingInt(L.Field(1));
  const int32_t event = ParseLeadingInt(L.Field(2));
  const int32_t value = ParseLeadingInt(L.Field(3));
  // Segment must fit the 16-bit field of the row as well as lie on the track.
  if (!World.Track1.Contains(segment) || segment > INT16_MAX) L.Refuse(1, "нет отрезка " + std::to_string(segment));
  if (event < 1 || event > 70) L.Refuse(2, "нет события " + std::to_string(event));
  if (value < 0 || value > 255) L.Refuse(3, "вне допустимого");
  if (!L.Bad && Scenario.ScenarioTroubles.Count() >= MaxScenarioTroubles) L.Refuse(1, "слишком много строк");
  if (L.Bad) return;
  TScenarioTrouble& t = Scenario.ScenarioTroubles.Append();
  t.Segment = static_cast<int16_t>(segment);
  t.EventIndex = static_cast<uint8_t>(event);
  t.Value = static_cast<uint8_t>(value);
}

using TSectionReader = void (*)(TScenarioLine&, const std::string&);

struct TSection {
  const char* Name;
  TSectionReader Read;
};

// Headings are compared whole, so case and spaces must match. Readers that do not need the raw
// line are wrapped in lambdas without captures, which convert to the plain function pointer.
const TSection Sections[] = {
    {"[timetable]", [](TScenarioLine& L, const std::string&) { ReadTimetable(L); }},
    {"[restrictions]", ReadRestriction},
    {"[briefing]", ReadBriefing},
    {"[loc_troubles]", [](TScenarioLine& L, const std::string&) { ReadLocTrouble(L); }},
    {"[static]", [](TScenarioLine& L, const std::string&) { ReadStatic(L); }},
    {"[removal traffic]", [](TScenarioLine& L, const std::string&) { ReadRemoval(L); }},
    {"[oncoming traffic]", [](TScenarioLine& L, const std::string&) { ReadOncoming(L); }},
    {"[ref]", [](TScenarioLine& L, const std::string&) { ReadRef(L); }},
    {"[troubles]", [](TScenarioLine& L, const std::string&) { ReadTroubleByPlace(L); }},
};

}  // namespace

// Expects a reset Scenario, a loaded track and the own train in place, since readers check
// segments against the track and place objects by the train.
void LoadScenario() {
  const std::optional<std::string> route = RouteFolder();
  if (!route) return;
  // The name becomes part of a path, so it is checked before the file is opened.
  if (!IsSafeDataName(Cfg.SceneryName)) {
    AddLoadError("недопустимое имя сценария " + Cfg.SceneryName);
    return;
  }
  // Set before the first line is read, because ReadRef adds its kinds relative to it.
  Folder = *route + "\\scenaries\\";
  const std::string file = Folder + Cfg.SceneryName;
  const std::optional<std::vector<std::string>> lines = LoadTextLines(file);
  if (!lines) return;

  size_t n = 0;
  // Blank lines and lines starting with ';' may stand before either header. A missing header ends
  // the load, while a refused one is reported and reading goes on.
  for (int32_t header = 1; header <= 2; ++header) {
    while (n < lines->size() && ((*lines)[n].empty() || (*lines)[n].front() == ';')) ++n;
    if (n >= lines->size()) {
      AddLoadError(file + ": нет строки заголовка " + std::to_string(header));
      return;
    }
    TScenarioLine line{file, n + 1, SplitTabFields((*lines)[n])};
    if (header == 1)
      ReadHeader1(line);
    else
      ReadHeader2(line);
    ++n;
  }

  TSectionReader reader = nullptr;
  for (; n < lines->size(); ++n) {
    const std::string& text = (*lines)[n];
    if (text.empty()) continue;
    if (text.front() == '[') {
      // An unknown heading leaves no reader, so its lines are passed over without an error until
      // the next known one.
      reader = nullptr;
      for (const TSection& s : Sections)
        if (text == s.Name) reader = s.Read;
      continue;
    }
    if (reader == nullptr) continue;
    TScenarioLine line{file, n + 1, SplitTabFields(text)};
    reader(line, text);
  }

  // Removal rows also say where the traffic train starts: its first vehicle goes to the X1, Y1, Z1
  // of row 1's segment, which ReadRemoval has checked against the track.
  if (Scenario.RemovalIndex == 1) {
    TTrafficTrain& t = Traffic.TrafficTrain;
    const int32_t segment = Scenario.RemovalSegments[1];
    t.Segment = segment;
    const TTrackSegment& s = World.Track1[segment];
    t.Vehicles[1].X = s.X1, t.Vehicles[1].Y = s.Y1, t.Vehicles[1].Z = s.Z1;
  }
}
