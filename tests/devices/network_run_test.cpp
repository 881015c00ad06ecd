// A whole network game without a window: the run logs in to a fake server at its start, sends its
// status once a second, shows the other train the server reports and logs out at its end.
#include <gtest/gtest.h>

#include <future>

#include "devices/message_log.h"
#include "devices/network.h"
#include "fake_server.h"
#include "wait_helpers.h"
#include "tests/app/run_fixture.h"
#include "world/signals.h"
#include "world/traffic.h"

namespace {

using device_test::TBytes;
using device_test::TFakeServer;

class NetworkRun : public run_test::WholeRun {
 protected:
  void SetUp() override {
    WholeRun::SetUp();
    ResetNetwork();
    ResetMessageLog();
    NetTrain = TNetTrain{};
    NetOptions.Port = Server.Port;
    NetOptions.ConnectTimeoutMs = 2000;
    NetOptions.ReplyTimeoutMs = 2000;
  }
  void TearDown() override {
    ResetNetwork();
    ResetMessageLog();
    NetTrain = TNetTrain{};
    NetOptions = TNetOptions{};
    WholeRun::TearDown();
  }
  TFakeServer Server;
};

TEST_F(NetworkRun, LoginStatusEverySecondTheOtherTrainAndLogout) {
  WriteWorld({30, 0.0, {}});
  // The server: the login, the answer with its clock (10:15), then one update with every signal
  // yellow and the other player's VL82 with 20 cars on segment 17 at 12.5 m/s.
  auto served = std::async(std::launch::async, [&] {
    const int c = Server.Accept();
    const TBytes login = TFakeServer::Read(c, 13);
    const int32_t signals = login.size() == 13 ? login[5] | (login[6] << 8) : 0;
    TBytes reply{200, 10, 15};
    reply.insert(reply.end(), static_cast<size_t>(signals), 2);
    const TBytes train{34, 0, 0x72, 0x03, 17, 0, 0, 0, 0, 0, 0x48, 0x41, 20, 0, 0, 0};  // 12.5f = 0x41480000
    reply.insert(reply.end(), train.begin(), train.end());
    TFakeServer::Send(c, reply);
    return std::make_pair(c, login);
  });
  Start("MultiPlayer=1\r\nIP=127.0.0.1\r\nTrainNum=12\r\nWagonsAmount=5\r\nStartMeter=10\r\nHour=10\r\nMinute=0\r\n");
  const auto [connection, login] = served.get();
  EXPECT_EQ(TBytes(login.begin(), login.begin() + 5), (TBytes{1, 12, 0, 1, 0}));  // login, train 12, route 1
  EXPECT_EQ(TBytes(login.begin() + 9, login.end()), (TBytes{0x0B, 0x02, 5, 0}));  // ChS4, 5 cars
  EXPECT_EQ(MessageLines()[0], "10.0 200 Подключение успешно");
  EXPECT_EQ(Cfg.ClockHour, 10);
  EXPECT_EQ(Cfg.ClockMinute, 15);

  // The once-a-second block runs every 41 ticks: twice in 100.
  Ticks(100);
  const TBytes statuses = TFakeServer::Read(connection, 26);
  ASSERT_EQ(statuses.size(), 26u);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* s = statuses.data() + 13 * i;
    EXPECT_EQ(TBytes(s, s + 3), (TBytes{3, 12, 0}));
    EXPECT_EQ(s[3] | (s[4] << 8), Train.TrackPos & 0xFFFF);
  }
  // The update is taken by the first tick after the receive thread has it whole.
  EXPECT_TRUE(device_test::WaitUntil([&] {
    Ticks(1);
    return NetTrain.TrainNum == 34;
  }));
  EXPECT_EQ(NetOtherTrainText(), "34 882 17 20 12.500");
  for (int32_t k = 1; k <= Signalling.SignalCount; ++k) EXPECT_EQ(Signalling.Signals[static_cast<size_t>(k)].State, 2) << k;
  EXPECT_EQ(Cfg.MultiPlayer, 1);

  FreeProc();
  EXPECT_EQ(TFakeServer::Read(connection, 3), (TBytes{2, 12, 0}));
  EXPECT_TRUE(TFakeServer::ClosedByClient(connection));
}

TEST_F(NetworkRun, NoServerIsOneClearMessageAndTheRunGoesOn) {
  WriteWorld({30, 0.0, {}});
  NetOptions.Port = device_test::FreePort();
  Start("MultiPlayer=1\r\nIP=127.0.0.1\r\nTrainNum=12\r\nStartMeter=10\r\nHour=8\r\nMinute=5\r\n");
  Ticks(90);
  const auto lines = MessageLines();
  EXPECT_EQ(lines[0], "8.5 WSA ERROR_CONNECT");
  EXPECT_EQ(lines[1], "8.5 0 Сервер не отвечает");
  EXPECT_TRUE(lines[2].empty());
  EXPECT_EQ(Cfg.MultiPlayer, 1);  // the reconnect key may try again
  EXPECT_GT(::Run.TimeOfDay, 8 * 3600.0 + 5 * 60.0);
  FreeProc();
}

}  // namespace
