// route1.map and objects.ref (the input cut at its first form feed) loaded without an engine, every
// placed object resolved by its kind.
#include "tests/fuzz/fuzz_data_root.h"
#include "base/load_errors.h"
#include "world/objects.h"
#include "core/world_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto [map, ref] = SplitInTwo(Data, Size);
  WriteFuzzFile("routes/f/route1.map", map);
  WriteFuzzFile("routes/f/objects.ref", ref);
  WriteFuzzFile("routes/f/models/a.dmd", "v 0 0 0\n");
  ResetWorldState();
  ClearLoadErrors();
  LoadRouteMap("routes\\f");
  for (const TWorldObject& o : World.WorldObjects) (void)KindNightTexture(o.Name);
  return 0;
}
