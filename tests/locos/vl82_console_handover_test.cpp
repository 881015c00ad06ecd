// The console between the threads: the stage's exchange on one thread, F6, F7 and the controls hook
// on another (the engine's), and the console device at the far end of a pseudo-terminal answering
// every frame it gets. Each frame the engine thread takes must be one the device sent, whole. Also
// built with ThreadSanitizer (realtime_tsan_tests), where a race between them stops the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "devices/comm_port.h"
#include "devices/message_log.h"
#include "locos/vl82/vl82_console.h"
#include "locos/vl82/vl82_hooks.h"
#include "tests/devices/pty_line.h"

namespace {

using namespace device_test;

// Bytes 0, 3, 4, 7, 8 and 9 of a frame carry the same value k: a frame mixed from two is seen.
constexpr size_t Carriers[] = {0, 3, 4, 7, 8, 9};

std::vector<uint8_t> DeviceFrame(uint8_t K) {
  std::vector<uint8_t> f(11, 0);
  for (size_t i : Carriers) f[i] = K;
  f[1] = 2;
  f[2] = 1;
  f[5] = 2;
  f[6] = 1;
  f[10] = ConsoleMarker;
  return f;
}

TEST(Vl82ConsoleHandOver, FramesReachTheEngineThreadWholeWhileF6AndF7SwitchThePort) {
  Settings.Reset();
  CommPortSettleMs = 0;
  ResetVl82Console();
  ResetMessageLog();
  TPtyPair pty;
  ASSERT_TRUE(OpenPtyPair(pty));
  SetSetting("COM3", pty.Name);
  SwitchConsoleOn();

  std::atomic<bool> stop{false};
  std::atomic<int> live{0};    // passes of the engine thread that found a frame
  std::atomic<int> rounds{0};  // F6..F7 rounds in which a frame reached the engine thread
  constexpr int WantedRounds = 5;
  // The simulation thread: stage B every millisecond, for 600 steps and until the engine thread
  // has had frames in WantedRounds rounds of F6 and F7 (a bounded wait: a loaded machine answers
  // late).
  std::thread stage([&] {
    for (int step = 0; step < 30000 && (step < 600 || rounds < WantedRounds); ++step) {
      Vl82ConsoleSend();
      Vl82ConsoleReceive();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
  });
  // The device: a frame back for every frame it gets.
  std::thread device([&] {
    uint8_t k = 0;
    size_t pending = 0;
    while (!stop) {
      pending += ReadAvailable(pty.Master).size();
      for (; pending >= 16; pending -= 16) {
        k = static_cast<uint8_t>((k + 1) % 39);
        SendFromFarEnd(pty.Master, DeviceFrame(k));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // The engine thread: takes the frame every pass and switches the console off and on now and then.
  // The port's write thread sends at most once per 100 ms, the first time 100 ms after the open, so
  // F7 waits for a frame taken since the last F6 (and at least 200 passes); F6 follows 50 passes
  // after F7. A round that never gets a frame keeps the port on until the stage gives up.
  int torn = 0;
  bool on = true;
  for (int sinceSwitch = 0; !stop; ++sinceSwitch) {
    const TConsoleFrame f = TakeConsoleFrame();
    if (f.Live) {
      ++live;
      for (size_t i : Carriers) torn += f.Bytes[i] != f.Bytes[0] ? 1 : 0;
    }
    (void)DecodeConsoleValves();
    if (on && f.Live && sinceSwitch >= 200) {
      SwitchConsoleOff();
      ++rounds;
      on = false;
      sinceSwitch = 0;
    } else if (!on && sinceSwitch >= 50) {
      SwitchConsoleOn();
      on = true;
      sinceSwitch = 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  stage.join();
  device.join();
  EXPECT_EQ(torn, 0);
  EXPECT_GT(live.load(), 0);
  EXPECT_GE(rounds.load(), WantedRounds);
  Vl82Free();
  EXPECT_EQ(Vl82Console.ConsolePort, nullptr);
  ClosePtyPair(pty);
  ResetVl82Console();
  Settings.Reset();
  CommPortSettleMs = 100;
}

}  // namespace
