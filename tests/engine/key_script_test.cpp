// The key script's lines: keys, the mouse and console lines by tick, and keys by the seconds a
// keyboard sends them at, which the engine hands to the ticks by their times (not read by tick).
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/key_script.h"
#include "engine/keymap.h"

namespace {

bool Parse(const std::string& Text, TKeyScript& Script) {
  std::istringstream in(Text);
  std::string error;
  return ParseKeyScript(in, Script, error);
}

TEST(KeyScript, KeysInSecondsAreReadAsTimesOfAPress) {
  TKeyScript script;
  ASSERT_TRUE(Parse("2.5s-2.62s key Quote\n0.75s key F1 Shift\n3-4 key A\n", script));
  ASSERT_EQ(script.Entries.size(), 3u);
  const TScriptEntry& hold = script.Entries[0];
  EXPECT_TRUE(hold.Timed);
  EXPECT_DOUBLE_EQ(hold.FromSeconds, 2.5);
  EXPECT_DOUBLE_EQ(hold.ToSeconds, 2.62);
  EXPECT_EQ(hold.KeyCodes, std::vector<int>{VirtualKeyByName("Quote")});
  EXPECT_TRUE(script.Entries[1].Timed);
  EXPECT_DOUBLE_EQ(script.Entries[1].ToSeconds, 0.75);  // a press shorter than any tick
  EXPECT_EQ(script.Entries[1].KeyCodes.size(), 2u);
  EXPECT_FALSE(script.Entries[2].Timed);

  // Read by tick, only the entry in ticks is there.
  std::vector<std::string> typed;
  const TInputState at3 = script.StateAt(3, {}, typed);
  EXPECT_TRUE(at3.Keys[VirtualKeyByName("A")]);
  EXPECT_EQ(at3.Keys.count(), 1u);
  EXPECT_TRUE(script.StateAt(101, {}, typed).Keys.none());  // 2.5 s in ticks of 25 ms
}

TEST(KeyScript, BadTimesAreRefused) {
  for (const char* text : {"2.6s-2.5s key A\n", "-1s key A\n", "1.5 key A\n", "1.5s mouse 1 2 left\n",
                           "1.5s console speed 1\n", "1.5s-2 key A\n", "s key A\n", "1.5ss key A\n"}) {
    SCOPED_TRACE(text);
    TKeyScript script;
    EXPECT_FALSE(Parse(text, script));
  }
}

}  // namespace
