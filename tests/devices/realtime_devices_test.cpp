// The devices in real-time whole runs: the network game against the fake server on 127.0.0.1
// (updates arriving while the stages run, F11 connecting again) and the parallel-port panel
// through its fake connection, switched on with F6 and off with F7 during the run. These runs are
// also built with ThreadSanitizer (realtime_tsan_tests), where any data race stops the run.
#include <atomic>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_values.h"
#include "cab/input.h"
#include "core/cab_controls.h"
#include "devices/lpt_cab.h"
#include "devices/message_log.h"
#include "devices/network.h"
#include "tests/app/run_fixture.h"
#include "tests/devices/fake_lpt.h"
#include "tests/devices/fake_server.h"
#include "world/traffic.h"

namespace run_test {
namespace {

using device_test::TBytes;
using device_test::TFakeServer;
using device_test::Update;

class RealTimeDevices : public RealTimeRun {
 protected:
  void SetUp() override {
    RealTimeRun::SetUp();
    ResetNetwork();
    ResetMessageLog();
    ResetLptCab();
    NetTrain = TNetTrain{};
    NetOptions.Port = Server.Port;
  }
  void TearDown() override {
    ResetNetwork();
    ResetMessageLog();
    LptConnectionFactory = nullptr;
    ResetLptCab();
    NetTrain = TNetTrain{};
    NetOptions = TNetOptions{};
    RealTimeRun::TearDown();
  }
  static size_t LinesWith(const std::string& Text) {
    size_t n = 0;
    for (const std::string& l : MessageLines()) n += l.find(Text) != std::string::npos;
    return n;
  }
  TFakeServer Server;
};

// The server takes two logins (the start's and F11's), answers each with its clock and an update
// of its own other train (34, then 35); the first link gets one more update during the run.
TEST_F(RealTimeDevices, NetworkGameTakesUpdatesDuringTheRunAndConnectsAgainOnF11) {
  WriteWorld({30, 0.0, {}});
  std::atomic<int> first{-1}, logins{0};
  auto served = std::async(std::launch::async, [&] {
    for (uint16_t train = 34; train <= 35; ++train) {
      const int c = Server.Accept();
      if (c < 0) return;
      if (TFakeServer::Read(c, 13).size() != 13) return;
      TBytes reply{200, 10, 15};
      const TBytes u = Update({}, train, 882, 17, 12.5f, 20);
      reply.insert(reply.end(), u.begin(), u.end());
      TFakeServer::Send(c, reply);
      if (train == 34) first = c;
      ++logins;
    }
  });
  Start("MultiPlayer=1\r\nIP=127.0.0.1\r\nTrainNum=12\r\nWagonsAmount=5\r\nStartMeter=10\r\nHour=10\r\nMinute=0\r\n");
  ASSERT_EQ(SimulationThreadMode(), TSimThreadMode::RealTime);
  bool firstUpdate = false, duringRun = false, afterF11 = false, sent = false;
  WatchedTicks({{400, 401, {static_cast<uint8_t>(VkF(11))}}}, 800, [&](int Tick) {
    firstUpdate = firstUpdate || NetTrain.TrainNum == 34;
    if (Tick >= 200 && !sent && first >= 0) {
      TFakeServer::Send(first, Update({}, 34, 882, 18, 12.5f, 20));
      sent = true;
    }
    duringRun = duringRun || (NetTrain.TrainNum == 34 && NetTrain.Segment == 18);
    afterF11 = afterF11 || (Tick > 400 && NetTrain.TrainNum == 35 && Traffic.OncomingTrain.TrainNum == 35);
  });
  FreeProc();
  served.get();
  EXPECT_EQ(logins, 2);
  EXPECT_TRUE(firstUpdate);
  EXPECT_TRUE(duringRun);
  EXPECT_TRUE(afterF11);
  EXPECT_EQ(LinesWith("200 Подключение успешно"), 2u);
  EXPECT_EQ(RunValues.ClockHour, 10);
  EXPECT_GE(RunValues.ClockMinute, 15);
}

// The M62 with the panel: F6 at tick 50 switches it on, its reverser input closed; the cab-signal
// code forced to yellow blinks lamp A; F7 hands the cab back to the keys.
TEST_F(RealTimeDevices, PanelThroughItsFakeConnectionWithF6AndF7) {
  WriteWorld({30, 0.0, {}});
  TFakeLptBoard board;
  std::set<int> closed = {2, 18};
  board.Status = PanelStatus(closed);
  LptConnectionFactory = [&board] { return std::make_unique<TFakeLpt>(board, true); };
  Start("LocomotiveType=1462\r\nWagonsAmount=5\r\nStartMeter=5\r\n");
  ASSERT_EQ(SimulationThreadMode(), TSimThreadMode::RealTime);
  const std::vector<TKeyHold> keys = {
      {50, 51, {static_cast<uint8_t>(VkF(6))}},
      {100, 101, {'2', '0'}},  // cab-signal code forced to yellow
      {600, 601, {static_cast<uint8_t>(VkF(7))}},
  };
  bool on = false, input = false, lampLit = false;
  WatchedTicks(keys, 800, [&](int Tick) {
    on = on || CabControls.LptCabActive == 1;
    input = input || (CabControls.LptCabActive == 1 && LptCab.LptInputs[2] == 1);
    lampLit = lampLit || (Tick < 600 && (board.Registers[LptPort2 | LptDataRegister] & 0x08) != 0);
  });
  FreeProc();
  EXPECT_TRUE(on);
  EXPECT_TRUE(input);
  EXPECT_TRUE(lampLit);
  EXPECT_EQ(CabControls.LptCabActive, 0);
  EXPECT_EQ(board.Created, 1);
  EXPECT_EQ(LptCab.LptReadFailures, 0);
}

}  // namespace
}  // namespace run_test
