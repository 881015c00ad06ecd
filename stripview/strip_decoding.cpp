#include "stripview/strip_decoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

constexpr int32_t SecondsPerDay = 86400;
constexpr int32_t RedLampCode = 2;
constexpr int32_t RedYellowLampCode = 3;
constexpr int8_t SignalMark = 2;
// A rate window holds at most this many rows: the writer's ten a second over the window, with room
// to spare; a strip with rows of one time beyond that cannot make the look-back long.
constexpr int32_t MaxWindowRows = 200;
// A collision's collapse holds a row for each km/h lost, and some for other changes.
constexpr int32_t MaxCollapseRows = 2000;

constexpr TRecorderModel RecorderModels[] = {
    {"ЧС4", 523, 1.0, 60.0, false},  {"ЧС4 КВР", 524, 1.0, 60.0, false}, {"ЧС8", 812, 1.0, 60.0, false},
    {"ВЛ82м", 882, 1.5, 50.0, false}, {"ВЛ80т", 880, 1.5, 50.0, true},    {"М62", 1462, 1.0, 60.0, false},
};
constexpr TRecorderModel UnknownModel{"", 0, 1.0, DecodingRules.RedYellowLampKmh, false};
constexpr std::string_view LocomotiveWord = "Локомотив ";

// --- Numbers as the list writes them ---------------------------------------------------------

// A decimal with Decimals places and a comma, as Russian texts write them.
std::string Decimal(double Value, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", Decimals, Value);
  std::string text = buffer;
  std::replace(text.begin(), text.end(), '.', ',');
  return text == "-0" || text == "-0,0" || text == "-0,00" || text == "-0,000" ? text.substr(1) : text;
}

// A speed: whole km/h, or one decimal where the travel speed of a geared recorder is not whole.
std::string KmhText(double Kmh) {
  const double rounded = std::round(Kmh * 10.0) / 10.0;
  return (rounded == std::round(rounded) ? Decimal(rounded, 0) : Decimal(rounded, 1)) + " км/ч";
}

std::string PressureText(double Value) { return Decimal(Value, 1); }

std::string MetresText(double Metres) { return std::to_string(std::lround(std::fabs(Metres))) + " м"; }

// --- The strip as the rules read it ----------------------------------------------------------

// "Начало 100950 Сц.:..." of the header's sixth line: the start's line coordinate, 0 when none.
int32_t StartCoordinateOf(const TStrip& Strip) {
  constexpr std::string_view word = "Начало ";
  std::string_view line = Strip.Header[5];
  if (!line.starts_with(word)) return 0;
  line.remove_prefix(word.size());
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
  return ec == std::errc() ? value : 0;
}

// The even direction runs down the line's coordinates (the fifth line ends ",чётное").
int32_t CoordinateSignOf(const TStrip& Strip) {
  constexpr std::string_view even = ",чётное";
  std::string_view line = Strip.Header[4];
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line.ends_with(even) ? -1 : 1;
}

// How far a row's distance may miss the speeds' distance plus whole Tab steps and still be taken as
// Tab jumps: the rows' seconds are rounded and the speed may wander between rows by the recorder's
// step.
constexpr double TabSlackMetres = 60.0;
constexpr double TabSlackShare = 0.05;
constexpr double MaxTabSteps = 10000.0;

class TRun {
 public:
  TRun(const TStrip& Strip, const TRecorderModel& Model) : Strip(Strip), Model(Model) {}

  int32_t Count() const { return Strip.StripPointCount(); }
  const TStripPoint& At(int32_t Row) const { return Strip.StripPoints[Row]; }
  double Travel(int32_t Row) const { return At(Row).Speed / Model.SpeedFactor; }
  double Pressure(int32_t Row) const { return At(Row).Pressure; }
  // The distance driven up to the row: the distance column without the Tab jumps.
  double Driven(int32_t Row) const { return At(Row).Distance - Jumped[static_cast<size_t>(Row)]; }
  double Coordinate(int32_t Row) const { return Start + Sign * Driven(Row); }

  // Seconds from one row's time to a later one's. The clock turns over at midnight; a row whose
  // time goes back otherwise is out of order and counts no time.
  int32_t Elapsed(int32_t From, int32_t To) const {
    const int32_t d = At(To).Time - At(From).Time;
    if (d >= 0) return d;
    return d + SecondsPerDay <= DecodingRules.MidnightStepSeconds ? d + SecondsPerDay : 0;
  }

  // "45 км/ч", and for a geared recorder "45 км/ч (на ленте 68 км/ч)".
  std::string SpeedText(int32_t Row) const {
    // A speed backwards is said as a speed; the text says which way.
    std::string text = KmhText(std::fabs(Travel(Row)));
    if (Model.SpeedFactor != 1.0) text += " (на ленте " + KmhText(std::abs(At(Row).Speed)) + ")";
    return text;
  }

  TStripEvent EventAt(TStripEventKind Kind, int32_t Row) const {
    TStripEvent e;
    e.Kind = Kind;
    e.Row = Row;
    e.Time = At(Row).Time;
    e.Distance = At(Row).Distance;
    e.Coordinate = Coordinate(Row);
    e.RecordedSpeed = At(Row).Speed;
    e.Speed = Travel(Row);
    return e;
  }

  // The Tab jumps: a row whose distance is ahead of what the speeds could have driven since the
  // row before by about a whole number of Tab steps. Linear in the rows.
  int32_t FindTabJumps() {
    const double tab = DecodingRules.TabMetres;
    Jumped.assign(static_cast<size_t>(Count()) + 1, 0.0);
    int32_t jumps = 0;
    for (int32_t i = 2; i <= Count(); ++i) {
      const double driven = (std::fabs(Travel(i - 1)) + std::fabs(Travel(i))) / 2.0 / 3.6 * Elapsed(i - 1, i);
      const double ahead = At(i).Distance - At(i - 1).Distance - driven;
      // A jump of more than a few thousand marks is no Tab press but a distance gone wrong.
      long steps = ahead > 0.0 && ahead < MaxTabSteps * tab ? std::lround(ahead / tab) : 0;
      // Whole Tab steps only, within what the rounded seconds and the speed between rows leave open.
      if (std::fabs(ahead - static_cast<double>(steps) * tab) > TabSlackMetres + TabSlackShare * driven) steps = 0;
      jumps += static_cast<int32_t>(steps);
      Jumped[static_cast<size_t>(i)] = Jumped[static_cast<size_t>(i - 1)] + static_cast<double>(steps) * tab;
    }
    return jumps;
  }

  const TStrip& Strip;
  const TRecorderModel& Model;
  double Start = 0.0;
  double Sign = 1.0;

 private:
  std::vector<double> Jumped;  // m of Tab jumps up to each row
};

// Rows whose time goes back: said once each, and at most this many.
constexpr size_t MaxTimeWarnings = 10;

void TimeOrderWarnings(const TRun& Run, std::vector<std::string>& Warnings) {
  int32_t more = 0;
  for (int32_t i = 2; i <= Run.Count(); ++i) {
    if (Run.At(i).Time >= Run.At(i - 1).Time || Run.Elapsed(i - 1, i) > 0) continue;
    if (Warnings.size() < MaxTimeWarnings) {
      // Rows follow the six header lines.
      Warnings.push_back("Внимание: строка " + std::to_string(i + 6) + ": время " + ClockText(Run.At(i).Time) +
                         " раньше времени строки перед ней (" + ClockText(Run.At(i - 1).Time) +
                         "); строки ленты не по порядку, длительности здесь не считаются");
    } else {
      ++more;
    }
  }
  if (more > 0) Warnings.push_back("Внимание: ещё строк со временем назад: " + std::to_string(more));
}

// How fast the pipe fell from row K's level to row J (J > K), never faster than it truly did: it
// stayed within the recorder's step of row K's pressure until the step before row K + 1 was
// written, and the rows' seconds are rounded.
double FallRate(const TRun& Run, int32_t K, int32_t J) {
  const double drop = Run.Pressure(K) - DecodingRules.RecorderPressureStep - Run.Pressure(J);
  return drop / (Run.Elapsed(K + 1, J) + 1.1);
}

// One fall of the brake pipe: from its top row down to its lowest, the pressure never rising on
// the way by more than the waver.
struct TPipeFall {
  int32_t Top = 0;
  int32_t Bottom = 0;
  int32_t End = 0;  // the last row of the fall (at or after Bottom)
  // The first row that shows the pipe falling faster than any service application.
  std::optional<int32_t> FastFrom;
  // When the fall is that fast and goes below the emergency pressure: the first row of the fast
  // fall, and the row at which the vent settles.
  std::optional<int32_t> EmergencyFrom;
  int32_t VentEnd = 0;
  bool BySafetyDevice = false;  // its fast part began while the safety device's hold was down
  bool ByCollision = false;     // the pipe vented as the train struck something
};

// The first row showing a fall to row J faster than any service application, from the rows of the
// fall (First at the earliest) no more than the window before J; none when it is not that fast.
std::optional<int32_t> FastWindowStart(const TRun& Run, int32_t First, int32_t J) {
  const TDecodingRules& r = DecodingRules;
  // The recorder writes at most ten rows a second, so a window holds few rows; walk back to its start.
  int32_t k = J - 1;
  while (k > First && J - k < MaxWindowRows && Run.Elapsed(k, J) <= r.RateWindowSeconds) --k;
  // Row k's level lasted until the step before row k + 1, so the window is counted from there.
  for (; k < J; ++k) {
    if (!(FallRate(Run, k, J) > r.ServiceFastestRate)) continue;
    // Rows written for something else (a mark, a Tab, the speed) that still show the pipe at
    // row k's level put the fall after them: a vent in one step is not spread over the window.
    const double level = Run.Pressure(k);
    while (k + 1 < J && level - Run.Pressure(k + 1) <= r.RecorderPressureStep + 1e-4) ++k;
    return k + 1;
  }
  return std::nullopt;
}

// The row at which a vent that shows from row From settles: the first from which the pipe falls
// by no more than the settled step in the seconds after it.
int32_t VentEnd(const TRun& Run, int32_t From, int32_t End) {
  const TDecodingRules& r = DecodingRules;
  int32_t later = From;
  for (int32_t j = From; j <= End; ++j) {
    later = std::max(later, j);
    while (later < End && Run.Elapsed(j, later) < r.VentSettledSeconds) ++later;
    if (Run.Pressure(j) - Run.Pressure(later) <= r.VentSettledBar) return j;
  }
  return End;
}

std::vector<TPipeFall> PipeFalls(const TRun& Run) {
  const TDecodingRules& r = DecodingRules;
  std::vector<TPipeFall> falls;
  const int32_t n = Run.Count();
  int32_t i = 1;
  while (i < n) {
    if (!(Run.Pressure(i + 1) < Run.Pressure(i))) {
      ++i;
      continue;
    }
    TPipeFall fall;
    fall.Top = i;
    fall.Bottom = i;
    int32_t j = i + 1;
    for (; j <= n && Run.Pressure(j) <= Run.Pressure(j - 1) + r.FallWaver; ++j) {
      if (Run.Pressure(j) < Run.Pressure(fall.Bottom)) fall.Bottom = j;
      if (!fall.FastFrom) fall.FastFrom = FastWindowStart(Run, fall.Top, j);
    }
    fall.End = j - 1;
    // The fast part shows once the window holds enough of it; it began where the rows of the fall
    // follow each other second by second back from there (the pipe falling at every step).
    // A row taken in shows the pipe below the row before it: a row still at the level (a mark, a
    // Tab) is before the fall.
    if (fall.FastFrom)
      while (*fall.FastFrom - 1 > fall.Top && Run.Elapsed(*fall.FastFrom - 1, *fall.FastFrom) <= 1 &&
             Run.Pressure(*fall.FastFrom - 2) - Run.Pressure(*fall.FastFrom - 1) >= r.RecorderPressureStep / 2)
        fall.FastFrom = *fall.FastFrom - 1;
    if (fall.FastFrom && Run.Pressure(fall.Bottom) < r.EmergencyBelow) fall.EmergencyFrom = fall.FastFrom;
    if (fall.EmergencyFrom) fall.VentEnd = VentEnd(Run, *fall.EmergencyFrom, fall.End);
    falls.push_back(fall);
    i = std::max(fall.End, i + 1);
  }
  return falls;
}

// --- The rules -------------------------------------------------------------------------------

void Overspeeds(const TRun& Run, const TDecodingSettings& Settings, std::vector<TStripEvent>& Events) {
  const auto over = [&](int32_t Row) {
    const TStripPoint& p = Run.At(Row);
    return p.SpeedLimit > 0 && std::fabs(Run.Travel(Row)) > p.SpeedLimit + Settings.OverspeedToleranceKmh;
  };
  const int32_t n = Run.Count();
  for (int32_t i = 1; i <= n; ++i) {
    if (!over(i)) continue;
    int32_t peak = i;
    int32_t last = i;
    for (; last + 1 <= n && over(last + 1); ++last)
      if (std::fabs(Run.Travel(last + 1)) - Run.At(last + 1).SpeedLimit > std::fabs(Run.Travel(peak)) - Run.At(peak).SpeedLimit)
        peak = last + 1;
    // The speed stays above the limit until the row that records it back within it.
    const int32_t until = last < n ? last + 1 : last;
    TStripEvent e = Run.EventAt(TStripEventKind::Overspeed, i);
    e.RecordedSpeed = Run.At(peak).Speed;
    e.Speed = std::fabs(Run.Travel(peak));
    e.SpeedLimit = Run.At(peak).SpeedLimit;
    e.Seconds = Run.Elapsed(i, until);
    e.Metres = std::fabs(Run.Driven(until) - Run.Driven(i));
    e.Text = "Превышение скорости на " + KmhText(e.Speed - e.SpeedLimit) + ": " + Run.SpeedText(peak) +
             " при ограничении " + KmhText(e.SpeedLimit) + ", " +
             (e.Seconds > 0 ? std::to_string(e.Seconds) + " с" : std::string("менее 1 с")) + " на протяжении " +
             MetresText(e.Metres);
    Events.push_back(e);
    i = last;
  }
}

void SignalsPassed(const TRun& Run, std::vector<TStripEvent>& Events) {
  for (int32_t i = 1; i <= Run.Count(); ++i) {
    const TStripPoint& p = Run.At(i);
    if (p.Mark != SignalMark || (i > 1 && Run.At(i - 1).Mark == SignalMark)) continue;
    double limit = 0.0;
    const char* lamp = nullptr;
    if (p.AlsnLamp == RedLampCode) {
      limit = DecodingRules.RedLampKmh;
      lamp = "красном";
    } else if (p.AlsnLamp == RedYellowLampCode) {
      limit = Run.Model.RedYellowLampKmh;
      lamp = "красно-жёлтом";
    } else {
      continue;
    }
    if (!(std::fabs(Run.Travel(i)) > limit)) continue;
    TStripEvent e = Run.EventAt(TStripEventKind::SignalPassed, i);
    e.Lamp = p.AlsnLamp;
    e.SpeedLimit = static_cast<int32_t>(limit);
    e.Text = std::string("Проезд светофора при ") + lamp + " огне локомотивного светофора со скоростью " +
             Run.SpeedText(i) + " (допустимо не более " + KmhText(limit) + ")";
    Events.push_back(e);
  }
}

// The train's stops: each a row at which the speed has come down to 0 from a run, forwards or back.
std::vector<int32_t> Stops(const TRun& Run) {
  std::vector<int32_t> stops;
  for (int32_t i = 2; i <= Run.Count(); ++i)
    if (Run.At(i).Speed == 0 && Run.At(i - 1).Speed != 0) stops.push_back(i);
  return stops;
}

// A stop with the red lamp after running on with it: the train went past the signal at danger
// (the lamp turns red once the head is in the block behind it). A stop at the red-yellow lamp,
// short of that signal, is what the rules ask and is not listed.
void StopsPastRed(const TRun& Run, const std::vector<int32_t>& StopRows, std::vector<TStripEvent>& Events) {
  // The row from which the lamp has been red, or 0.
  std::vector<int32_t> redSince(static_cast<size_t>(Run.Count()) + 1, 0);
  for (int32_t i = 1; i <= Run.Count(); ++i)
    if (Run.At(i).AlsnLamp == RedLampCode)
      redSince[static_cast<size_t>(i)] =
          i > 1 && Run.At(i - 1).AlsnLamp == RedLampCode ? redSince[static_cast<size_t>(i - 1)] : i;
  for (const int32_t stop : StopRows) {
    if (Run.At(stop).AlsnLamp == RedYellowLampCode) {
      TStripEvent e = Run.EventAt(TStripEventKind::StopShortOfRed, stop);
      e.Lamp = RedYellowLampCode;
      e.Text = "Остановка перед светофором с запрещающим показанием (красно-жёлтый огонь локомотивного светофора)";
      Events.push_back(e);
      continue;
    }
    const int32_t since = redSince[static_cast<size_t>(stop)];
    if (since == 0) continue;
    const double ran = std::fabs(Run.Driven(stop) - Run.Driven(since));
    if (ran < DecodingRules.PastRedMetres) continue;
    TStripEvent e = Run.EventAt(TStripEventKind::StopPastRed, stop);
    e.Lamp = RedLampCode;
    e.Metres = ran;
    e.Text = "Остановка за светофором с запрещающим показанием: красный огонь локомотивного светофора загорелся за " +
             MetresText(ran) + " до остановки, на скорости " + Run.SpeedText(since);
    Events.push_back(e);
  }
}

// How fast the train slowed from row K to row M (later, slower), in km/h a second, from the speeds
// and the distance between them: v1^2 - v2^2 = 2 a d holds whatever the rows' rounded seconds say.
double Deceleration(const TRun& Run, int32_t K, int32_t M) {
  const double v1 = std::fabs(Run.Travel(K)) / 3.6, v2 = std::fabs(Run.Travel(M)) / 3.6;
  const double metres = std::fabs(Run.Driven(M) - Run.Driven(K));
  return metres > 0.0 ? (v1 * v1 - v2 * v2) / (2.0 * metres) * 3.6 : HUGE_VAL;
}

// Collisions: the speed down to 0 faster than any brake, the train standing after. Listed at the
// impact: the first row of the collapse, the last at the speed the train struck with. Their rows,
// from the impact to the stop, go to Spans.
void Collisions(const TRun& Run, const std::vector<int32_t>& StopRows, std::vector<std::pair<int32_t, int32_t>>& Spans,
                std::vector<TStripEvent>& Events) {
  const TDecodingRules& r = DecodingRules;
  const auto speed = [&](int32_t Row) { return std::fabs(Run.Travel(Row)); };
  for (const int32_t stop : StopRows) {
    // Back from the stop while each row slowed, to the row CollisionSpanKmh below it, faster than
    // any brake: the row before the collapse still ran at the speed it struck with, or slowed as a
    // brake slows. The row below is looked for from the stop back, once for all the rows.
    int32_t impact = stop;
    int32_t below = stop;
    for (int32_t k = stop - 1; k >= 1 && stop - k < MaxCollapseRows && speed(k) >= speed(k + 1); --k) {
      // A row within the span of the stop is not weighed: there the tape's whole km/h and the
      // distance's millimetres (a last crawl of a few centimetres) say nothing of how fast it slowed.
      if (speed(k) < r.CollisionSpanKmh) continue;
      while (below - 1 > k && speed(below - 1) <= speed(k) - r.CollisionSpanKmh) --below;
      if (Deceleration(Run, k, below) < r.CollisionKmhPerSecond) break;
      impact = k;
    }
    if (impact == stop || speed(impact) / (Run.Elapsed(impact, stop) + 1) < r.CollisionKmhPerSecond) continue;
    if (stop < Run.Count() && std::fabs(Run.Driven(stop + 1) - Run.Driven(stop)) > r.CollisionStandMetres) continue;
    TStripEvent e = Run.EventAt(TStripEventKind::Collision, impact);
    e.Seconds = Run.Elapsed(impact, stop);
    e.Metres = std::fabs(Run.Driven(stop) - Run.Driven(impact));
    e.Text = std::string("Столкновение") + (Run.Travel(impact) < 0 ? " при движении назад" : "") +
             ": скорость упала с " + Run.SpeedText(impact) + " до 0 " +
             (e.Seconds > 0 ? "за " + std::to_string(e.Seconds) + " с" : std::string("менее чем за 1 с")) +
             " (быстрее любого торможения)";
    Events.push_back(e);
    Spans.emplace_back(impact, stop);
  }
}

// The rows at which the safety device's hold is down, each stretch from its drop to the row that
// has it back (or the strip's end).
struct THoldDrop {
  int32_t From = 0;
  int32_t Until = 0;  // the first row holding again, or count + 1
  bool Unheld = false;  // down since the strip's start: the hold never rose
};

std::vector<THoldDrop> HoldDrops(const TRun& Run) {
  std::vector<THoldDrop> drops;
  const int32_t n = Run.Count();
  if (n >= 1 && Run.Model.VentsBeforeFirstHold && Run.At(1).EpkHold == 0) {
    int32_t j = 2;
    while (j <= n && Run.At(j).EpkHold == 0) ++j;
    drops.push_back({1, j, true});
  }
  for (int32_t i = 2; i <= n; ++i) {
    if (!(Run.At(i - 1).EpkHold != 0 && Run.At(i).EpkHold == 0)) continue;
    int32_t j = i + 1;
    while (j <= n && Run.At(j).EpkHold == 0) ++j;
    drops.push_back({i, j});
    i = j - 1;
  }
  return drops;
}

// Where the train stopped after each application (in the strip's order): the first row standing.
// While the hold is down the device whistles and brakes, whatever the speed does; once it holds
// again the driver may drive on, and a speed picking up from its lowest since then by more than
// the rise (travel km/h) is the train driven on, not stopped. Each row is looked at once: a
// search that reaches the next application takes that one's stop.
std::vector<std::optional<int32_t>> StopsAfter(const TRun& Run, const std::vector<THoldDrop>& Applied) {
  std::vector<std::optional<int32_t>> stops(Applied.size());
  for (size_t d = Applied.size(); d-- > 0;) {
    const int32_t next = d + 1 < Applied.size() ? Applied[d + 1].From : Run.Count() + 1;
    double lowest = HUGE_VAL;
    int32_t k = Applied[d].From;
    for (; k <= Run.Count() && k < next; ++k) {
      if (Run.At(k).Speed == 0) {
        stops[d] = k;
        break;
      }
      if (k < Applied[d].Until) continue;
      const double v = std::fabs(Run.Travel(k));
      if (v > lowest + DecodingRules.StopRiseKmh) break;
      lowest = std::min(lowest, v);
    }
    if (k == next && next <= Run.Count()) stops[d] = stops[d + 1];
  }
  return stops;
}

// The pipe, once below the emergency pressure, is not charged again (back above the unheld vent's
// level) for the unheld vent's time, nor until the hold rises (Until): the device's vent, not a
// cock's. Where the strip ends first with the hold still down, no row shows it charged: the
// recorder writes one at each step of the pipe, so it stayed there to the strip's end.
bool StaysVented(const TRun& Run, const TPipeFall& Fall, int32_t Until) {
  const TDecodingRules& r = DecodingRules;
  int32_t below = *Fall.FastFrom;
  while (below <= Fall.End && !(Run.Pressure(below) < r.EmergencyBelow)) ++below;
  if (below > Fall.End) return false;
  for (int32_t j = below + 1; j <= Run.Count() && j < Until; ++j) {
    if (Run.Pressure(j) > r.UnheldVentBelow) return false;
    if (Run.Elapsed(below, j) >= r.UnheldVentSeconds) return true;
  }
  return Until > Run.Count();
}

// The safety device's applications: a hold drop during which the brake pipe began to fall faster
// than a service application (the device's valve venting it). One event a drop; its fall is the
// device's, and is not listed again as an emergency application.
void SafetyBrakes(const TRun& Run, std::vector<TPipeFall>& Falls, std::vector<TStripEvent>& Events) {
  std::vector<THoldDrop> applied;    // the drops that vented the pipe
  std::vector<const TPipeFall*> by;  // and the fall each vented
  auto fall = Falls.begin();
  for (THoldDrop drop : HoldDrops(Run)) {
    // The falls come in the strip's order: those that may have begun while the hold was down.
    while (fall != Falls.end() && fall->End < drop.From) ++fall;
    const TPipeFall* vented = nullptr;
    for (auto f = fall; f != Falls.end() && f->Top < drop.Until; ++f) {
      if (!f->FastFrom || *f->FastFrom < drop.From || *f->FastFrom >= drop.Until) continue;
      if (drop.Unheld && !(f->EmergencyFrom && StaysVented(Run, *f, drop.Until))) continue;
      f->BySafetyDevice = true;
      if (!vented) vented = &*f;
    }
    if (!vented) continue;
    // A hold that never rose shows no drop: the application is where the pipe vents.
    if (drop.Unheld) drop.From = *vented->FastFrom;
    applied.push_back(drop);
    by.push_back(vented);
  }
  const std::vector<std::optional<int32_t>> stops = StopsAfter(Run, applied);
  for (size_t d = 0; d < applied.size(); ++d) {
    const int32_t from = applied[d].From;
    TStripEvent e = Run.EventAt(TStripEventKind::SafetyBrake, from);
    e.PressureFrom = Run.Pressure(by[d]->Top);
    e.PressureTo = Run.Pressure(by[d]->Bottom);
    e.Stopped = stops[d].has_value();
    std::string how;
    if (Run.At(from).Speed == 0) {
      how = "на стоянке";
    } else {
      how = "на скорости " + Run.SpeedText(from) + ", ";
      if (stops[d]) {
        e.Metres = std::fabs(Run.Driven(*stops[d]) - Run.Driven(from));
        how += "поезд остановлен через " + MetresText(e.Metres);
      } else {
        how += "поезд не остановлен";
      }
    }
    e.Text = "Срабатывание ЭПК (автостопное торможение) " + how;
    Events.push_back(e);
  }
}

void EmergencyBrakes(const TRun& Run, const std::vector<TPipeFall>& Falls, std::vector<TStripEvent>& Events) {
  for (const TPipeFall& fall : Falls) {
    if (!fall.EmergencyFrom || fall.BySafetyDevice || fall.ByCollision) continue;
    const int32_t from = *fall.EmergencyFrom;
    // Standing, the pipe emptied at once is the way a train is secured, not a driving fault.
    if (Run.At(from).Speed == 0 && Run.At(std::max(from - 1, 1)).Speed == 0) continue;
    const int32_t level = std::max(fall.Top, from - 1);  // the last row before the pipe fell
    TStripEvent e = Run.EventAt(TStripEventKind::EmergencyBrake, from);
    e.PressureFrom = Run.Pressure(level);
    e.PressureTo = Run.Pressure(fall.VentEnd);
    e.Seconds = Run.Elapsed(from, fall.VentEnd);
    e.Text = "Экстренное торможение на скорости " + Run.SpeedText(from) +
             ": давление в тормозной магистрали снизилось с " + PressureText(e.PressureFrom) + " до " +
             PressureText(e.PressureTo) + " кгс/см² " +
             (e.Seconds > 0 ? "за " + std::to_string(e.Seconds) + " с" : std::string("менее чем за 1 с"));
    Events.push_back(e);
  }
}

// Running backwards: each stretch of rows with a negative speed, from the row standing before it
// to the first not running back, listed with how far and how fast when it went farther than the
// rule's metres. A crash running back is listed as the collision it is, besides.
void RollBacks(const TRun& Run, std::vector<TStripEvent>& Events) {
  const int32_t n = Run.Count();
  for (int32_t i = 1; i <= n; ++i) {
    if (Run.At(i).Speed >= 0) continue;
    int32_t peak = i;
    int32_t last = i;
    for (; last + 1 <= n && Run.At(last + 1).Speed < 0; ++last)
      if (Run.At(last + 1).Speed < Run.At(peak).Speed) peak = last + 1;
    const int32_t from = std::max(i - 1, 1);
    const int32_t until = last < n ? last + 1 : last;
    const double metres = std::fabs(Run.Driven(until) - Run.Driven(from));
    if (metres > DecodingRules.RollBackMetres) {
      TStripEvent e = Run.EventAt(TStripEventKind::RollBack, i);
      e.RecordedSpeed = Run.At(peak).Speed;
      e.Speed = Run.Travel(peak);
      e.Metres = metres;
      e.Seconds = Run.Elapsed(from, until);
      e.Text = "Движение назад на " + MetresText(metres) + " со скоростью до " + Run.SpeedText(peak);
      Events.push_back(e);
    }
    i = last;
  }
}

// The level the pipe held before each row: the pressure of the last row of the latest stretch of
// rows within the recorder's step of its first that lasted the held time (until the next row),
// with that row; row 0 when none yet. Linear in the rows.
struct THeldLevel {
  int32_t Row = 0;
  double Pressure = 0.0;
};

std::vector<THeldLevel> HeldLevels(const TRun& Run) {
  const TDecodingRules& r = DecodingRules;
  const int32_t n = Run.Count();
  std::vector<THeldLevel> held(static_cast<size_t>(n) + 1);
  THeldLevel last;
  int32_t first = 1;  // the current stretch's first row
  for (int32_t i = 1; i <= n; ++i) {
    if (std::fabs(Run.Pressure(i) - Run.Pressure(first)) > r.RecorderPressureStep + 1e-4) first = i;
    held[static_cast<size_t>(i)] = last;
    // The stretch holds until the next row; reaching the held time there makes it the level.
    if (i < n && Run.Elapsed(first, i + 1) >= r.HeldLevelSeconds) last = {i, Run.Pressure(i)};
  }
  return held;
}

// The first row, from Start on, at which a service reduction of the brake pipe went the test's
// depth below the level it held; none when there is none.
std::optional<int32_t> FirstServiceReduction(const TRun& Run, const std::vector<TPipeFall>& Falls, int32_t Start) {
  const TDecodingRules& r = DecodingRules;
  const std::vector<THeldLevel> held = HeldLevels(Run);
  // Rows of an emergency, a collision or the safety device's vent are no brake test.
  std::vector<char> vented(static_cast<size_t>(Run.Count()) + 1, 0);
  for (const TPipeFall& fall : Falls)
    if (fall.BySafetyDevice || fall.EmergencyFrom || fall.ByCollision)
      for (int32_t j = fall.Top; j <= fall.End; ++j) vented[static_cast<size_t>(j)] = 1;
  for (int32_t j = std::max(Start, 2); j <= Run.Count(); ++j) {
    const THeldLevel level = held[static_cast<size_t>(j)];
    if (level.Row == 0 || vented[static_cast<size_t>(j)]) continue;
    if (level.Pressure - Run.Pressure(j) < r.BrakeTestReduction) continue;
    // The pipe falling there: a pipe charging again after a vent is below the level too.
    if (!(Run.Pressure(j) < Run.Pressure(j - 1))) continue;
    if (FallRate(Run, level.Row, j) >= r.ServiceSlowestRate) return j;
  }
  return std::nullopt;
}

// A brake test while standing before the departure, where the strip shows one: a service reduction
// by the test's depth below the level the pipe held, within the service range (not below the
// emergency pressure: that is a vent), and a release after it, before the train first moves.
void StandingBrakeTest(const TRun& Run, const std::vector<TPipeFall>& Falls, std::vector<TStripEvent>& Events) {
  const TDecodingRules& r = DecodingRules;
  int32_t departure = 1;
  while (departure <= Run.Count() && Run.At(departure).Speed == 0) ++departure;
  const std::optional<int32_t> reduced = FirstServiceReduction(Run, Falls, 1);
  if (!reduced || *reduced >= departure) return;
  const std::vector<THeldLevel> held = HeldLevels(Run);
  const THeldLevel level = held[static_cast<size_t>(*reduced)];
  // The depth the reduction reached before the pipe was charged again.
  int32_t lowest = *reduced;
  bool released = false;
  for (int32_t j = *reduced; j < departure && j <= Run.Count(); ++j) {
    if (Run.Pressure(j) > Run.Pressure(lowest) + r.RecorderPressureStep * 2) {
      released = true;
      break;
    }
    if (Run.Pressure(j) < Run.Pressure(lowest)) lowest = j;
  }
  if (!released || Run.Pressure(lowest) < r.EmergencyBelow) return;
  TStripEvent e = Run.EventAt(TStripEventKind::StandingBrakeTest, level.Row + 1);
  e.PressureFrom = level.Pressure;
  e.PressureTo = Run.Pressure(lowest);
  e.Text = "Проба тормозов на стоянке: разрядка тормозной магистрали с " + PressureText(e.PressureFrom) + " до " +
           PressureText(e.PressureTo) + " кгс/см² до отправления";
  Events.push_back(e);
}

void BrakeTest(const TRun& Run, const std::vector<TPipeFall>& Falls, const TDecodingSettings& Settings,
               std::vector<TStripEvent>& Events) {
  const int32_t n = Run.Count();
  int32_t start = 1;
  while (start <= n && !(Run.Travel(start) > DecodingRules.BrakeTestAboveKmh)) ++start;
  if (start > n) return;
  const double within = Settings.BrakeTestWithinKm * 1000.0;
  const std::optional<int32_t> test = FirstServiceReduction(Run, Falls, start);
  const double from = Run.Driven(start);
  for (int32_t i = start; i <= n; ++i) {
    if (test && i >= *test) return;
    if (!(std::fabs(Run.Driven(i) - from) > within)) continue;
    // Listed where the distance ran out, between this row and the one before.
    TStripEvent e = Run.EventAt(TStripEventKind::NoBrakeTest, i);
    const int32_t before = std::max(i - 1, start);
    const double past = std::fabs(Run.Driven(i) - Run.Driven(before));
    const double share =
        past > 0.0 ? std::clamp((within - std::fabs(Run.Driven(before) - from)) / past, 0.0, 1.0) : 1.0;
    const double driven = Run.Driven(before) + (Run.Driven(i) - Run.Driven(before)) * share;
    e.Distance = Run.At(before).Distance + (driven - Run.Driven(before));
    e.Coordinate = Run.Start + Run.Sign * driven;
    e.Time = (Run.At(before).Time + static_cast<int32_t>(std::lround(Run.Elapsed(before, i) * share))) % SecondsPerDay;
    e.Metres = within;
    e.Text = "Не выполнена проба тормозов в пути: за " +
             Decimal(Settings.BrakeTestWithinKm,
                     Settings.BrakeTestWithinKm == std::round(Settings.BrakeTestWithinKm) ? 0 : 1) +
             " км после разгона до " + KmhText(DecodingRules.BrakeTestAboveKmh) +
             " нет служебной разрядки тормозной магистрали на " + PressureText(DecodingRules.BrakeTestReduction) +
             " кгс/см²";
    Events.push_back(e);
    return;
  }
}

const char* const KindNames[StripEventKindCount] = {
    "превышение скорости", "срабатывание ЭПК", "проезд светофора", "экстренное торможение",
    "нет пробы тормозов", "остановка за красным", "столкновение", "проба тормозов на стоянке",
    "остановка перед красным", "движение назад",
};

}  // namespace

TRecorderModel RecorderModelOf(const TStrip& Strip) {
  std::string_view line = Strip.Header[2];
  if (!line.starts_with(LocomotiveWord)) return UnknownModel;
  line.remove_prefix(LocomotiveWord.size());
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  for (const TRecorderModel& m : RecorderModels)
    if (line == m.Name) return m;
  return UnknownModel;
}

TStripDecoding DecodeStrip(const TStrip& Strip, const TDecodingSettings& Settings) {
  if (!Strip.UnsureRow.empty()) throw EStripError(Strip.UnsureRow);
  TStripDecoding decoding;
  decoding.Model = RecorderModelOf(Strip);
  decoding.StartCoordinate = StartCoordinateOf(Strip);
  decoding.CoordinateSign = CoordinateSignOf(Strip);
  TRun run(Strip, decoding.Model);
  run.Start = decoding.StartCoordinate;
  run.Sign = decoding.CoordinateSign;
  decoding.TabJumps = run.FindTabJumps();
  TimeOrderWarnings(run, decoding.Warnings);
  std::vector<TPipeFall> falls = PipeFalls(run);
  std::vector<TStripEvent>& events = decoding.Events;
  const std::vector<int32_t> stops = Stops(run);
  std::vector<std::pair<int32_t, int32_t>> struck;
  Collisions(run, stops, struck, events);
  // A pipe vented as the train struck is the collision's, not the driver's application: its fast
  // fall shows from the impact to a few seconds after the stop.
  auto fall = falls.begin();
  for (const auto& [from, stop] : struck) {
    while (fall != falls.end() && fall->End < from) ++fall;
    for (auto f = fall; f != falls.end() && f->Top <= stop; ++f) {
      const std::optional<int32_t> fast = f->EmergencyFrom ? f->EmergencyFrom : f->FastFrom;
      if (fast && *fast >= from && (*fast <= stop || run.Elapsed(stop, *fast) <= DecodingRules.CollisionVentSeconds))
        f->ByCollision = true;
    }
  }
  Overspeeds(run, Settings, events);
  SafetyBrakes(run, falls, events);
  EmergencyBrakes(run, falls, events);
  SignalsPassed(run, events);
  StopsPastRed(run, stops, events);
  BrakeTest(run, falls, Settings, events);
  StandingBrakeTest(run, falls, events);
  RollBacks(run, events);
  // In the order of the strip; at one row, in the order of the rules.
  std::stable_sort(events.begin(), events.end(), [](const TStripEvent& a, const TStripEvent& b) {
    return a.Row != b.Row ? a.Row < b.Row : a.Kind < b.Kind;
  });
  for (const TStripEvent& e : events) ++decoding.Counts[static_cast<size_t>(e.Kind)];
  return decoding;
}

std::string ClockText(int32_t Seconds) {
  const int32_t s = ((Seconds % SecondsPerDay) + SecondsPerDay) % SecondsPerDay;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return buffer;
}

std::string KilometreText(double Metres) { return Decimal(Metres / 1000.0, 3) + " км"; }

std::string StripEventLine(const TStripEvent& Event) {
  return ClockText(Event.Time) + "  " + KilometreText(Event.Coordinate) + "  " + Event.Text;
}

std::string DecodingSummary(const TStripDecoding& Decoding) {
  int32_t broken = 0;
  for (int k = 0; k < StripRuleKindCount; ++k) broken += Decoding.Counts[static_cast<size_t>(k)];
  std::string text = "Нарушений: " + std::to_string(broken);
  for (int k = 0; k < StripRuleKindCount; ++k)
    text += std::string(k == 0 ? " (" : ", ") + KindNames[k] + " — " +
            std::to_string(Decoding.Counts[static_cast<size_t>(k)]);
  return text + ")";
}

std::vector<std::string> DecodingReport(const TStripDecoding& Decoding) {
  std::vector<std::string> lines;
  for (const TStripEvent& e : Decoding.Events) lines.push_back(StripEventLine(e));
  for (const std::string& w : Decoding.Warnings) lines.push_back(w);
  lines.push_back(DecodingSummary(Decoding));
  return lines;
}
