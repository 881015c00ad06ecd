#include "cab/overlays.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <cstdio>
#include <string>

#include "base/sound_slots.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/circuit_solver.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "cab/input.h"
#include "base/pascal.h"
#include "core/resources.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/world_state.h"
#include "core/cab_controls.h"
#include "devices/message_log.h"
#include "world/scenario.h"
#include "world/traffic.h"

TOverlayState Overlay;

void ResetOverlayState() { Overlay = TOverlayState{}; }

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr uint32_t White = 0xFFFFFF;
// The debug block's bottom: what is drawn with it starts below. Its top leaves the cab view's top
// line (the VL82's and the VL80t's handle positions, drawn with the cab before the block) uncovered.
constexpr int32_t DebugBlockTop = 20, DebugBlockHeight = 150;

void Text(double X, double Y, const std::string& S, uint32_t Colour, int32_t Alpha, double Scale) {
  DrawText2D(Res.Font2D, X, Y, S.c_str(), Colour, Alpha, Scale);
}

// V rounded to a whole number, as text.
std::string RoundedText(double V) { return std::to_string(Round(V)); }

// V with Decimals decimals, as text.
std::string DecimalsText(double V, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", Decimals, V);
  return buffer;
}

// A side view of the train on the grade: the cars from the last to the first, then the sections.
void DrawTrainDiagram() {
  const int32_t w = Sim.TrainDiagramCellWidth;
  Overlay.TrainDiagramY = Overlay.TrainDiagramBaseY;
  auto bar = [w](double X, double Pitch, uint32_t Colour) {
    Overlay.TrainDiagramY -= static_cast<int32_t>(Round(std::sin(14 * Pitch) * w));
    DrawTexture2D(0, X, Overlay.TrainDiagramY + 10 + DebugBlockTop, w, w / 6, static_cast<double>(-Round(Pitch * 180 / Pi * 20)), 150,
                  Colour, 0, 0, 0);
  };
  const int32_t wagons = RunValues.WagonsAmount;
  for (int32_t k = 1; k <= wagons; ++k)
    bar((w + 2) * k + 10, Traffic.Wagons[static_cast<size_t>(wagons - k + 1)].Pitch, 0xFF00);
  const int32_t sections = Gear.Sections.Count();
  for (int32_t s = 1; s <= sections; ++s)
    bar((w + 2) * (wagons + s) + 10, Gear.Sections[sections - s + 1].Pitch, 0x3333FF);
  Overlay.TrainDiagramBaseY -= Overlay.TrainDiagramY;
  if (Overlay.TrainDiagramBaseY < 0) Overlay.TrainDiagramBaseY = 0;
}

struct TForceRow {
  const char* Label;
  const char* Unit;
  double Value;
  int32_t TextY, BarY;
  int32_t Sign;  // +1 the bar goes right, -1 left
  uint32_t Colour;
};

void DrawForceTable() {
  const TTrainState& t = Train;
  const double half = Cfg.ScreenWidth / 2.0;
  const TForceRow rows[] = {
      {"Натяжение:", "", t.CouplerTension * 100.0, 45, 65, 1, 0xAAAAFF},
      {"Сопротивление:", "кН", t.LocoResistance + t.WagonResistance, 60, 80, -1, 0xFFFF},
      {"Сила от профиля:", "кН", t.LocoGravityForce + t.WagonGravityForce, 75, 95, 1, 0xFF00},
      {"Сила тяги:", "кН", t.TractionForce, 90, 110, 1, 0xFF},
      {"Тормозная сила:", "кН", t.LocoBrakeForce + t.WagonBrakeForce, 105, 125, -1, 0xFFAAAA},
      {"Результирующая сила:", "кН", t.LocoResultForce + t.WagonResultForce, 120, 140, 1, 0xFFFFFF},
  };
  const int32_t x = Cfg.ScreenWidth / 2;
  const auto rowText = [](const TForceRow& r) { return std::string(r.Label) + RoundedText(r.Value) + r.Unit; };
  // Dark shadows one pixel down and right, all before the rows: the band lets the scene through,
  // and the red row would sink into a blue sky. The rows and their bars then come as always.
  for (const TForceRow& r : rows) Text(x + 1, r.TextY + 1, rowText(r), 0, 200, 0.5);
  for (const TForceRow& r : rows) {
    Text(x, r.TextY, rowText(r), r.Colour, 200, 0.5);
    DrawLine2D(x, r.BarY, static_cast<double>(Round(half + r.Sign * r.Value)), r.BarY, r.Colour, 200, 2.0, 0);
  }
}

void DebugBlock() {
  DrawRectangle2D(0, DebugBlockTop, Cfg.ScreenWidth, DebugBlockHeight - DebugBlockTop, 0, 128, 1);
  DrawTrainDiagram();
  DrawForceTable();
  Text(5, 100, "Фактическая скорость=" + RoundedText(std::fabs(Gear.Wheelsets[1].WheelSpeedKmh)) + "км/ч", 0xFFFF, 200,
       0.75);
  Text(5, 115, "Ускорение= " + DecimalsText(Train.Acceleration, 3) + "м/с^2", 0xFF00FF, 200, 0.75);
  Text(5, 130, RoundedText(Sim.CurrentCoordinate) + "  " + std::to_string(Train.TrackPos), 0xFF00, 200, 0.75);
}

// A time of day (a fraction of a day; the date part ignored) as hours, minutes and seconds with
// "." between them, hours without a leading zero: "9.05.00".
std::string LongTimeText(double T) {
  const int64_t seconds = Round((T - std::floor(T)) * 86400.0) % 86400;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d.%02d.%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buffer;
}

// The scenario's timetable under the status line: the next stop bright, the others dim; a time
// not yet recorded (0) leaves its column empty.
void DrawTimetable() {
  const int32_t next = Scenario.TimetableIndex;
  for (int32_t i = 1; i <= Scenario.Timetable.Count(); ++i) {
    const TTimetableEntry& e = Scenario.Timetable[i];
    const int32_t alpha = i == next ? 240 : 128;
    const double y = 20.0 * i;
    Text(3, y, e.StationName, White, alpha, 0.75);
    const struct {
      double X, Time;
    } columns[] = {{150, e.Arrival}, {200, e.ActualArrival}, {250, e.Departure}, {300, e.ActualDeparture}};
    for (const auto& c : columns)
      if (c.Time > 0) Text(c.X, y, LongTimeText(c.Time), White, alpha, 0.75);
  }
}

void StatusBlock() {
  double energy = 0;
  for (const TSection& s : Gear.Sections) energy += s.Energy;
  const int32_t fps = GetFPS ? GetFPS() : 0;
  Text(2, 2, "FPS: " + std::to_string(fps) + "  Эн." + RoundedText(energy) + "кВт", White, 250, 0.75);
  if (Cfg.Scenery > 3 && Scenario.Timetable.Count() > 0) DrawTimetable();
}

// The oncoming scenario train in force: event 43's state, the oncoming train's segment, how far
// the entry's train has come (run time x speed) and the distance travelled.
std::string OncomingLine(int32_t Index) {
  const TSceneryOncomingTraffic& t = Scenario.OncomingTraffic[Index];
  return "Встречный траффик " + std::to_string(OncomingState()) + " " +
         std::to_string(Traffic.OncomingTrain.Segment) + " " + RoundedText(t.Elapsed * t.Speed) + " " +
         RoundedText(Train.Distance);
}

// What the instructor has set, beside the information lines: the faults, each by its kind and
// element (or air volume) as the strip's trailer names it, one not yet acting with the seconds it
// waits (Delete empties the list); then the instructor events switched on, by name, and those whose
// objects lie ahead not yet reached. An event that acts once (a board placed, the voltage stepped)
// is off again by the next frame.
void InstructorLines(int32_t Top) {
  constexpr double X = 330, Step = 20;
  std::vector<std::string> lines;
  const std::vector<TTrouble> troubles = Faults.Troubles.Snapshot();
  lines.push_back(troubles.empty() ? "Неисправности: нет" : "Неисправности:");
  for (const TTrouble& t : troubles) {
    std::string line = TroubleKindWord(t.Kind) + std::to_string(t.Id);
    if (t.Delay > 0) line += " через " + std::to_string(t.Delay) + " с";
    lines.push_back(line);
  }
  std::vector<std::string> events;
  for (int32_t i = 1; i <= World.InstructorEvents.Count(); ++i) {
    const TInstructorEvent& e = World.InstructorEvents[i];
    const bool ahead = std::any_of(World.PlacedAhead.begin(), World.PlacedAhead.end(),
                                   [i](const TWorldState::TPlacedAhead& P) { return P.Event == i; });
    if (e.State != 0 || ahead) events.push_back(e.Name);
  }
  lines.push_back(events.empty() ? "События: нет" : "События:");
  lines.insert(lines.end(), events.begin(), events.end());
  double y = Top;
  for (const std::string& line : lines) {
    if (Cfg.ScreenHeight > 0 && y > Cfg.ScreenHeight - Step) return;
    Text(X, y, line, White, 255, 1.0);
    y += Step;
  }
}

// Top is where the first line goes: below the debug block while that is shown.
void InfoBlock(int32_t Top) {
  const TAirDistributor& d = Air.TrainAirDistributor;
  const std::string lines[] = {
      "Точное время " + std::to_string(RunValues.ClockHour) + ":" + std::to_string(RunValues.ClockMinute) + ":" +
          std::to_string(Sim.ClockSecond),
      "Траффик " + RoundedText(Traffic.TrafficTrain.Speed * 3.6) + "  " + std::to_string(Traffic.TrafficTrain.Segment),
      "Данные ВР поезда:",
      "ТМ " + DecimalsText(d.BrakePipe.Pressure, 3),
      "ЗР " + DecimalsText(d.AuxReservoir.Pressure, 3),
      "КДР " + DecimalsText(d.ReferenceChamber.Pressure, 3),
      "СК " + DecimalsText(d.ValveChamber.Pressure, 3),
      "РК " + DecimalsText(d.WorkingChamber.Pressure, 3),
      "ТЦ " + DecimalsText(d.BrakeCylinder.Pressure, 3),
      "Поршень " + std::to_string(d.Mode),
      "Повторяется элемент № " + std::to_string(Sim.DuplicateElementId),
      "Превысил максимум элемент № " + std::to_string(Sim.ExcessElementId),
      "Перестук " + std::to_string(Train.StripMark),
  };
  int32_t y = Top;
  for (const std::string& line : lines) {
    Text(5, y, line, White, 255, 1.0);
    y += 20;
  }
  const int32_t oncoming = Scenario.OncomingTrafficIndex;
  if (oncoming > 0 && Scenario.OncomingTraffic.Contains(oncoming))
    Text(5, Top + 260, OncomingLine(oncoming), White, 255, 1.0);
  for (int32_t k = 1; k <= RunValues.WagonsAmount; ++k)
    Text(5, Top + 260 + 20 * k, DecimalsText(CircuitState.WagonBrakePressures[static_cast<size_t>(k)], 3), White, 255,
         1.0);
  InstructorLines(Top);
}

// A line of text on a framed box, centred on Cx.
void Banner(double Cx, double Y, const std::string& S, uint32_t Ink, uint32_t Ground, double Scale) {
  const int32_t w = GetTextWidth ? GetTextWidth(Res.Font2D, S.c_str(), Scale) : 0;
  const int32_t h = GetTextHeight ? GetTextHeight(Res.Font2D, S.c_str(), Scale) : static_cast<int32_t>(20 * Scale);
  const double x = std::max(2.0, Cx - w / 2.0);
  DrawRectangle2D(x - 7, Y - 3, w + 14, h + 10, Ink, 255, 1);
  DrawRectangle2D(x - 5, Y - 1, w + 10, h + 6, Ground, 230, 1);
  Text(x, Y, S, Ink, 255, Scale);
}

}  // namespace

TVigilanceCue VigilanceCue() {
  bool whistle = false;
  {
    std::lock_guard lock(SoundLock);
    whistle = Sounds.SoundState[SlotEpkWhistle] == 1;
  }
  if (Safety.CannotHold == 1) return TVigilanceCue::NoSupply;
  if (Safety.CannotHold == 2) return TVigilanceCue::ChamberSpent;
  if (Safety.CannotHold == 3) return TVigilanceCue::OnlyM;
  if (whistle) return TVigilanceCue::Whistle;
  return Safety.VigilanceAlarm == 1 ? TVigilanceCue::Alarm : TVigilanceCue::None;
}

namespace {

bool DebugBlockShown() {
  return View.DebugMode == 1 && CabControls.CurrentPage == 0 && CabControls.CurrentSheet == 0;
}

}  // namespace

void DrawOverlay() {
  if (!DrawText2D) return;
  if (DebugBlockShown()) {
    DebugBlock();
  } else if (CabControls.CurrentPage == 0 && View.InfoMode == 0) {
    StatusBlock();
  }
  if (View.InfoMode != 0) InfoBlock(DebugBlockShown() ? DebugBlockHeight + 5 : 20);
}

void DrawVigilanceCue() {
  if (!DrawText2D || !DrawRectangle2D) return;
  const TVigilanceCue cue = VigilanceCue();
  if (cue == TVigilanceCue::None) return;
  // Always in the same place near the top, under the cab's own top line and over the F1 band and
  // the F9 lines (drawn after them): the trainee looks there, whatever else is shown.
  const double middle = Cfg.ScreenWidth / 2.0, top = 40;
  if (cue == TVigilanceCue::NoSupply)
    Banner(middle, top, "ЭПК без питания: включите сработавший автомат, Z не поможет", 0x2020E0, 0xFFFFFF, 1.0);
  else if (cue == TVigilanceCue::ChamberSpent)
    Banner(middle, top, "ЭПК сработал, Z не поможет: N, через 5 с Shift+N и сразу M", 0x2020E0, 0xFFFFFF, 1.0);
  else if (cue == TVigilanceCue::OnlyM)
    Banner(middle, top, "ЭПК: отправление на красно-жёлтый, нажмите M (Z не поможет)", 0x2020E0, 0xFFFFFF, 1.0);
  else if (cue == TVigilanceCue::Whistle)
    Banner(middle, top, "ЭПК свистит: сейчас затормозит! Нажмите Z", 0x2020E0, 0xFFFFFF, 1.0);
  else
    Banner(middle, top, "Проверка бдительности: нажмите Z", 0x004070, 0x80F0FF, 1.0);
}

namespace {

// Where the UTF-8 character holding byte I starts.
size_t CharacterStart(const std::string& S, size_t I) {
  while (I > 0 && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80) --I;
  return I;
}

}  // namespace

std::vector<std::string> WrapToWidth(const std::string& Line, double Width, double Scale) {
  const auto fits = [&](const std::string& S) {
    return !GetTextWidth || GetTextWidth(Res.Font2D, S.c_str(), Scale) <= Width;
  };
  std::vector<std::string> lines;
  // A piece wider than the column on its own (a long number, a path) is cut between characters.
  const auto put = [&](std::string S) {
    while (!fits(S)) {
      size_t cut = CharacterStart(S, S.size() - 1);
      while (cut > 0 && !fits(S.substr(0, cut))) cut = CharacterStart(S, cut - 1);
      if (cut == 0) {  // not even one character fits: one a line
        cut = 1;
        while (cut < S.size() && (static_cast<unsigned char>(S[cut]) & 0xC0) == 0x80) ++cut;
      }
      if (cut >= S.size()) break;
      lines.push_back(S.substr(0, cut));
      S.erase(0, cut);
    }
    lines.push_back(S);
  };
  std::string current;
  size_t i = 0;
  while (i < Line.size()) {
    const size_t start = Line.find_first_not_of(' ', i);
    if (start == std::string::npos) break;
    size_t end = Line.find(' ', start);
    if (end == std::string::npos) end = Line.size();
    const std::string word = Line.substr(start, end - start);
    i = end;
    const std::string longer = current.empty() ? word : current + " " + word;
    if (current.empty() || fits(longer)) {
      current = longer;
    } else {
      put(current);
      current = word;
    }
  }
  if (!current.empty() || lines.empty()) put(current);
  return lines;
}

void DrawMessageLog() {
  constexpr double Scale = 0.75, Step = 12;
  const double left = Cfg.ScreenWidth - 300, width = 300 - 4;
  double y = 25 + Step;
  for (const std::string& message : MessageLines())
    for (const std::string& line : WrapToWidth(message, width, Scale)) {
      if (Cfg.ScreenHeight > 0 && y > Cfg.ScreenHeight - Step) return;  // 0: the engine chose the size
      DrawText2D(Res.Font2D, left, y, line.c_str(), White, 192, Scale);
      y += Step;
    }
}
