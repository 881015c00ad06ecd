// What the models' per-second tests need of the random generator and the breakers: a seed that
// makes the draws come out as a test wants them, the sizes of the draws a step made, and a fresh
// set of breakers for the random trip.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/pascal.h"
#include "core/cab_tables.h"

namespace step_draws {

// A wanted draw: Random(N) gives Result, or anything but Result when Not is set.
struct TDraw {
  int32_t N, Result;
  bool Not = false;
};

// The first seed from which the draws come out as wanted; the generator is left at that seed and
// the draw log is off (the search's own draws are not logged).
inline uint32_t SeedFor(std::initializer_list<TDraw> Draws) {
  SetRandomLog(false);
  for (uint32_t seed = 1;; ++seed) {
    SetRandSeed(seed);
    bool ok = true;
    for (const TDraw& d : Draws) {
      if ((Random(d.N) == d.Result) == d.Not) {
        ok = false;
        break;
      }
    }
    if (ok) {
      SetRandSeed(seed);
      return seed;
    }
  }
}

// What each draw of a step asked for, in order.
inline std::vector<int32_t> DrawSizes(const std::vector<TRandomLogEntry>& Log) {
  std::vector<int32_t> sizes;
  for (const TRandomLogEntry& e : Log)
    if (!e.Reseed) sizes.push_back(e.N);
  return sizes;
}

// Puts Count fresh breakers of one kind in place of the loaded ones, all on and latched.
inline void SetBreakers(int32_t Count, uint8_t Kind) {
  Cab.Breakers.Reset();
  for (int32_t i = 0; i < Count; ++i) {
    TBreaker& b = Cab.Breakers.Append();
    b.On = 1;
    b.Latched = 1;
    b.Kind = Kind;
  }
}

}  // namespace step_draws
