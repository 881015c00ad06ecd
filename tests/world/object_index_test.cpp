#include "world/object_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/world_state.h"
#include "world/objects.h"

namespace {

std::vector<size_t> Visited;
void Record(size_t Index) { Visited.push_back(Index); }

// What the look must give: every object in reach, in table order, as a walk over the table finds.
std::vector<size_t> Walk(double X, double Y, double Limit) {
  std::vector<size_t> out;
  if (!(Limit > 0)) return out;
  for (size_t i = 0; i < World.WorldObjects.size(); ++i) {
    const TWorldObject& o = World.WorldObjects[i];
    const double dx = o.X - X, dy = o.Y - Y;
    if (dx * dx + dy * dy < Limit * Limit) out.push_back(i);
  }
  return out;
}

std::vector<size_t> Look(double X, double Y, double Limit) {
  Visited.clear();
  ForObjectsWithin(X, Y, Limit, Record);
  return Visited;
}

class ObjectIndex : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorldState(); }
  void TearDown() override { ResetWorldState(); }

  // Objects along a 30 km line that bends, on both sides of the track and in clusters at
  // stations, as a route has them.
  void PlaceRoute(uint32_t Seed, int Count) {
    std::mt19937 rng(Seed);
    std::uniform_real_distribution<double> along(0, 30000), side(-60, 60), offset(-5, 5);
    for (int i = 0; i < Count; ++i) {
      const double s = i % 10 == 0 ? 12000 + offset(rng) * 40 : along(rng);
      AddWorldObject("tree", s, 3000 * std::sin(s / 9000) + side(rng), 0, 0, 0);
    }
  }
};

TEST_F(ObjectIndex, FindsWhatTheWalkFindsInTableOrder) {
  PlaceRoute(7, 3000);
  struct Case {
    double X, Y, Limit;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {12000, 3000 * std::sin(12000.0 / 9000), 750},  // at the busy station
      {12000, 3000 * std::sin(12000.0 / 9000), 500},
      {0, 0, 750},         // at the start of the line
      {30000, -900, 750},  // at its far end
      {-5000, 0, 750},     // off the line: nothing in reach
      {15000, 2800, 10},
      {20000, 1000, 1e9},  // a reach wider than the route: every object
      {20000, 1000, inf},
      {20000, 1000, 0},  // no reach: none
      {20000, 1000, -5},
      {20000, 1000, nan},
      {nan, 0, 750},  // a train off the map reaches nothing
      {inf, 0, 750},
      {1e30, -1e30, 750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y) + " within " + std::to_string(c.Limit));
    EXPECT_EQ(Look(c.X, c.Y, c.Limit), Walk(c.X, c.Y, c.Limit));
  }
  // The point moving along the line in small steps, through square borders.
  for (double s = 0; s <= 30000; s += 137) {
    const double y = 3000 * std::sin(s / 9000);
    ASSERT_EQ(Look(s, y, 750), Walk(s, y, 750)) << "at " << s;
  }
}

TEST_F(ObjectIndex, TakesInWhatIsAppendedAndStartsAfreshAfterAClear) {
  PlaceRoute(11, 2000);
  const double x = 12000, y = 3000 * std::sin(12000.0 / 9000);
  const size_t before = Look(x, y, 750).size();
  ASSERT_GT(before, 50u);

  // Appended after a look: found at the next one.
  AddWorldObject("board", x + 3, y + 3, 0, 0, 0);
  EXPECT_EQ(Look(x, y, 750), Walk(x, y, 750));
  EXPECT_EQ(Look(x, y, 750).back(), World.WorldObjects.size() - 1);

  // Emptied and filled again with as many objects elsewhere: the old squares are gone.
  const size_t count = World.WorldObjects.size();
  ClearWorldObjects();
  for (size_t i = 0; i < count; ++i) AddWorldObject("tree", -20000.0 - 10.0 * static_cast<double>(i), 50, 0, 0, 0);
  EXPECT_TRUE(Look(x, y, 750).empty());
  EXPECT_EQ(Look(-20100, 50, 750), Walk(-20100, 50, 750));

  // Objects off the map are never in reach, and the rest are still found.
  AddWorldObject("lost", std::nan(""), 50, 0, 0, 0);
  AddWorldObject("far", std::numeric_limits<double>::infinity(), 50, 0, 0, 0);
  AddWorldObject("huge", 3e38, -3e38, 0, 0, 0);
  EXPECT_EQ(Look(-20100, 50, 750), Walk(-20100, 50, 750));
  EXPECT_EQ(Look(3e38, -3e38, 750), Walk(3e38, -3e38, 750));
}

// The drawing appends objects while it visits (the instructor's placing events): those wait for
// the next look, and every object there at the call is still visited once.
TEST_F(ObjectIndex, ObjectsAppendedDuringTheLookWaitForTheNext) {
  PlaceRoute(13, 1500);
  const double x = 12000, y = 3000 * std::sin(12000.0 / 9000);
  const std::vector<size_t> expected = Walk(x, y, 750);
  Visited.clear();
  ForObjectsWithin(x, y, 750, [](size_t Index) {
    Visited.push_back(Index);
    const TWorldObject o = World.WorldObjects[Index];  // a copy: the append may move the table
    AddWorldObject("placed", o.X, o.Y, 0, 0, 0);
  });
  EXPECT_EQ(Visited, expected);
  EXPECT_EQ(Look(x, y, 750).size(), 2 * expected.size());
}

}  // namespace
