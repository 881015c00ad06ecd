#include "base/pascal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "base/table.h"

namespace {

TEST(Round, HalvesGoToEven) {
  const double inputs[] = {0.5, 1.5, 2.5, -0.5, -1.5, 2.4999, 2.5001, -2.6};
  const int64_t expected[] = {0, 2, 2, 0, -2, 2, 3, -3};
  for (size_t i = 0; i < std::size(inputs); ++i) EXPECT_EQ(Round(inputs[i]), expected[i]) << inputs[i];
}

TEST(SatCast, RunawayValuesSaturate) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(SatCast<int16_t>(1e9), 32767);
  EXPECT_EQ(SatCast<int16_t>(-inf), -32768);
  EXPECT_EQ(SatCast<uint8_t>(-3.0), 0);
  EXPECT_EQ(SatCast<int32_t>(std::nan("")), 0);
  EXPECT_EQ(SatCast<int32_t>(-7.9), -7);
  EXPECT_EQ(RoundTo<uint8_t>(254.5), 254);
  EXPECT_EQ(RoundTo<int32_t>(inf), std::numeric_limits<int32_t>::max());
}

TEST(Random, FollowsTheProgramGenerator) {
  // From seed 0 the first eight draws below 100 are fixed for every run; the locomotive loaders
  // rely on them (the VL80t's overload currents are 1200 plus these).
  SetRandSeed(0);
  const int32_t expected[] = {0, 3, 86, 20, 27, 67, 31, 16};
  for (int32_t e : expected) EXPECT_EQ(Random(100), e);

  SetRandSeed(0);
  EXPECT_EQ(Random(0), 0);  // a draw below 0 or 1 still steps the generator
  EXPECT_EQ(GetRandSeed(), 1u);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(GetRandSeed(), 134775814u);
  const double r = RandomReal();
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1.0);
}

// The seeds the reseeds took and the draws after each, under the fixed-seed switch.
struct TReseeds {
  std::vector<uint32_t> Seeds;
  std::vector<std::vector<int32_t>> Draws;
};
TReseeds ReseedAndDraw(uint32_t Seed, int Reseeds, int Draws) {
  SetRandomizeFixedSeed(true, Seed);
  TReseeds r;
  for (int k = 0; k < Reseeds; ++k) {
    Randomize();
    r.Seeds.push_back(GetRandSeed());
    r.Draws.emplace_back();
    for (int d = 0; d < Draws; ++d) r.Draws.back().push_back(Random(1000));
  }
  SetRandomizeFixedSeed(false);
  return r;
}

TEST(Randomize, FixedSeedSwitchGivesEachReseedTheNextSeedOfAFixedSequence) {
  const TReseeds first = ReseedAndDraw(20261214, 4, 8);
  // The first reseed takes the seed given; the later ones the same sequence on every run.
  EXPECT_EQ(first.Seeds, (std::vector<uint32_t>{20261214u, 3958576284u, 2845239575u, 577807375u}));
  // Setting the switch again starts the sequence again.
  const TReseeds again = ReseedAndDraw(20261214, 4, 8);
  EXPECT_EQ(again.Seeds, first.Seeds);
  EXPECT_EQ(again.Draws, first.Draws);
  // Groups reseeded apart draw apart: no group's draws are another's, nor another's one step on
  // (as they would be were each seed the generator's next).
  for (size_t a = 0; a < first.Draws.size(); ++a)
    for (size_t b = 0; b < first.Draws.size(); ++b) {
      if (a == b) continue;
      EXPECT_NE(first.Draws[a], first.Draws[b]) << a << " " << b;
      EXPECT_FALSE(std::equal(first.Draws[a].begin() + 1, first.Draws[a].end(), first.Draws[b].begin()))
          << a << " " << b;
    }
  // Another start seed, another sequence.
  EXPECT_NE(ReseedAndDraw(20261215, 2, 8).Seeds[1], first.Seeds[1]);
}

TEST(TTable, ForeignIndexesLandOnTheZeroRecord) {
  TTable<int> t;
  EXPECT_EQ(t.Count(), 0);
  t.Append() = 7;
  t.Append() = 9;
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t[1], 7);
  EXPECT_EQ(t[2], 9);
  t[3] = 5;  // not a record: the write stays in the zero record
  t[-1] = 6;
  EXPECT_EQ(t[0], 6);
  EXPECT_EQ(t.Count(), 2);
  int sum = 0;
  for (int v : t) sum += v;
  EXPECT_EQ(sum, 16);
  t.Reset();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t[0], 0);
}

}  // namespace
