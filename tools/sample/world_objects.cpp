#include "tools/sample/world_objects.h"

#include "tools/sample/media.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

fs::path RouteModel(const fs::path& Root, const char* Name) {
  return Root / "routes" / "sample" / "models" / Name;
}

// A standing figure 1.8 m tall, origin at its feet.
void Figure(Model& M, double X) {
  M.Box({X, 0, 0.45}, {0.4, 0.3, 0.9}, 0, 1, 0, 0.3);
  M.Box({X, 0, 1.3}, {0.5, 0.35, 0.8}, 0, 1, 0.3, 0.8);
  M.Box({X, 0, 1.8}, {0.25, 0.25, 0.25}, 0, 1, 0.8, 1);
}

}  // namespace

void WriteAnimatedObjects(const fs::path& Root) {
  {
    // The crossing: the road across the track; frame 1 with a car standing on it.
    Model m;
    for (int frame = 0; frame < 2; ++frame) {
      m.BeginFrame("crossing" + std::to_string(frame));
      m.Box({0, 0, 0.05}, {30.0, 6.0, 0.1});
      if (frame == 1) {
        m.Box({-1.0, 0, 0.75}, {4.2, 1.8, 1.1}, 0, 0.2, 0, 0.2);
        m.Box({-1.3, 0, 1.55}, {2.2, 1.6, 0.6}, 0, 0.2, 0, 0.2);
      }
    }
    m.Save(RouteModel(Root, "road.dmd"));
  }
  {
    // The track worker: frame 0 on the track, frame 1 stepped aside facing the train.
    Model m;
    m.BeginFrame("on the track");
    Figure(m, 0);
    m.BeginFrame("aside");
    Figure(m, 1.6);
    m.Save(RouteModel(Root, "worker.dmd"));
  }
  {
    // The signalman: his flag raised on the odd frames of the blink counter (0..8).
    Model m;
    for (int frame = 0; frame <= 8; ++frame) {
      m.BeginFrame("signalman" + std::to_string(frame));
      Figure(m, 0);
      if (frame % 2 == 1) {
        m.Box({0.35, 0, 1.9}, {0.06, 0.06, 0.8}, 0, 0.2, 0, 0.2);
        m.Box({0.6, 0, 2.2}, {0.45, 0.03, 0.3}, 0.5, 1, 0.8, 1);
      } else {
        m.Box({0.35, 0, 1.0}, {0.06, 0.06, 0.6}, 0, 0.2, 0, 0.2);
      }
    }
    m.Save(RouteModel(Root, "signalist.dmd"));
  }
  {
    // Boards that are shown by an event: frame 0 turned edge-on, frame 1 facing the train.
    Model m;
    m.BeginFrame("edge-on");
    m.Box({0, 0, 1.0}, {0.08, 0.08, 2.0}, 0, 0.1, 0, 0.1);
    m.Box({0, 0, 1.8}, {0.1, 1.0, 0.8});
    m.BeginFrame("facing");
    m.Box({0, 0, 1.0}, {0.08, 0.08, 2.0}, 0, 0.1, 0, 0.1);
    m.Box({0, 0, 1.8}, {1.0, 0.1, 0.8});
    m.Save(RouteModel(Root, "board2.dmd"));
  }
}

}  // namespace sample
