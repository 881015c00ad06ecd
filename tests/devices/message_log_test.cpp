#include "devices/message_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "base/run_values.h"

TEST(MessageLog, LinesCarryTheClockWithoutLeadingZerosUntilTheLogIsFull) {
  ResetMessageLog();
  RunValues.ClockHour = 14, RunValues.ClockMinute = 3;
  AddMessage("x");
  RunValues.ClockHour = 7, RunValues.ClockMinute = 5;
  AddMessage("y");
  RunValues.ClockHour = 0, RunValues.ClockMinute = 0;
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
  ResetRunValues();
}

namespace {

// A line "<thread letter><number>" taken apart; false for anything else (a torn or mixed line).
bool SplitLine(const std::string& Line, char& Thread, int& Number) {
  if (Line.size() < 2 || (Line[0] != 'a' && Line[0] != 'b')) return false;
  Thread = Line[0];
  Number = 0;
  for (size_t i = 1; i < Line.size(); ++i) {
    if (Line[i] < '0' || Line[i] > '9') return false;
    Number = Number * 10 + (Line[i] - '0');
  }
  return true;
}

// Within a window of the log, each thread's lines follow one another with no number missing.
bool EachThreadsLinesFollowOn(const std::vector<std::string>& Lines, int& Last_a, int& Last_b) {
  Last_a = Last_b = -1;
  for (const std::string& line : Lines) {
    char thread = 0;
    int number = 0;
    if (!SplitLine(line, thread, number)) return false;
    int& last = thread == 'a' ? Last_a : Last_b;
    if (last >= 0 && number != last + 1) return false;
    last = number;
  }
  return true;
}

}  // namespace

// Two threads add 1,000 numbered lines each while a third reads the log: every snapshot holds
// whole lines, each thread's in order with none missing between them, and at the end the window
// holds the last ten of all 2,000 (each thread's lines there run up to its 1,000th).
TEST(MessageLog, TwoThreadsAddingAtOnceLoseNothing) {
  ResetMessageLog();
  constexpr int PerThread = 1000;
  std::atomic<bool> done{false};
  std::atomic<int> badSnapshots{0}, snapshots{0};
  std::thread reader([&] {
    while (!done.load()) {
      std::vector<std::string> lines;
      for (const std::string& l : MessageLines())
        if (!l.empty() && l.find(' ') == std::string::npos) lines.push_back(l);
      int a = 0, b = 0;
      if (!EachThreadsLinesFollowOn(lines, a, b)) ++badSnapshots;
      ++snapshots;
    }
  });
  auto writer = [](char Thread) {
    for (int i = 0; i < PerThread; ++i) AddMessage(std::string(1, Thread) + std::to_string(i));
  };
  std::thread other(writer, 'b');
  writer('a');
  other.join();
  done = true;
  reader.join();
  EXPECT_EQ(badSnapshots, 0) << "of " << snapshots;

  const std::vector<std::string> lines = MessageLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(MessageLineCount));
  int lastA = -1, lastB = -1;
  ASSERT_TRUE(EachThreadsLinesFollowOn(lines, lastA, lastB)) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lastA == PerThread - 1 || lastB == PerThread - 1);
  for (int last : {lastA, lastB}) EXPECT_TRUE(last == -1 || last == PerThread - 1) << last;
  ResetMessageLog();
}
