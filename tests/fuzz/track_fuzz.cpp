// route1.trk and route2.trk (the input cut at its first form feed) loaded, then moves of several lengths
// from every segment along both tracks, and the signal walks over both tracks to signals at their
// first, middle and last segments (steep, overlong and ring-shaped tracks once hung that walk).
#include <algorithm>
#include <string>

#include "tests/fuzz/fuzz_data_root.h"
#include "base/load_errors.h"
#include "world/signals.h"
#include "world/track.h"
#include "core/world_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto [first, second] = SplitInTwo(Data, Size);
  WriteFuzzFile("routes/f/route1.trk", first);
  WriteFuzzFile("routes/f/route2.trk", second);
  ResetWorldState();
  ResetSignalState();
  ClearLoadErrors();
  LoadTracks("routes\\f");
  const int32_t count = std::max(World.Track1.Count(), World.Track2.Count());
  for (int32_t s = 0; s <= count + 1 && s < 200; ++s)
    for (uint8_t route : {1, 2})
      for (double d : {-1e6, -10.0, 0.0, 1.0, 1e6}) {
        double x = 0, y = 0, z = 0, heading = 0, pitch = 0;
        int32_t seg = s;
        if (World.Track1.Contains(s)) x = World.Track1[s].X1, y = World.Track1[s].Y1, z = World.Track1[s].Z1;
        MoveAlongTrack(x, y, z, d, heading, pitch, seg, route, 0);
        MoveAlongTrack(x, y, z, d, heading, pitch, seg, route, 1);
      }
  const int32_t n = World.Track1.Count();
  const std::string up = "1\tab_line\t1\r\n" + std::to_string(n / 2) + "\tab_line\t2\r\n" + std::to_string(n) + "\tab_line\t3\r\n";
  const std::string down = std::to_string(n) + "\tab_line\t1\r\n" + std::to_string(n / 2) + "\tab_line\t2\r\n1\tab_line\t3\r\n";
  WriteFuzzFile("routes/f/svetofor1.dat", up);
  WriteFuzzFile("routes/f/svetofor2.dat", down);
  LoadSignals("routes\\f");
  return 0;
}
