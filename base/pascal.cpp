#include "base/pascal.h"

#include <chrono>
#include <mutex>

namespace {
std::mutex RandomLock;
uint32_t RandSeed = 0;

uint32_t StepSeed() { return RandSeed = RandSeed * 134775813u + 1u; }
}  // namespace

int64_t Round(double x) { return RoundTo<int64_t>(x); }

int32_t Random(int32_t n) {
  std::lock_guard lock(RandomLock);
  const uint32_t seed = StepSeed();
  if (n <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint64_t>(n)) >> 32);
}

double RandomReal() {
  std::lock_guard lock(RandomLock);
  return StepSeed() / 4294967296.0;
}

void Randomize() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  SetRandSeed(static_cast<uint32_t>(ticks));
}

void SetRandSeed(uint32_t seed) {
  std::lock_guard lock(RandomLock);
  RandSeed = seed;
}

uint32_t GetRandSeed() {
  std::lock_guard lock(RandomLock);
  return RandSeed;
}
