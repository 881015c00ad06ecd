// Number rules the whole simulator shares: rounding, truncation and the program-wide random
// generator. They follow Pascal's rules, which the data and the behaviour of the models depend
// on.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

// Converts x to the integer type T, cutting toward zero; values outside T's range saturate and NaN
// gives 0, so a runaway value can never become undefined behaviour.
template <class T>
constexpr T SatCast(double x) {
  static_assert(std::is_integral_v<T>);
  if (std::isnan(x)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (x <= lo) return std::numeric_limits<T>::min();
  if (x >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(x);
}

// Round to the nearest integer, halves to even (Round(2.5) = 2, Round(3.5) = 4); saturating.
int64_t Round(double x);

// Round, then saturate into T's range.
template <class T>
T RoundTo(double x) {
  if (std::isnan(x)) return 0;
  return SatCast<T>(std::nearbyint(x));
}

// Cut toward zero; saturating.
inline int64_t Trunc(double x) { return SatCast<int64_t>(x); }

// The fractional part: x - Trunc(x), with the sign of x.
inline double Frac(double x) { return x - std::trunc(x); }

// The program-wide random generator: seed := seed * 134775813 + 1 (mod 2^32), seed 0 at start.
// It is shared by the engine thread and the simulation thread, so every draw is taken under a lock.
//
// Random(n) is a uniform integer in 0..n-1, computed as (seed * n) div 2^32 after the step;
// n <= 0 still steps the generator and returns 0.
int32_t Random(int32_t n);
// A real in [0, 1): seed / 2^32 after the step.
double RandomReal();
// Seeds from the high-resolution clock (its low 32 bits), or with the fixed seed while the test
// switch below is on.
void Randomize();
void SetRandSeed(uint32_t seed);
uint32_t GetRandSeed();

// Test switch: while on, Randomize seeds from a fixed sequence instead of the clock: the first
// reseed after the switch is set takes Seed, each later one the next seed of the sequence. A run
// that reseeds draws the same numbers every time, and groups reseeded apart draw apart. Setting
// the switch again starts the sequence again.
void SetRandomizeFixedSeed(bool On, uint32_t Seed = 0);

// Test-only draw log: while on, every Random(n) records its n and result, and every Randomize its
// seed, in the order they happen on either thread.
struct TRandomLogEntry {
  bool Reseed = false;
  int32_t N = 0;       // the n of a draw
  int32_t Result = 0;  // what the draw returned
  uint32_t Seed = 0;   // the seed a reseed set
};
void SetRandomLog(bool On);
// The entries logged since the log was switched on or last taken.
std::vector<TRandomLogEntry> TakeRandomLog();
