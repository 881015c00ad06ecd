// A small fixed route for fuzz targets that read files on top of one: two straight tracks of
// 30 segments of 100 m along +X, track 2 at Y = 4, written into routes/f of the data root and
// loaded; segment i has the line coordinate 100000 + 100 (i - 1).
#pragma once

#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_data_root.h"
#include "world/track.h"

inline void LoadFuzzRoute() {
  for (int route = 1; route <= 2; ++route) {
    std::string text;
    for (int i = 1; i <= 30; ++i) {
      char line[200];
      std::snprintf(line, sizeof line, "%d,%d,0,%d,%d,0,%d,%d,0,3,%d,\r\n", (i - 1) * 100, (route - 1) * 4, i * 100,
                    (route - 1) * 4, i == 1 ? -1 : i - 1, i == 30 ? -2 : i + 1, 100000 + (i - 1) * 100);
      text += line;
    }
    WriteFuzzFile("routes/f/route" + std::to_string(route) + ".trk", text);
  }
  LoadTracks("routes\\f");
}
