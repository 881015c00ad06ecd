// svetofor1.dat and svetofor2.dat (the input cut at its first form feed) loaded on a small fixed
// route, then one automatic-block update on each route with the own train and the traffic train on it.
#include "tests/fuzz/fuzz_route.h"
#include "base/load_errors.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "core/world_state.h"
#include "world/signals.h"
#include "world/traffic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto [first, second] = SplitInTwo(Data, Size);
  ResetWorldState();
  ResetTrainState();
  ResetTrafficState();
  ResetSignalState();
  ClearLoadErrors();
  Cfg = TConfig{};
  ResetRunValues();
  LoadFuzzRoute();
  for (const char* kind : {"signal_enter", "signal_exit", "signal_line", "signal_pred"}) {
    TObjectType& t = World.ObjectTypes.Append();
    t.Name = kind;
    t.Model = 7;
    t.Texture = 8;
  }
  WriteFuzzFile("routes/f/svetofor1.dat", first);
  WriteFuzzFile("routes/f/svetofor2.dat", second);
  LoadSignals("routes\\f");
  Train.TrackPos = 5;
  for (uint8_t route : {1, 2}) {
    Cfg.Route = route;
    UpdateSignalAspects();
  }
  return 0;
}
