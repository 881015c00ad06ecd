// Key changes handed to the process ticks by the times they happened, whatever the frame rate the
// events were pumped at; the X server's stamps put on the loop's clock.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input_timeline.h"

namespace {

constexpr double Tick = 0.025;
constexpr int Key = 0x41;

struct TPress {
  double Down, Up;  // seconds
};

// The window's loop at Fps: a pump every frame hands over the changes that happened by then, and
// the ticks due by then (the first at 0) run, each asking for its own time. Returns the ticks each
// press was seen held, one entry a press.
std::vector<int> HeldRuns(const std::vector<TPress>& Presses, int Fps, double Seconds) {
  TInputTimeline timeline;
  struct TChange {
    double Time;
    bool Down;
  };
  std::vector<TChange> changes;
  for (const TPress& p : Presses) {
    changes.push_back({p.Down, true});
    changes.push_back({p.Up, false});
  }
  size_t handed = 0;
  int ticksRun = 0;
  std::vector<int> runs;
  bool was = false;
  for (int frame = 0; frame <= Seconds * Fps; ++frame) {
    const double now = static_cast<double>(frame) / Fps;
    for (; handed < changes.size() && changes[handed].Time <= now; ++handed)
      timeline.Change(changes[handed].Time, Key, changes[handed].Down);
    for (; ticksRun * Tick <= now + 1e-9; ++ticksRun) {
      const bool held = timeline.TickCodes(ticksRun * Tick)[Key];
      if (held && !was) runs.push_back(0);
      if (held) ++runs.back();
      was = held;
    }
  }
  return runs;
}

TEST(InputTimeline, AHoldIsDownForItsOwnLengthOfTicksAtAnyFrameRate) {
  const struct {
    const char* Name;
    std::vector<TPress> Presses;
    std::vector<int> Runs;  // ticks each press is seen held
  } cases[] = {
      {"a 0.6 s hold: 24 ticks", {{1.01, 1.61}}, {24}},
      {"a 0.2 s hold: 8 ticks", {{1.01, 1.21}}, {8}},
      {"a 0.12 s tap: 5 ticks", {{1.01, 1.13}}, {5}},
      {"a tap shorter than a tick, between two: one tick", {{1.003, 1.012}}, {1}},
      {"ten taps of 0.12 s, 0.3 s apart", {{1.01, 1.13}, {1.31, 1.43}, {1.61, 1.73}, {1.91, 2.03}, {2.21, 2.33},
                                           {2.51, 2.63}, {2.81, 2.93}, {3.11, 3.23}, {3.41, 3.53}, {3.71, 3.83}},
       {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
  };
  for (const auto& c : cases)
    for (int fps : {60, 15, 8}) {
      SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(fps) + " frames a second");
      EXPECT_EQ(HeldRuns(c.Presses, fps, 5.0), c.Runs);
    }
}

TEST(InputTimeline, ChangesReachTheTickWhoseTimeTheyFallIn) {
  TInputTimeline t;
  t.Change(0.030, Key, true);
  t.Change(0.080, Key, false);
  t.Change(0.081, 0x42, true);
  t.Change(0.079, 0x43, true);  // stamped before the change before it: taken at that one's time
  EXPECT_FALSE(t.TickCodes(0.025)[Key]);
  EXPECT_TRUE(t.TickCodes(0.050)[Key]);
  EXPECT_TRUE(t.TickCodes(0.075)[Key]);
  const auto at100 = t.TickCodes(0.100);
  EXPECT_FALSE(at100[Key]);
  EXPECT_TRUE(at100[0x42]);
  EXPECT_TRUE(at100[0x43]);
  t.ReleaseAll(0.110);  // the focus lost
  t.Change(0.112, Key, true);
  t.Change(0.113, Key, false);
  const auto at125 = t.TickCodes(0.125);
  EXPECT_FALSE(at125[0x42]);
  EXPECT_TRUE(at125[Key]);  // pressed and let go within the tick: held for it, once
  EXPECT_FALSE(t.TickCodes(0.150)[Key]);
  t.Change(0.2, Key, true);
  t.Clear();
  EXPECT_TRUE(t.TickCodes(0.3).none());
  t.Change(0.31, 0, true);  // no code
  t.Change(0.31, 256, true);
  EXPECT_TRUE(t.TickCodes(0.4).none());
}

TEST(ServerClock, StampsTakeTheSmallestLagAndNeverLandAfterTheyArrived) {
  // The server's clock runs 3 s ahead of the loop's.
  TServerClock clock;
  EXPECT_DOUBLE_EQ(clock.Time(5000, 2.040), 2.040);  // read 40 ms late: placed at its arrival
  EXPECT_NEAR(clock.Time(5100, 2.101), 2.101, 1e-9);  // read 1 ms late: the offset follows it
  // A 0.6 s hold whose down and up are read together at one pump, 20 ms after the up: they keep
  // their 0.6 s and come 2.5 ms after they happened (the 1 ms the best read came late, and the
  // allowance for drift).
  const double down = clock.Time(6000, 3.620), up = clock.Time(6600, 3.620);
  EXPECT_NEAR(down, 3.0025, 0.0001);
  EXPECT_NEAR(up - down, 0.6, 1e-9);
  EXPECT_LE(up, 3.620);

  // The server's milliseconds wrap after 49 days: a lag of more than a minute starts afresh.
  TServerClock wrapping;
  EXPECT_DOUBLE_EQ(wrapping.Time(4294967000u, 10.0), 10.0);
  EXPECT_DOUBLE_EQ(wrapping.Time(200, 10.5), 10.5);
  EXPECT_NEAR(wrapping.Time(400, 10.9), 10.7, 0.001);
}

}  // namespace
