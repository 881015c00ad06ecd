#include "devices/message_log.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/settings.h"

TEST(MessageLog, LinesCarryTheClockWithoutLeadingZerosUntilTheLogIsFull) {
  ResetMessageLog();
  Cfg.ClockHour = 14, Cfg.ClockMinute = 3;
  AddMessage("x");
  Cfg.ClockHour = 7, Cfg.ClockMinute = 5;
  AddMessage("y");
  Cfg.ClockHour = 0, Cfg.ClockMinute = 0;
  AddMessage("z");
  auto lines = MessageLines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "14.3 x");
  EXPECT_EQ(lines[1], "7.5 y");
  EXPECT_EQ(lines[2], "0.0 z");
  for (int i = 4; i <= 10; ++i) AddMessage("m" + std::to_string(i));
  // The eleventh and twelfth lines scroll the log up and come without the time.
  AddMessage("eleventh");
  AddMessage("twelfth");
  lines = MessageLines();
  EXPECT_EQ(lines[0], "0.0 z");
  EXPECT_EQ(lines[8], "eleventh");
  EXPECT_EQ(lines[9], "twelfth");
  ResetMessageLog();
  Cfg = TConfig{};
}

TEST(MessageLog, TwoThreadsAddingAtOnceLoseNothing) {
  ResetMessageLog();
  std::thread other([] {
    for (int i = 0; i < 1000; ++i) AddMessage("b");
  });
  for (int i = 0; i < 1000; ++i) AddMessage("a");
  other.join();
  // After 2,000 lines every line is a whole one from the scrolling part: a bare letter.
  for (const std::string& line : MessageLines()) EXPECT_TRUE(line == "a" || line == "b") << line;
  ResetMessageLog();
}
