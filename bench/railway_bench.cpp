// The railway's costly steps: the automatic block over the largest signal table the files allow
// (500 signals, each with a full block of 500 entries), and the traffic train's step with the
// instructor's removal on, which walks it 15 km ahead every tick, on a 20 000-segment route.
// Each must stay well under 1 ms.
#include <benchmark/benchmark.h>

#include "base/settings.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/signals.h"
#include "world/traffic.h"
#include "core/world_state.h"

namespace {

void BM_UpdateSignalAspects(benchmark::State& state) {
  ResetWorldState();
  RegisterInstructorEvents();
  ResetSignalState();
  Cfg.Route = 1;
  for (int32_t k = 1; k <= MaxSignals; ++k) {
    TSvetofor& s = Signalling.Signals[static_cast<size_t>(k)];
    s.Kind = k % 7 == 0 ? "ab_exit" : "ab_line";
    s.BlockSegmentCount = MaxBlockSegments;
    for (int32_t i = 1; i <= MaxBlockSegments; ++i) s.BlockSegments[static_cast<size_t>(i)] = (k - 1) * 500 + i - 1;
  }
  Signalling.SignalCount = MaxSignals;
  Signalling.Track1SignalCount = MaxSignals;
  Traffic.TrafficTrain.Segment = 125'000;
  Train.TrackPos = 60'000;
  for (auto _ : state) {
    UpdateSignalAspects();
    benchmark::DoNotOptimize(World.AlsnCode);
  }
}
BENCHMARK(BM_UpdateSignalAspects)->Unit(benchmark::kMicrosecond);

// Two parallel straight tracks of 20 000 segments of 50 m.
void LayLongRoute() {
  ResetWorldState();
  for (int t = 0; t < 2; ++t) {
    TTable<TTrackSegment>& track = t == 0 ? World.Track1 : World.Track2;
    for (int32_t i = 1; i <= 20'000; ++i) {
      TTrackSegment& s = track.Append();
      s.X1 = static_cast<float>((i - 1) * 50.0);
      s.X2 = static_cast<float>(i * 50.0);
      s.Y1 = s.Y2 = t == 0 ? 0.0f : 4.1f;
      s.Prev = i == 1 ? TrackStart : i - 1;
      s.Next = i == 20'000 ? TrackEnd : i + 1;
      s.Radius = "0";
    }
  }
}

void BM_TrafficTickWithRemoval(benchmark::State& state) {
  LayLongRoute();
  RegisterInstructorEvents();
  Cfg.Route = 1;
  Train.TravelDirection = 1;
  Train.TrackPos = 2'000;
  PlaceTrafficTrain();
  InstructorEventState(EventRemoveTraffic) = 1;
  for (auto _ : state) {
    MoveTrafficTrain();
    benchmark::DoNotOptimize(Traffic.TrafficTrain.Vehicles[1].X);
  }
}
BENCHMARK(BM_TrafficTickWithRemoval)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
