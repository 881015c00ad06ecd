// Random draws fixed for a step's test: a seed found to give the draws a test wants, and the sizes
// of the draws a step took, from the generator's draw log.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/pascal.h"

namespace loco_test {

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

}  // namespace loco_test
