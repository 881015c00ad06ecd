#include "base/pascal.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace {
std::mutex RandomLock;
uint32_t RandSeed = 0;
bool FixedSeedOn = false;
uint32_t NextFixedSeed = 0;  // the seed the next reseed under the test switch takes
bool LogOn = false;
std::vector<TRandomLogEntry> Log;

uint32_t StepSeed() { return RandSeed = RandSeed * 134775813u + 1u; }

// The seed after Seed in the test switch's sequence: a step of the golden-ratio sequence mixed
// (the MurmurHash3 finaliser), so that the draws after one reseed share no run with the draws
// after another, as they would if the sequence were the generator's own.
uint32_t FollowingSeed(uint32_t Seed) {
  uint32_t h = Seed + 0x9E3779B9u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}
}  // namespace

int64_t Round(double x) { return RoundTo<int64_t>(x); }

int32_t Random(int32_t n) {
  std::lock_guard lock(RandomLock);
  const uint32_t seed = StepSeed();
  const int32_t result =
      n <= 0 ? 0 : static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint64_t>(n)) >> 32);
  if (LogOn) Log.push_back({false, n, result, 0});
  return result;
}

double RandomReal() {
  std::lock_guard lock(RandomLock);
  return StepSeed() / 4294967296.0;
}

void Randomize() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::lock_guard lock(RandomLock);
  if (FixedSeedOn) {
    RandSeed = NextFixedSeed;
    NextFixedSeed = FollowingSeed(NextFixedSeed);
  } else {
    RandSeed = static_cast<uint32_t>(ticks);
  }
  if (LogOn) Log.push_back({true, 0, 0, RandSeed});
}

void SetRandomizeFixedSeed(bool On, uint32_t Seed) {
  std::lock_guard lock(RandomLock);
  FixedSeedOn = On;
  NextFixedSeed = Seed;
}

void SetRandomLog(bool On) {
  std::lock_guard lock(RandomLock);
  LogOn = On;
  if (!On) Log.clear();
}

std::vector<TRandomLogEntry> TakeRandomLog() {
  std::lock_guard lock(RandomLock);
  return std::exchange(Log, {});
}

void SetRandSeed(uint32_t seed) {
  std::lock_guard lock(RandomLock);
  RandSeed = seed;
}

uint32_t GetRandSeed() {
  std::lock_guard lock(RandomLock);
  return RandSeed;
}
