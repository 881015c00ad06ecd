#include "world/signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/settings.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/objects.h"
#include "world/track.h"
#include "world/traffic.h"
#include "world/obstacles.h"
#include "world/world_files.h"
#include "core/world_state.h"

TSignalState Signalling;

void ResetSignalState() {
  for (TSvetofor& s : Signalling.Signals) s = TSvetofor{};
  Signalling.SignalCount = 0;
  Signalling.Track1SignalCount = 0;
  Signalling.SignalEnterModel = Signalling.SignalExitModel = 0;
  Signalling.SignalLineModel = Signalling.SignalPredModel = 0;
  Signalling.SignalTexture = 0;
}

char KindChar(std::string_view Text, size_t Pos) {
  return Pos >= 1 && Pos <= Text.size() ? Text[Pos - 1] : '\0';
}

namespace {

constexpr double Deg = 180.0 / std::numbers::pi;

// One track's walk: the point, its angles and the segment it is on, and the last segment recorded
// into a block list.
struct TSignalWalk {
  double X = 0, Y = 0, Z = 0, Heading = 0, Pitch = 0;
  int32_t P = 0;
  int32_t L = 0;
  uint8_t Route = 1;
  double StepLength = 5.0;
  double YawBase = 90.0;  // the signal stands to the right of its trains: Yaw = YawBase - heading
};

void RecordBlockSegment(TSvetofor& S, int32_t Value) {
  if (S.BlockSegmentCount < MaxBlockSegments) ++S.BlockSegmentCount;
  S.BlockSegments[S.BlockSegmentCount] = Value;  // a full list keeps the newest in its last entry
}

bool WalkGoesOn(const TSignalWalk& W, int32_t Segment, int32_t Track1Count) {
  return W.Route == 1 ? W.P < Track1Count && W.P < Segment : W.P > 0 && Segment < W.P;
}

// Walks up to the signal's segment, recording the block, then stands the signal beside the point.
// The walk ends early where the track ends: the point no longer moves. Inside a segment the steps
// that stay on it are taken as one move, so the walk costs a few moves per segment however long the
// segments are; it takes at most a few moves per segment of the track, and false means it was cut
// there without reaching the signal's segment (the signal is then left out).
bool PlaceSignal(TSignalWalk& W, TSvetofor& S, int32_t Segment, int32_t Track1Count) {
  const int64_t maxMoves = 4 * static_cast<int64_t>(Track1Count) + 4;
  int64_t moves = 0;
  while (WalkGoesOn(W, Segment, Track1Count)) {
    if (++moves > maxMoves) return false;
    if (W.P != W.L) {
      RecordBlockSegment(S, W.P - 1);
      W.L = W.P;
    }
    const double whole = std::floor(GroundLeftOnSegment(W.X, W.Y, W.P, W.StepLength, W.Route, 0) /
                                     std::abs(W.StepLength));
    if (whole >= 2) MoveAlongTrack(W.X, W.Y, W.Z, (whole - 1) * W.StepLength, W.Heading, W.Pitch, W.P, W.Route, 0);
    const double x = W.X, y = W.Y, z = W.Z;
    const int32_t p = W.P;
    if (!MoveAlongTrack(W.X, W.Y, W.Z, W.StepLength, W.Heading, W.Pitch, W.P, W.Route, 0)) return false;
    if (W.P == p && W.X == x && W.Y == y && W.Z == z) break;
  }
  const double yaw = W.YawBase - W.Heading;
  S.X = W.X + 2.5 * std::cos(yaw / Deg);
  S.Y = W.Y - 2.5 * std::sin(yaw / Deg);
  S.Z = W.Z;
  S.Pitch = -W.Pitch * Deg;
  S.Yaw = yaw;
  S.Roll = 0;
  S.State = AspectRed;
  S.Code = 1;
  return true;
}

void LoadSignalFile(const std::string& File, TSignalWalk& W) {
  const std::optional<std::vector<std::string>> lines = LoadTextLines(File);
  if (!lines) return;
  const int32_t track1Count = World.Track1.Count();
  for (size_t n = 0; n < lines->size(); ++n) {
    const std::string& line = (*lines)[n];
    if (line.empty() || line.front() == ';') continue;
    const std::vector<std::string> f = SplitTabFields(line);
    const int32_t segment = ParseLeadingInt(f[0]);
    if (Signalling.SignalCount >= MaxSignals) {
      AddLineError(File, n + 1, "больше " + std::to_string(MaxSignals) + " светофоров");
      continue;
    }
    if (segment < 1 || segment > track1Count) {
      AddLineError(File, n + 1, "нет отрезка " + std::to_string(segment));
      continue;
    }
    TSvetofor& s = Signalling.Signals[static_cast<size_t>(++Signalling.SignalCount)];
    s = TSvetofor{};
    s.Kind = f.size() > 1 ? f[1] : std::string();
    s.PlateText = f.size() > 2 ? f[2] : std::string();
    s.RouteLetter = f.size() > 3 ? f[3] : std::string();
    if (!PlaceSignal(W, s, segment, track1Count)) {
      AddLineError(File, n + 1, "светофор не установлен на отрезок " + std::to_string(segment));
      s = TSvetofor{};
      --Signalling.SignalCount;
    }
  }
}

}  // namespace

void LoadSignals(std::string_view RouteDir) {
  ResetSignalState();
  const int32_t track1Count = World.Track1.Count();

  TSignalWalk w1;
  const TTrackSegment& first = World.Track1[1];
  w1.X = first.X1, w1.Y = first.Y1, w1.Z = first.Z1;
  w1.P = 1;
  MoveAlongTrack(w1.X, w1.Y, w1.Z, 0.0, w1.Heading, w1.Pitch, w1.P, 1, 0);
  LoadSignalFile(std::string(RouteDir) + "\\svetofor1.dat", w1);
  Signalling.Track1SignalCount = Signalling.SignalCount;

  TSignalWalk w2;
  const TTrackSegment& last = World.Track2[track1Count];
  w2.X = last.X2, w2.Y = last.Y2, w2.Z = last.Z2;
  w2.P = track1Count;
  w2.Route = 2;
  w2.StepLength = -10.0;
  w2.YawBase = -270.0;
  MoveAlongTrack(w2.X, w2.Y, w2.Z, 0.0, w2.Heading, w2.Pitch, w2.P, 2, 0);
  LoadSignalFile(std::string(RouteDir) + "\\svetofor2.dat", w2);

  Signalling.SignalTexture = KindTexture("signal_line");
  Signalling.SignalEnterModel = KindModel("signal_enter");
  Signalling.SignalExitModel = KindModel("signal_exit");
  Signalling.SignalLineModel = KindModel("signal_line");
  Signalling.SignalPredModel = KindModel("signal_pred");
}

void SignalRouteRange(int32_t& First, int32_t& Last) {
  First = 1;
  Last = 0;
  if (Cfg.Route == 1) {
    Last = Signalling.Track1SignalCount;
  } else if (Cfg.Route == 2) {
    First = Signalling.Track1SignalCount + 1;
    Last = Signalling.SignalCount;
  }
}

namespace {

// The aspect a signal shows when the next one ahead, clear up to it, shows State.
int32_t AspectBehind(int32_t State) {
  switch (State) {
    case AspectRed: return AspectYellow;
    case AspectYellow: return AspectGreenYellow;
    case AspectGreenYellow:
    case AspectGreen: return AspectGreen;
    case AspectTwoYellows:
    case AspectUpperFlashing: return AspectYellowFlashing;
    case AspectYellowFlashing: return AspectGreen;
    default: return -1;  // dark: no change
  }
}

// The cab code a signal gives for its aspect; a kind beginning with "p" gives none.
int32_t CodeOfAspect(const TSvetofor& S, int32_t State) {
  if (KindChar(S.Kind, 1) == 'p') return 0;
  switch (State) {
    case AspectGreen: return 3;
    case AspectTwoYellows:
    case AspectUpperFlashing: return 2;
    case AspectYellowFlashing: return 3;
    default: return State;
  }
}

// The divergent-route aspects: a single yellow becomes two yellows, anything brighter the upper
// flashing yellow.
int32_t DivergentAspect(int32_t State) {
  if (State == AspectYellow) return AspectTwoYellows;
  if (State > AspectYellow) return AspectUpperFlashing;
  return State;
}

// A or B in the block. The whole block is scanned without an early exit, so that the loop runs
// vectorised: the update walks up to 250 000 entries twice.
bool OccupiesEither(const TSvetofor& S, int32_t A, int32_t B) {
  const int32_t* b = S.BlockSegments.data() + 1;
  const int32_t n = std::clamp(S.BlockSegmentCount, 0, MaxBlockSegments);
  int32_t hits = 0;
  for (int32_t i = 0; i < n; ++i) hits |= static_cast<int32_t>(b[i] == A) | static_cast<int32_t>(b[i] == B);
  return hits != 0;
}
bool Occupies(const TSvetofor& S, int32_t Value) { return OccupiesEither(S, Value, Value); }

void CloseSignal(TSvetofor& S, int32_t Code) {
  S.State = AspectRed;
  S.Code = Code;
}

// The code of the block the own train's head stands in; the last match wins. No match leaves it.
void TakeCabCode(int32_t First, int32_t Last) {
  const int32_t here = Train.TrackPos - 1;
  for (int32_t k = First; k <= Last; ++k) {
    const TSvetofor& s = Signalling.Signals[static_cast<size_t>(k)];
    if (Occupies(s, here)) World.AlsnCode = s.Code;
  }
}

}  // namespace

void UpdateSignalAspects() {
  int32_t first = 0, last = 0;
  SignalRouteRange(first, last);
  World.AlsnCode = 0;
  if (first > last) return;
  auto sig = [](int32_t k) -> TSvetofor& { return Signalling.Signals[static_cast<size_t>(k)]; };

  CloseSignal(sig(last), 1);
  for (int32_t k = first; k <= last; ++k) sig(k).Free = 1;

  const bool entranceHeld = InstructorEventState(EventEnterSignal) == 1;
  const bool exitHeld = InstructorEventState(EventExitSignal) == 1;
  const TTrafficTrain& traffic = Traffic.TrafficTrain;
  const int32_t trafficBlock = traffic.Segment - 1;
  // Blocks hold segment numbers minus one, never below 0: -1 matches nothing.
  const int32_t obstacleBlock = Obstacles.ObstaclePlaced ? Obstacles.ObstacleSegment - 1 : -1;
  for (int32_t k = first + 1; k <= last; ++k) {
    TSvetofor& s = sig(k);
    TSvetofor& j = sig(k - 1);
    const char fifth = KindChar(j.Kind, 5);
    if ((fifth == 'n' && entranceHeld) || (fifth == 'x' && exitHeld)) {
      s.Free = 0;
      CloseSignal(j, 1);
    }
    if (OccupiesEither(s, trafficBlock, obstacleBlock)) {
      s.Free = 0;
      CloseSignal(j, 1);
      s.Code = 0;
    }
    if (Cfg.Route == 1) {
      if (s.BlockSegmentCount >= 2 && Train.TrackPos == s.BlockSegments[2]) Train.StripMark = 2;
    } else if (s.BlockSegmentCount >= 1 &&
               Train.TrackPos == s.BlockSegments[static_cast<size_t>(s.BlockSegmentCount)]) {
      Train.StripMark = 2;
    }
  }

  const int8_t strelka = InstructorEventState(EventStrelka);
  for (int32_t k = last - 1; k >= first; --k) {
    TSvetofor& j = sig(k);
    const TSvetofor& n = sig(k + 1);
    int32_t state = j.State;
    if (n.Free == 1) {
      const int32_t behind = AspectBehind(n.State);
      if (behind >= 0) state = behind;
    }
    if (j.RouteLetter == "Y") state = DivergentAspect(state);
    const int32_t straight = j.RouteLetter == "I" ? 1 : 0;
    if (strelka == 1 - straight && (j.Kind == "ab_entr" || j.Kind == "ab_rout" || j.Kind == "ab_exit"))
      state = DivergentAspect(state);
    j.State = state;
    if (j.Free == 1) j.Code = CodeOfAspect(j, state);
    if ((KindChar(j.Kind, 5) == 'x' || KindChar(j.Kind, 4) == 'r') && strelka == 1) CloseSignal(j, 0);
  }

  for (int32_t code = 0; code <= 3; ++code) {
    if (InstructorEventState(EventNoSignal + code) != 1) continue;
    for (int32_t k = first; k <= last; ++k) {
      sig(k).State = code == 0 ? AspectDark : code;
      sig(k).Code = code;
    }
    break;
  }

  TakeCabCode(first, last);
}

void UpdateSignalLamps() {
  int32_t first = 0, last = 0;
  SignalRouteRange(first, last);
  if (first > last) return;
  TSvetofor& end = Signalling.Signals[static_cast<size_t>(last)];
  CloseSignal(end, 1);
  for (int32_t k = first; k <= last; ++k) {
    TSvetofor& s = Signalling.Signals[static_cast<size_t>(k)];
    s.Code = CodeOfAspect(s, s.State);
  }
  TakeCabCode(first, last);
}
