/*
 * Keeps a fixed window of message lines under one lock, filling empty lines first and scrolling
 * once none is left.
 */
#include "devices/message_log.h"

#include <mutex>

#include "base/run_values.h"

namespace {

TMessageLog Log;
std::mutex LogLock;

}  // namespace

void AddMessage(std::string_view Text) {
  std::lock_guard<std::mutex> guard(LogLock);
  auto& lines = Log.Messages;
  for (int i = 1; i <= MessageLineCount; ++i) {
    if (!lines[i].empty()) continue;
    lines[i] = std::to_string(RunValues.ClockHour) + "." + std::to_string(RunValues.ClockMinute) + " " +
               std::string(Text);
    return;
  }
  for (int i = 1; i < MessageLineCount; ++i) lines[i] = std::move(lines[i + 1]);
  lines[MessageLineCount] = std::string(Text);
}

std::vector<std::string> MessageLines() {
  std::lock_guard<std::mutex> guard(LogLock);
  // The copy is complete before the guard releases the lock.
  return {Log.Messages.begin() + 1, Log.Messages.begin() + 1 + MessageLineCount};
}

void ResetMessageLog() {
  std::lock_guard<std::mutex> guard(LogLock);
  Log = TMessageLog{};
}
