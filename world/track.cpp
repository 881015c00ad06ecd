#include "world/track.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/load_errors.h"
#include "world/world_files.h"
#include "core/world_state.h"

namespace {

constexpr size_t RadiusLength = 5;
// The end points and the two links must be there; the radius, the catenary type and the
// coordinate of a line cut short read as empty and 0.
constexpr size_t RequiredFields = 8;
constexpr size_t MaxFields = 12;
constexpr double MinSegmentLength = 1e-3;  // metres: anything shorter is no track a train runs on
constexpr double EndTolerance = 1e-4;  // metres: a rest this small ends the move on the boundary

// One line of a track file; nullopt (with its load error) when it cannot be read.
std::optional<TTrackSegment> ParseSegment(std::string_view Line, std::string_view File,
                                          size_t LineNo) {
  const std::vector<std::string> f = SplitTerminatedFields(Line);
  if (f.size() < RequiredFields) {
    AddLineError(File, LineNo, "мало полей");
    return std::nullopt;
  }
  if (f.size() > MaxFields) AddLineError(File, LineNo, "лишние поля");

  TTrackSegment s;
  float* coords[] = {&s.X1, &s.Y1, &s.Z1, &s.X2, &s.Y2, &s.Z2};
  for (size_t i = 0; i < 6; ++i) {
    const std::optional<float> v = ParseSingle(f[i]);
    if (!v) {
      AddLineError(File, LineNo, "неверное поле " + std::to_string(i + 1));
      return std::nullopt;
    }
    *coords[i] = *v;
  }
  auto optionalInt = [&](size_t i) {
    return f.size() > i && !f[i].empty() ? ParseInt(f[i]) : std::optional<int32_t>(0);
  };
  const std::optional<int32_t> prev = ParseInt(f[6]), next = ParseInt(f[7]),
                               catenary = optionalInt(9), coordinate = optionalInt(10);
  const std::optional<int32_t>* ints[] = {&prev, &next, &catenary, &coordinate};
  const size_t intFields[] = {7, 8, 10, 11};
  for (size_t i = 0; i < 4; ++i) {
    if (!*ints[i]) {
      AddLineError(File, LineNo, "неверное поле " + std::to_string(intFields[i]));
      return std::nullopt;
    }
  }
  s.Prev = *prev;
  s.Next = *next;
  if (f.size() > 8) s.Radius = Utf8Left(f[8], RadiusLength);
  s.CatenaryType = static_cast<uint8_t>(*catenary & 0xFF);
  s.Coordinate = *coordinate;
  return s;
}

double GroundLength(const TTrackSegment& s) {
  const double dx = static_cast<double>(s.X2) - s.X1, dy = static_cast<double>(s.Y2) - s.Y1;
  return std::sqrt(dx * dx + dy * dy);
}

std::string Trimmed(double Value) {
  std::string text = std::to_string(Value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Why a segment that was read cannot be part of the chain, or nullopt when it can.
std::optional<std::string> SegmentFault(const TTrackSegment& s) {
  const double ground = GroundLength(s);
  if (ground == 0.0) return "отрезок нулевой длины";
  if (ground < MinSegmentLength) return "отрезок короче 1 мм";
  const double rise = std::abs(static_cast<double>(s.Z2) - s.Z1);
  if (std::sqrt(ground * ground + rise * rise) > MaxSegmentLength)
    return "отрезок длиннее " + Trimmed(MaxSegmentLength) + " м";
  if (rise > MaxSegmentGrade * ground)
    return "уклон отрезка больше " + Trimmed(MaxSegmentGrade * 1000.0) + " ‰";
  return std::nullopt;
}

// Cuts every ring that the links of one direction form among the kept segments: the link that
// closes a ring is a load error and becomes the end of the track (and the segment it pointed to
// loses its back link to it). Each segment is walked once, so this is linear in the track.
void CutRings(TTable<TTrackSegment>& Track, const std::vector<bool>& Kept, std::string_view File,
              bool Forward) {
  const int32_t count = Track.Count();
  std::vector<uint8_t> state(static_cast<size_t>(count) + 1, 0);  // 0 new, 1 on this walk, 2 done
  std::vector<int32_t> walk;
  for (int32_t i = 1; i <= count; ++i) {
    if (!Kept[i] || state[i] != 0) continue;
    walk.clear();
    int32_t k = i;
    while (Track.Contains(k) && Kept[k] && state[k] == 0) {
      state[k] = 1;
      walk.push_back(k);
      k = Forward ? Track[k].Next : Track[k].Prev;
    }
    if (Track.Contains(k) && state[k] == 1) {
      const int32_t last = walk.back();
      AddLineError(File, last, "цепь отрезков замыкается на отрезок " + std::to_string(k));
      int32_t& link = Forward ? Track[last].Next : Track[last].Prev;
      link = Forward ? TrackEnd : TrackStart;
      int32_t& back = Forward ? Track[k].Prev : Track[k].Next;
      if (back == last) back = Forward ? TrackStart : TrackEnd;
    }
    for (const int32_t w : walk) state[w] = 2;
  }
}

// Links must name segments of the same file; a segment that was kept out of the chain is
// stepped over so that its neighbours meet.
void CheckLinks(TTable<TTrackSegment>& Track, const std::vector<bool>& Kept,
                std::string_view File) {
  const int32_t count = Track.Count();
  for (int32_t i = 1; i <= count; ++i) {
    if (!Kept[i]) continue;
    TTrackSegment& s = Track[i];
    if (s.Next != TrackEnd && !Track.Contains(s.Next)) {
      AddLineError(File, i, "нет отрезка " + std::to_string(s.Next));
      s.Next = TrackEnd;
    }
    if (s.Prev != TrackStart && !Track.Contains(s.Prev)) {
      AddLineError(File, i, "нет отрезка " + std::to_string(s.Prev));
      s.Prev = TrackStart;
    }
  }
  // The first kept segment along the links from k, or the end of the track.
  auto follow = [&](int32_t k, bool forward) {
    const int32_t end = forward ? TrackEnd : TrackStart;
    for (int32_t steps = 0; Track.Contains(k) && !Kept[k]; ++steps) {
      if (steps > count) return end;  // a ring of left-out segments
      k = forward ? Track[k].Next : Track[k].Prev;
      if (!Track.Contains(k)) k = end;
    }
    return k;
  };
  for (int32_t i = 1; i <= count; ++i) {
    if (!Kept[i]) continue;
    Track[i].Next = follow(Track[i].Next, true);
    Track[i].Prev = follow(Track[i].Prev, false);
  }
  // A segment left out links nowhere either: a point put on it cannot walk into the chain through
  // it, nor into another left-out segment.
  for (int32_t i = 1; i <= count; ++i) {
    if (Kept[i]) continue;
    Track[i].Next = TrackEnd;
    Track[i].Prev = TrackStart;
  }
  CutRings(Track, Kept, File, true);
  CutRings(Track, Kept, File, false);
}

void LoadTrackFile(const std::string& File, TTable<TTrackSegment>& Track) {
  Track.Reset();
  const std::optional<std::vector<std::string>> lines = LoadTextLines(File);
  if (!lines) return;
  std::vector<bool> kept(1, false);
  for (size_t n = 0; n < lines->size(); ++n) {
    const std::optional<TTrackSegment> s = ParseSegment((*lines)[n], File, n + 1);
    TTrackSegment& rec = Track.Append();
    if (!s) {
      // The empty record stays in its place: the lines after it keep their numbers.
      rec.Next = TrackEnd;
      rec.Prev = TrackStart;
      kept.push_back(false);
      continue;
    }
    rec = *s;
    const std::optional<std::string> fault = SegmentFault(rec);
    if (fault) {
      // Its end drawn onto its start: a point put on it stays where it is.
      AddLineError(File, n + 1, *fault);
      rec.X2 = rec.X1, rec.Y2 = rec.Y1, rec.Z2 = rec.Z1;
    }
    kept.push_back(!fault);
  }
  if (lines->empty()) AddLoadError("пустой файл " + File);
  CheckLinks(Track, kept, File);
}

// The measures of a segment that a move works with.
struct TSegmentMeasures {
  double MinX, MaxX, MinY, MaxY;
  double Dx, Dy, Dz;
  double H;  // horizontal length
  double L;  // length
};

const TTable<TTrackSegment>& TrackOf(uint8_t Route, uint8_t Crossover) {
  const bool second = (Route == 2) != (Crossover != 0);
  return second ? World.Track2 : World.Track1;
}

const TTrackSegment& FetchSegment(int32_t SegIndex, uint8_t Route, uint8_t Crossover) {
  return TrackOf(Route, Crossover)[SegIndex];
}

TSegmentMeasures CalcSegment(const TTrackSegment& s) {
  TSegmentMeasures m;
  m.MinX = std::min(s.X1, s.X2);
  m.MaxX = std::max(s.X1, s.X2);
  m.MinY = std::min(s.Y1, s.Y2);
  m.MaxY = std::max(s.Y1, s.Y2);
  m.Dx = static_cast<double>(s.X2) - s.X1;
  m.Dy = static_cast<double>(s.Y2) - s.Y1;
  m.Dz = static_cast<double>(s.Z2) - s.Z1;
  m.H = std::sqrt(m.Dx * m.Dx + m.Dy * m.Dy);
  m.L = std::sqrt(m.H * m.H + m.Dz * m.Dz);
  return m;
}

// A segment a point can stand on: the zero record (an index outside the track) and a segment
// kept out of the chain have no horizontal length.
bool CanCarry(const TSegmentMeasures& m) { return m.H > 0.0 && std::isfinite(m.L); }

// The ground distance from (FromX, FromY) to (ToX, ToY) along the segment's direction.
double AlongGround(const TSegmentMeasures& m, double FromX, double FromY, double ToX, double ToY) {
  return ((ToX - FromX) * m.Dx + (ToY - FromY) * m.Dy) / m.H;
}

}  // namespace

std::optional<float> ParseSingle(std::string_view Text) {
  const std::optional<double> v = ParseReal(Text);
  if (!v || std::abs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*v);
}

void LoadTracks(std::string_view RouteDir) {
  const std::string dir(RouteDir);
  LoadTrackFile(dir + "\\route1.trk", World.Track1);
  LoadTrackFile(dir + "\\route2.trk", World.Track2);
  // Code that walks one track by the other's segment numbers reads the zero record past the end.
  if (World.Track2.Count() > 0 && World.Track2.Count() < World.Track1.Count())
    AddLoadError(dir + "\\route2.trk короче route1.trk");
}

bool SegmentCarries(int32_t SegIndex, uint8_t Route, uint8_t Crossover) {
  return CanCarry(CalcSegment(FetchSegment(SegIndex, Route, Crossover)));
}

double GroundLeftOnSegment(double X, double Y, int32_t SegIndex, double Distance, uint8_t Route,
                           uint8_t Crossover) {
  const TTrackSegment& s = FetchSegment(SegIndex, Route, Crossover);
  const TSegmentMeasures m = CalcSegment(s);
  if (!CanCarry(m)) return 0.0;
  const double left = Distance >= 0 ? AlongGround(m, X, Y, s.X2, s.Y2) : AlongGround(m, s.X1, s.Y1, X, Y);
  return std::max(left, 0.0);
}

namespace {

// The point's move of MoveAlongTrack from segment SegIndex, whose measures are Start: false when
// it was cut after as many crossings as the track has segments.
bool MovePoint(double& X, double& Y, double& Z, double Distance, int32_t& SegIndex, uint8_t Route,
               uint8_t Crossover, const TSegmentMeasures& Start) {
  // The move goes on segment by segment until the rest is used up, without recursion: one call
  // may cross a whole line. Every crossing goes on in the same direction, and the chain has no
  // ring, so no move crosses more segments than its track has.
  const int32_t maxCrossings = TrackOf(Route, Crossover).Count() + 1;
  const TTrackSegment* seg = &FetchSegment(SegIndex, Route, Crossover);
  TSegmentMeasures m = Start;
  double d = Distance;
  for (int32_t crossing = 0; crossing <= maxCrossings; ++crossing) {
    const double cx = X + d * m.Dx / m.H;
    const double cy = Y + d * m.Dy / m.H;
    if (cx >= m.MinX && cx <= m.MaxX && cy >= m.MinY && cy <= m.MaxY) {
      X = cx;
      Y = cy;
      Z += d * m.Dz / m.L;
      return true;
    }
    const bool forward = d > 0 && seg->Next != TrackEnd;
    const bool backward = d < 0 && seg->Prev != TrackStart;
    if (!forward && !backward) return true;  // the end of the track, or no move at all

    const int32_t nextIndex = forward ? seg->Next : seg->Prev;
    const TTrackSegment& next = FetchSegment(nextIndex, Route, Crossover);
    const TSegmentMeasures nextM = CalcSegment(next);
    if (!CanCarry(nextM)) return true;
    // The rest up to the segment's end is measured along the ground, as a move inside it is, and
    // never exceeds the move: the move goes on the same way, however steep the segment.
    const double toEnd = forward ? AlongGround(m, X, Y, seg->X2, seg->Y2)
                                 : AlongGround(m, seg->X1, seg->Y1, X, Y);
    const double rest = std::copysign(std::clamp<double>(static_cast<float>(toEnd), 0.0, std::abs(d)), d);
    if (forward) {
      X = next.X1, Y = next.Y1, Z = next.Z1;
    } else {
      X = next.X2, Y = next.Y2, Z = next.Z2;
    }
    SegIndex = nextIndex;
    if (std::abs(d - rest) <= EndTolerance) return true;
    d -= rest;
    seg = &next;
    m = nextM;
  }
  return false;
}

}  // namespace

bool MoveAlongTrack(double& X, double& Y, double& Z, double Distance, double& Heading,
                    double& Pitch, int32_t& SegIndex, uint8_t Route, uint8_t Crossover) {
  const TSegmentMeasures start = CalcSegment(FetchSegment(SegIndex, Route, Crossover));
  if (!CanCarry(start)) return true;
  const bool ended = MovePoint(X, Y, Z, Distance, SegIndex, Route, Crossover, start);

  const double base = std::acos(std::min(1.0, std::abs(start.Dx) / start.H)) * 180.0 / std::numbers::pi;
  if (start.Dx >= 0 && start.Dy >= 0)
    Heading = base;
  else if (start.Dx < 0 && start.Dy >= 0)
    Heading = 180.0 - base;
  else if (start.Dx < 0)
    Heading = 180.0 + base;
  else
    Heading = 360.0 - base;
  const double slope = std::asin(std::clamp(start.Dz / start.L, -1.0, 1.0));
  Pitch = slope;
  if (Route == 2) {
    Heading += 180.0;  // not brought back below 360
    Pitch = -slope;
  }
  return ended;
}
