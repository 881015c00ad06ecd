// CPU cost of one frame of the world and train drawing in the headless engine (its draw calls do
// nothing, so what is measured is the simulator's own work): a generated 20 km route with 20,000
// placed objects, kilometre and picket posts among them, the train in its middle at night with 50
// cars and sparks under one of them. The bar is 1 ms per frame. The same frame once more with every
// kind's model failed to load (the kinds kept, their objects drawing nothing): no dearer than with
// the models present, as a missing model is resolved once, not looked up by name every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/objects.h"
#include "world/traffic.h"
#include "world/world_draw.h"
#include "core/world_state.h"

namespace {

constexpr int Objects = 20000, Segments = 400, Cars = 50;
constexpr double SegmentLength = 50.0;

void BuildRoute(bool FailedModels) {
  ResetWorldState();
  ResetModelTables();
  ResetTrafficState();
  ResetObstacles();
  RegisterInstructorEvents();
  Cfg.Route = 1;
  RunValues.WagonsAmount = Cars;
  Sim.DrawDistance = 750;
  Res.Font3D = 1;
  for (int i = 1; i <= Segments; ++i) {
    TTrackSegment& s = World.Track1.Append();
    s.X1 = static_cast<float>((i - 1) * SegmentLength);
    s.X2 = static_cast<float>(i * SegmentLength);
    s.Prev = i == 1 ? TrackStart : i - 1;
    s.Next = i == Segments ? TrackEnd : i + 1;
    s.Radius = "0";
  }
  const char* kinds[] = {"rails", "wire_r", "mast", "tree", "stolbik", "piket", "ground", "house", "flashing"};
  int handle = 1;
  for (const char* k : kinds) {
    TObjectType& kind = World.ObjectTypes.Append();
    kind.Name = k;
    kind.Model = FailedModels ? 0 : handle;
    kind.Texture = handle + 100;
    kind.NightTexture = std::string(k) == "house" ? handle + 200 : 0;
    ++handle;
  }
  const double length = Segments * SegmentLength;
  for (int i = 0; i < Objects; ++i) {
    const char* name = kinds[i % 8];
    const double x = length * i / Objects;
    const double side = (i % 8) * 3.0 - 10;
    AddWorldObject(name, x, side, 0, 0, 90);
    TWorldObject& o = World.WorldObjects.back();
    ResolveObjectKind(o);
    o.NightTexture = static_cast<int16_t>(KindNightTexture(name));
    o.Tag = std::to_string(i % 10);
  }
  TSection& head = *Gear.Sections.Append({});
  head.X = length / 2;
  Train.TrackPos = Segments / 2;
  Train.HeadlightLevel = 1;
  World.Night = 1;
  for (int w = 1; w <= Cars; ++w) {
    TWagon& car = Traffic.Wagons[w];
    car.X = head.X - 25.0 * w;
    car.Model = 50;
    car.Texture = 51;
    car.NightTexture = 52;
  }
  InstructorEventState(EventTrainSparks) = 1;
}

// Argument 0: the models present; 1: every kind's model failed to load.
void BM_DrawWorldAndTrains(benchmark::State& state) {
  const bool failed = state.range(0) == 1;
  BuildRoute(failed);
  for (auto _ : state) {
    Train.FrameCounter = (Train.FrameCounter + 1) % 41;
    DrawWorld();
    DrawTrains();
  }
  state.counters["objects"] = static_cast<double>(World.WorldObjects.size());
  state.counters["cars"] = Cars;
  state.SetLabel(failed ? "one failed model per kind; bar: no dearer than the models present"
                        : "bar: 1 ms per frame");
}
BENCHMARK(BM_DrawWorldAndTrains)->ArgName("failed_models")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!LoadEngineFile(HEADLESS_ENGINE)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FreeEngine(false);
}
