// The key script read once per burst of ticks, as a wall-clock run reads it: a press that begins and
// ends between two reads is shown at the next read, once, as the window's latch shows it.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/key_script.h"
#include "engine/keymap.h"

namespace {

TKeyScript Parse(const std::string& Text) {
  TKeyScript script;
  std::istringstream in(Text);
  std::string error;
  EXPECT_TRUE(ParseKeyScript(in, script, error)) << error;
  return script;
}

struct TRead {
  int64_t Tick;
  TInputState State;
  std::vector<std::string> Typed;
};

// Reads at the first tick of each burst, each read after the ticks of the burst before have run.
std::vector<TRead> ReadInBursts(const TKeyScript& Script, int Burst, int64_t Last) {
  std::vector<TRead> reads;
  TInputState state;
  int64_t lastRead = 0;
  for (int64_t tick = 1; tick <= Last; tick += Burst) {
    TRead r{tick, {}, {}};
    state = r.State = Script.StateSince(lastRead, tick, state, r.Typed);
    reads.push_back(r);
    lastRead = tick;
  }
  return reads;
}

TEST(KeyScriptBursts, APressShorterThanTheBurstIsShownAtOneReadOnly) {
  const int q = VirtualKeyByName("Q");
  const struct {
    const char* Script;
    int Burst;
    int Shown;  // reads that show Q
  } cases[] = {
      // Reads at ticks 1, 6, 11, 16, ... with bursts of 5.
      {"7 key Q\n", 5, 1},      // one tick, between the reads of ticks 6 and 11
      {"8-10 key Q\n", 5, 1},   // three ticks, all between two reads
      {"7 key Q\n", 1, 1},      // lockstep: read at its own tick
      {"7-12 key Q\n", 5, 1},   // held over the read of tick 11: shown there, once
      {"7-17 key Q\n", 5, 2},   // held over the reads of ticks 11 and 16
      {"11 key Q\n", 5, 1},     // at a read's own tick
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Script) + " burst " + std::to_string(c.Burst));
    int shown = 0;
    for (const TRead& r : ReadInBursts(Parse(c.Script), c.Burst, 40)) shown += r.State.Keys[q] ? 1 : 0;
    EXPECT_EQ(shown, c.Shown);
  }
}

TEST(KeyScriptBursts, AClickAndAConsoleLineBetweenReadsAreShownAtTheNextRead) {
  const std::vector<TRead> reads =
      ReadInBursts(Parse("2-3 mouse 10 20\n7-8 mouse 300 400 left\n8 console speed 10\n"), 5, 20);
  ASSERT_EQ(reads.size(), 4u);  // ticks 1, 6, 11, 16
  EXPECT_FALSE(reads[1].State.LeftButton);
  EXPECT_EQ(reads[1].State.MouseX, 10);  // the cursor moved by the entry that ended before the read
  EXPECT_TRUE(reads[2].State.LeftButton);
  EXPECT_TRUE(reads[2].State.Keys[Vk::LeftButton]);
  EXPECT_EQ(reads[2].State.MouseX, 300);
  EXPECT_EQ(reads[2].State.MouseY, 400);
  EXPECT_EQ(reads[2].Typed, std::vector<std::string>{"speed 10"});
  EXPECT_FALSE(reads[3].State.LeftButton);
  EXPECT_EQ(reads[3].State.MouseX, 300);  // the cursor stays where it was put
  EXPECT_TRUE(reads[3].Typed.empty());
}

// A script written out of order (a replay assembled from several sources) is read in tick order:
// the later click puts the cursor, the earlier line is typed first.
TEST(KeyScriptBursts, PressesBetweenReadsAreTakenInTickOrderNotLineOrder) {
  const std::vector<TRead> reads = ReadInBursts(
      Parse("9 console second\n8-9 mouse 300 400 left\n7 console first\n3-4 mouse 10 20 right\n"), 10, 11);
  ASSERT_EQ(reads.size(), 2u);  // ticks 1, 11
  EXPECT_EQ(reads[1].Typed, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(reads[1].State.MouseX, 300);
  EXPECT_EQ(reads[1].State.MouseY, 400);
  EXPECT_TRUE(reads[1].State.LeftButton);
  EXPECT_TRUE(reads[1].State.RightButton);  // both clicks latched, the cursor at the last
}

}  // namespace
