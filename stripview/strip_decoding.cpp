#include "stripview/strip_decoding.h"

#include <algorithm>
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

constexpr TRecorderModel RecorderModels[] = {
    {"ЧС4", 523, 1.0, 60.0},   {"ЧС4 КВР", 524, 1.0, 60.0}, {"ЧС8", 812, 1.0, 60.0},
    {"ВЛ82м", 882, 1.5, 50.0}, {"ВЛ80т", 880, 1.5, 50.0},   {"М62", 1462, 1.0, 60.0},
};
constexpr TRecorderModel UnknownModel{"", 0, 1.0, DecodingRules.RedYellowLampKmh};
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

// Seconds from one row's time to a later one's; the clock turns over at midnight.
int32_t Elapsed(int32_t From, int32_t To) {
  const int32_t d = To - From;
  return d < 0 ? d + SecondsPerDay : d;
}

class TRun {
 public:
  TRun(const TStrip& Strip, const TRecorderModel& Model) : Strip(Strip), Model(Model) {}

  int32_t Count() const { return Strip.StripPointCount(); }
  const TStripPoint& At(int32_t Row) const { return Strip.StripPoints[Row]; }
  double Travel(int32_t Row) const { return At(Row).Speed / Model.SpeedFactor; }
  double Pressure(int32_t Row) const { return At(Row).Pressure; }

  // "45 км/ч", and for a geared recorder "45 км/ч (на ленте 68 км/ч)".
  std::string SpeedText(int32_t Row) const {
    std::string text = KmhText(Travel(Row));
    if (Model.SpeedFactor != 1.0) text += " (на ленте " + KmhText(At(Row).Speed) + ")";
    return text;
  }

  TStripEvent EventAt(TStripEventKind Kind, int32_t Row) const {
    TStripEvent e;
    e.Kind = Kind;
    e.Row = Row;
    e.Time = At(Row).Time;
    e.Distance = At(Row).Distance;
    e.RecordedSpeed = At(Row).Speed;
    e.Speed = Travel(Row);
    return e;
  }

  const TStrip& Strip;
  const TRecorderModel& Model;
};

// One fall of the brake pipe: from its top row down to its lowest, the pressure never rising on
// the way by more than the waver.
struct TPipeFall {
  int32_t Top = 0;
  int32_t Bottom = 0;
  int32_t End = 0;  // the last row of the fall (at or after Bottom)
  // The first row of the first window faster than any service application.
  std::optional<int32_t> FastFrom;
  // When the fall goes below the emergency pressure and is that fast where it does: the first row
  // of that fast window.
  std::optional<int32_t> EmergencyFrom;
  bool BySafetyDevice = false;  // its fast part began while the safety device's hold was down
};

// The first row K of the rows from First to J - 1, no more than the window before J, from which
// the pipe fell to J faster than any service application.
std::optional<int32_t> FastWindowStart(const TRun& Run, int32_t First, int32_t J) {
  const TDecodingRules& r = DecodingRules;
  // The recorder writes at most ten rows a second, so a window holds few rows; walk back to its start.
  int32_t k = J - 1;
  while (k > First && J - k < MaxWindowRows && Elapsed(Run.At(k - 1).Time, Run.At(J).Time) <= r.RateWindowSeconds) --k;
  for (; k < J; ++k) {
    const int32_t seconds = Elapsed(Run.At(k).Time, Run.At(J).Time);
    if (seconds > r.RateWindowSeconds) continue;
    if ((Run.Pressure(k) - Run.Pressure(J)) / (seconds + 1) > r.ServiceFastestRate) return k;
  }
  return std::nullopt;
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
    bool crossed = false;
    int32_t j = i + 1;
    for (; j <= n && Run.Pressure(j) <= Run.Pressure(j - 1) + r.FallWaver; ++j) {
      if (Run.Pressure(j) < Run.Pressure(fall.Bottom)) fall.Bottom = j;
      if (!fall.FastFrom) fall.FastFrom = FastWindowStart(Run, fall.Top, j);
      if (!crossed && Run.Pressure(j) < r.EmergencyBelow) {
        crossed = true;
        fall.EmergencyFrom = FastWindowStart(Run, fall.Top, j);
      }
    }
    fall.End = j - 1;
    falls.push_back(fall);
    i = std::max(fall.End, i + 1);
  }
  return falls;
}

// --- The rules -------------------------------------------------------------------------------

void Overspeeds(const TRun& Run, const TDecodingSettings& Settings, std::vector<TStripEvent>& Events) {
  const auto over = [&](int32_t Row) {
    const TStripPoint& p = Run.At(Row);
    return p.SpeedLimit > 0 && Run.Travel(Row) > p.SpeedLimit + Settings.OverspeedToleranceKmh;
  };
  const int32_t n = Run.Count();
  for (int32_t i = 1; i <= n; ++i) {
    if (!over(i)) continue;
    int32_t peak = i;
    int32_t last = i;
    for (; last + 1 <= n && over(last + 1); ++last)
      if (Run.Travel(last + 1) - Run.At(last + 1).SpeedLimit > Run.Travel(peak) - Run.At(peak).SpeedLimit)
        peak = last + 1;
    // The speed stays above the limit until the row that records it back within it.
    const int32_t until = last < n ? last + 1 : last;
    TStripEvent e = Run.EventAt(TStripEventKind::Overspeed, i);
    e.RecordedSpeed = Run.At(peak).Speed;
    e.Speed = Run.Travel(peak);
    e.SpeedLimit = Run.At(peak).SpeedLimit;
    e.Seconds = Elapsed(Run.At(i).Time, Run.At(until).Time);
    e.Metres = std::fabs(Run.At(until).Distance - Run.At(i).Distance);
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
    if (!(Run.Travel(i) > limit)) continue;
    TStripEvent e = Run.EventAt(TStripEventKind::SignalPassed, i);
    e.Lamp = p.AlsnLamp;
    e.SpeedLimit = static_cast<int32_t>(limit);
    e.Text = std::string("Проезд светофора при ") + lamp + " огне локомотивного светофора со скоростью " +
             Run.SpeedText(i) + " (допустимо не более " + KmhText(limit) + ")";
    Events.push_back(e);
  }
}

// The rows at which the safety device's hold is down, each stretch from its drop to the row that
// has it back (or the strip's end).
struct THoldDrop {
  int32_t From = 0;
  int32_t Until = 0;  // the first row holding again, or count + 1
};

std::vector<THoldDrop> HoldDrops(const TRun& Run) {
  std::vector<THoldDrop> drops;
  const int32_t n = Run.Count();
  for (int32_t i = 2; i <= n; ++i) {
    if (!(Run.At(i - 1).EpkHold != 0 && Run.At(i).EpkHold == 0)) continue;
    int32_t j = i + 1;
    while (j <= n && Run.At(j).EpkHold == 0) ++j;
    drops.push_back({i, j});
    i = j - 1;
  }
  return drops;
}

// The safety device's applications: a hold drop during which the brake pipe began to fall faster
// than a service application (the device's valve venting it). One event a drop; its fall is the
// device's, and is not listed again as an emergency application.
void SafetyBrakes(const TRun& Run, std::vector<TPipeFall>& Falls, std::vector<TStripEvent>& Events) {
  for (const THoldDrop& drop : HoldDrops(Run)) {
    // The falls come in the strip's order: those that may have begun while the hold was down.
    TPipeFall* vented = nullptr;
    auto fall = std::lower_bound(Falls.begin(), Falls.end(), drop.From,
                                 [](const TPipeFall& f, int32_t row) { return f.End < row; });
    for (; fall != Falls.end() && fall->Top < drop.Until; ++fall) {
      if (!fall->FastFrom || *fall->FastFrom < drop.From || *fall->FastFrom >= drop.Until) continue;
      fall->BySafetyDevice = true;
      if (!vented) vented = &*fall;
    }
    if (!vented) continue;
    TStripEvent e = Run.EventAt(TStripEventKind::SafetyBrake, drop.From);
    e.PressureFrom = Run.Pressure(vented->Top);
    e.PressureTo = Run.Pressure(vented->Bottom);
    // Stopped: the speed falls to 0 from the drop on without picking up on the way.
    int32_t lowest = Run.At(drop.From).Speed;
    std::optional<int32_t> stop;
    for (int32_t k = drop.From; k <= Run.Count(); ++k) {
      const int32_t v = Run.At(k).Speed;
      if (v <= 0) {
        stop = k;
        break;
      }
      if (v > lowest + DecodingRules.StopRiseKmh) break;
      lowest = std::min(lowest, v);
    }
    e.Stopped = stop.has_value();
    std::string how;
    if (Run.At(drop.From).Speed <= 0) {
      how = "на стоянке";
    } else {
      how = "на скорости " + Run.SpeedText(drop.From) + ", ";
      if (stop) {
        e.Metres = std::fabs(Run.At(*stop).Distance - Run.At(drop.From).Distance);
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
    if (!fall.EmergencyFrom || fall.BySafetyDevice) continue;
    const int32_t from = *fall.EmergencyFrom;
    TStripEvent e = Run.EventAt(TStripEventKind::EmergencyBrake, from);
    e.PressureFrom = Run.Pressure(from);
    e.PressureTo = Run.Pressure(fall.Bottom);
    e.Seconds = Elapsed(Run.At(from).Time, Run.At(fall.Bottom).Time);
    e.Text = "Экстренное торможение на скорости " + Run.SpeedText(from) +
             ": давление в тормозной магистрали снизилось с " + PressureText(e.PressureFrom) + " до " +
             PressureText(e.PressureTo) + " кгс/см² за " + std::to_string(e.Seconds) + " с";
    Events.push_back(e);
  }
}

// The first row, after Start, at which a service reduction of the brake pipe reached the test's
// depth; none when there is none.
std::optional<int32_t> FirstServiceReduction(const TRun& Run, const std::vector<TPipeFall>& Falls, int32_t Start) {
  const TDecodingRules& r = DecodingRules;
  for (const TPipeFall& fall : Falls) {
    if (fall.End <= Start || fall.BySafetyDevice || fall.EmergencyFrom) continue;
    const int32_t top = std::max(fall.Top, Start);
    for (int32_t j = top + 1; j <= fall.End; ++j) {
      const double drop = Run.Pressure(top) - Run.Pressure(j);
      if (drop < r.BrakeTestReduction) continue;
      const double rate = drop / (Elapsed(Run.At(top).Time, Run.At(j).Time) + 1);
      if (rate >= r.ServiceSlowestRate) return j;
      break;  // a slow fall: not a brake application, however deep it gets
    }
  }
  return std::nullopt;
}

void BrakeTest(const TRun& Run, const std::vector<TPipeFall>& Falls, const TDecodingSettings& Settings,
               std::vector<TStripEvent>& Events) {
  const int32_t n = Run.Count();
  int32_t start = 1;
  while (start <= n && !(Run.Travel(start) > DecodingRules.BrakeTestAboveKmh)) ++start;
  if (start > n) return;
  const double within = Settings.BrakeTestWithinKm * 1000.0;
  const std::optional<int32_t> test = FirstServiceReduction(Run, Falls, start);
  const double from = Run.At(start).Distance;
  for (int32_t i = start; i <= n; ++i) {
    if (test && i >= *test) return;
    if (!(std::fabs(Run.At(i).Distance - from) > within)) continue;
    // Listed where the distance ran out, between this row and the one before.
    TStripEvent e = Run.EventAt(TStripEventKind::NoBrakeTest, i);
    const TStripPoint& before = Run.At(std::max(i - 1, start));
    const double past = std::fabs(Run.At(i).Distance - before.Distance);
    const double share = past > 0.0 ? std::clamp((within - std::fabs(before.Distance - from)) / past, 0.0, 1.0) : 1.0;
    e.Distance = before.Distance + (Run.At(i).Distance - before.Distance) * share;
    e.Time = (before.Time + static_cast<int32_t>(std::lround(Elapsed(before.Time, Run.At(i).Time) * share))) % SecondsPerDay;
    e.Metres = within;
    e.Text = "Не выполнена проба тормозов в пути: за " + Decimal(Settings.BrakeTestWithinKm, 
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
    "нет пробы тормозов",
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
  const TRun run(Strip, decoding.Model);
  std::vector<TPipeFall> falls = PipeFalls(run);
  std::vector<TStripEvent>& events = decoding.Events;
  Overspeeds(run, Settings, events);
  SafetyBrakes(run, falls, events);
  EmergencyBrakes(run, falls, events);
  SignalsPassed(run, events);
  BrakeTest(run, falls, Settings, events);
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
  return ClockText(Event.Time) + "  " + KilometreText(Event.Distance) + "  " + Event.Text;
}

std::string DecodingSummary(const TStripDecoding& Decoding) {
  std::string text = "Нарушений: " + std::to_string(Decoding.Events.size());
  for (int k = 0; k < StripEventKindCount; ++k)
    text += std::string(k == 0 ? " (" : ", ") + KindNames[k] + " — " +
            std::to_string(Decoding.Counts[static_cast<size_t>(k)]);
  return text + ")";
}

std::vector<std::string> DecodingReport(const TStripDecoding& Decoding) {
  std::vector<std::string> lines;
  for (const TStripEvent& e : Decoding.Events) lines.push_back(StripEventLine(e));
  lines.push_back(DecodingSummary(Decoding));
  return lines;
}
