// Waiting in the device tests: for a worker thread's effect, and for the process's thread count.
// Every wait is bounded so that a broken build fails instead of hanging; no test depends on how
// long anything takes.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <thread>

namespace device_test {

// Polls Done every few ms for at most five seconds.
inline bool WaitUntil(const std::function<bool()>& Done) {
  for (int i = 0; i < 1000; ++i) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Done();
}

inline size_t CountEntries(const char* Dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Dir)) ++n;
  return n;
}
inline size_t OpenDescriptors() { return CountEntries("/proc/self/fd"); }
inline size_t Threads() { return CountEntries("/proc/self/task"); }

// Threads whose name begins with Prefix (the workers name themselves).
inline size_t ThreadsNamed(const std::string& Prefix) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(e.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind(Prefix, 0) == 0) ++n;
  }
  return n;
}

// Waits until exactly N threads carry a name beginning with Prefix (a joined thread leaves the
// process's task list a moment after the join returns).
inline bool ThreadsNamedAre(const std::string& Prefix, size_t N) {
  return WaitUntil([&] { return ThreadsNamed(Prefix) == N; });
}

// A joined thread leaves the process's task list a moment after the join returns.
inline bool ThreadsAre(size_t N) {
  return WaitUntil([N] { return Threads() == N; });
}

// The thread count once threads that were just joined have left.
inline size_t SettledThreads() {
  size_t n = Threads();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const size_t again = Threads();
    if (again == n) break;
    n = again;
  }
  return n;
}

}  // namespace device_test
