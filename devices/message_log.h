// The message log: ten lines of text drawn on the screen by the frame. The network client adds its
// lines (its receive thread's error lines too, handed over by the process tick: devices/network.h)
// and the cab input the panel's start error, all on the engine thread. Every access takes the
// log's lock all the same, so a line added from another thread cannot tear one being read.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int MessageLineCount = 10;

// Lines 1..10 (the eleventh entry exists and stays empty; entry 0 is unused). Read it through
// MessageLines(), which takes the lock.
struct TMessageLog {
  std::array<std::string, MessageLineCount + 2> Messages;
};

// Appends a line: the first empty line gets the clock ("14.3 " at 14:03, no leading zeros) and the
// text; when all ten are in use, lines 2..10 move up and line 10 takes the text without the time.
void AddMessage(std::string_view Text);

// A copy of lines 1..10 as they stand, empty ones included.
std::vector<std::string> MessageLines();

// An empty log (start of a run, tests).
void ResetMessageLog();
