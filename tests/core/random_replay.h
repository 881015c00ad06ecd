// The program-wide random generator's law replayed in tests, and the seed that makes a chosen draw
// come next, so a test can put a rare random event (a 1-in-4000 fault, a 1-in-750 crash) on cue.
#pragma once

#include <cstdint>

// The program-wide generator's law, replayed: seed := seed x 134775813 + 1 (mod 2^32), and a draw
// of Random(n) is (seed x n) div 2^32 after the step.
struct TGeneratorReplay {
  uint32_t Seed;
  int32_t Next(int32_t N) {
    Seed = Seed * 134775813u + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(Seed) * static_cast<uint32_t>(N)) >> 32);
  }
};

// The seed before the one whose draw of Random(N) gives Value: the step undone through the
// multiplier's inverse modulo 2^32.
inline uint32_t SeedBeforeDraw(int32_t N, int32_t Value) {
  const uint64_t after = ((static_cast<uint64_t>(Value) << 32) + static_cast<uint32_t>(N) - 1) / static_cast<uint32_t>(N);
  uint32_t inverse = 134775813u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;  // Newton's step doubles the good bits
  return (static_cast<uint32_t>(after) - 1u) * inverse;
}

