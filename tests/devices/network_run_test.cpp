// A whole network game without a window: the run logs in to a fake server at its start, sends its
// status once a second, takes the aspects the server sends into its route's signals and the cab
// code the locomotive receives from them, shows the other train the server reports and logs out
// at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <ostream>
#include <vector>

#include "base/run_values.h"
#include "devices/message_log.h"
#include "cab/input.h"
#include "devices/network.h"
#include "fake_server.h"
#include "wait_helpers.h"
#include "tests/app/run_fixture.h"
#include "world/signals.h"
#include "world/traffic.h"

namespace {

using device_test::TBytes;
using device_test::TFakeServer;
using device_test::Update;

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
  // Ticks until the login's answer (or its absence) has been taken; how many it took.
  int TicksWhileConnecting() {
    int ticks = 0;
    EXPECT_TRUE(device_test::WaitUntil([&] {
      Ticks(1);
      ++ticks;
      return !NetConnecting();
    }));
    return ticks;
  }
  TFakeServer Server;
};

// The route's signals, 100 m segments. Track 1 (route 1, the own train): the exit Н1 at segment
// 12, whose block (segments 1-11, stored as 0-10) holds the train's head (StartMeter 10, the head
// put 10 m back, on segment 9); the block signal 3 at 16 of a kind beginning with "p" (never a cab
// code); the last, 5, at 20. Track 2: the entrance Ч at 25. The login counts all four.
constexpr const char* Track1Signals = "12\tab_exit\tН1\t\r\n16\tpb_line\t3\t\r\n20\tab_line\t5\t\r\n";
constexpr const char* Track2Signals = "25\tab_entr\tЧ\tY\r\n";

struct TSignalSeen {
  int32_t State, Code;
};

std::vector<TSignalSeen> SignalsSeen() {
  std::vector<TSignalSeen> out;
  for (int32_t k = 1; k <= Signalling.SignalCount; ++k) {
    const TSvetofor& s = Signalling.Signals[static_cast<size_t>(k)];
    out.push_back({s.State, s.Code});
  }
  return out;
}

bool operator==(const TSignalSeen& A, const TSignalSeen& B) { return A.State == B.State && A.Code == B.Code; }
void PrintTo(const TSignalSeen& S, std::ostream* Out) { *Out << "{" << S.State << ", " << S.Code << "}"; }

TEST_F(NetworkRun, LoginStatusEverySecondAspectsCodesTheOtherTrainAndLogout) {
  WriteText("routes/t/svetofor1.dat", Track1Signals);
  WriteText("routes/t/svetofor2.dat", Track2Signals);
  WriteWorld({30, 0.0, {}});
  // The server: the login, the answer with its clock (10:15) and at once the first update: the
  // aspects green, two yellows, green, yellow, and the other player's VL82 with 20 cars on
  // segment 17 at 12.5 m/s.
  auto served = std::async(std::launch::async, [&] {
    const int c = Server.Accept();
    const TBytes login = TFakeServer::Read(c, 13);
    TBytes reply{200, 10, 15};
    const TBytes first = Update({4, 20, 4, 2}, 34, 882, 17, 12.5f, 20);
    reply.insert(reply.end(), first.begin(), first.end());
    TFakeServer::Send(c, reply);
    return std::make_pair(c, login);
  });
  Start("MultiPlayer=1\r\nIP=127.0.0.1\r\nTrainNum=12\r\nWagonsAmount=5\r\nStartMeter=10\r\nHour=10\r\nMinute=0\r\n");
  const auto [connection, login] = served.get();
  TicksWhileConnecting();
  ASSERT_EQ(Signalling.SignalCount, 4);
  ASSERT_EQ(Signalling.Track1SignalCount, 3);
  ASSERT_EQ(Train.TrackPos, 9);
  // Login, train 12, route 1, 4 signals; ChS4 (523 = 0x020B), 5 cars.
  EXPECT_EQ(TBytes(login.begin(), login.begin() + 9), (TBytes{1, 12, 0, 1, 0, 4, 0, 0, 0}));
  EXPECT_EQ(TBytes(login.begin() + 9, login.end()), (TBytes{0x0B, 0x02, 5, 0}));
  EXPECT_EQ(MessageLines()[0], "10.0 200 Подключение успешно");
  EXPECT_EQ(RunValues.ClockHour, 10);
  EXPECT_EQ(RunValues.ClockMinute, 15);

  // The once-a-second block runs every 41 ticks: twice in 100.
  Ticks(100);
  const TBytes statuses = TFakeServer::Read(connection, 26);
  ASSERT_EQ(statuses.size(), 26u);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* s = statuses.data() + 13 * i;
    EXPECT_EQ(TBytes(s, s + 5), (TBytes{3, 12, 0, 9, 0}));  // status, train 12, head on segment 9
  }
  // The update is taken by the first tick after the receive thread has it whole.
  EXPECT_TRUE(device_test::WaitUntil([&] {
    Ticks(1);
    return NetTrain.TrainNum == 34;
  }));
  EXPECT_EQ(NetOtherTrainText(), "34 882 17 20 12.500");
  EXPECT_EQ(RunValues.MultiPlayer, 1);

  // The signal block runs every 201 ticks; after it, with the first update's aspects:
  // Н1 green (4) gives code 3 (green); the "p" signal keeps its two yellows (20) but gives no
  // code; the route's last signal is closed to red with code 1 whatever the server sent; the
  // track-2 signal shows what the server sent (2) and keeps its code from the load (1). The head's
  // segment 9 lies in Н1's block: the locomotive receives 3.
  Ticks(201);
  EXPECT_EQ(SignalsSeen(), (std::vector<TSignalSeen>{{4, 3}, {20, 0}, {1, 1}, {2, 1}}));
  EXPECT_EQ(static_cast<int32_t>(World.AlsnCode), 3);

  // Second update: upper yellow flashing (21) gives code 2 (yellow); the byte 7 is no aspect and
  // leaves the two yellows; the last signal's 22 is closed to red again; the track-2 signal goes dark.
  TFakeServer::Send(connection, Update({21, 7, 22, 0}, 34, 882, 18, 12.5f, 20));
  EXPECT_TRUE(device_test::WaitUntil([&] {
    Ticks(1);
    return NetTrain.Segment == 18;
  }));
  Ticks(201);
  EXPECT_EQ(SignalsSeen(), (std::vector<TSignalSeen>{{21, 2}, {20, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(static_cast<int32_t>(World.AlsnCode), 2);

  // The train put on segment 25, in no block of its route (they end at segment 19): Н1 turns
  // green-yellow (3, code 3), yet the locomotive keeps the last code it received, 2.
  Sim.ConsoleGoto = 25;
  TFakeServer::Send(connection, Update({3, 20, 4, 2}, 34, 882, 19, 12.5f, 20));
  EXPECT_TRUE(device_test::WaitUntil([&] {
    Ticks(1);
    return NetTrain.Segment == 19;
  }));
  Ticks(201);
  EXPECT_EQ(Train.TrackPos, 25);
  EXPECT_EQ(SignalsSeen(), (std::vector<TSignalSeen>{{3, 3}, {20, 0}, {1, 1}, {2, 1}}));
  EXPECT_EQ(static_cast<int32_t>(World.AlsnCode), 2);

  FreeProc();
  // The statuses still on the way, then the logout, then the client closes (the read ends).
  const TBytes rest = TFakeServer::Read(connection, 65536);
  ASSERT_GE(rest.size(), 3u);
  ASSERT_EQ((rest.size() - 3) % 13, 0u);
  for (size_t i = 0; i + 3 < rest.size(); i += 13) EXPECT_EQ(rest[i], 3) << i;
  EXPECT_EQ(TBytes(rest.end() - 3, rest.end()), (TBytes{2, 12, 0}));
  EXPECT_TRUE(TFakeServer::ClosedByClient(connection));
}

TEST_F(NetworkRun, NoServerIsOneClearMessageAndTheRunGoesOn) {
  WriteWorld({30, 0.0, {}});
  NetOptions.Port = device_test::FreePort();
  Start("MultiPlayer=1\r\nIP=127.0.0.1\r\nTrainNum=12\r\nStartMeter=10\r\nHour=8\r\nMinute=5\r\n");
  TicksWhileConnecting();
  Ticks(90);
  const auto lines = MessageLines();
  EXPECT_EQ(lines[0], "8.5 WSA ERROR_CONNECT");
  EXPECT_EQ(lines[1], "8.5 0 Сервер не отвечает");
  EXPECT_TRUE(lines[2].empty());
  EXPECT_EQ(RunValues.MultiPlayer, 1);  // the reconnect key may try again
  EXPECT_GT(::Run.TimeOfDay, 8 * 3600.0 + 5 * 60.0);
  FreeProc();
}

// A server that takes the login and never answers, at the start and again on F11: the ticks and
// frames go on while the link's thread waits (a process tick and a frame a few milliseconds each,
// against the second of the answer's time-out), and each wait ends in one line and no link.
TEST_F(NetworkRun, ASilentServerHoldsNeitherTicksNorFramesAtTheStartOrOnF11) {
  WriteWorld({30, 0.0, {}});
  NetOptions.ReplyTimeoutMs = 1000;
  auto served = std::async(std::launch::async, [&] {
    for (int i = 0; i < 2; ++i) TFakeServer::Read(Server.Accept(), 13);
  });
  Start("MultiPlayer=1\r\nIP=127.0.0.1\r\nTrainNum=12\r\nStartMeter=10\r\nHour=8\r\nMinute=5\r\n");
  TickPause = std::chrono::microseconds(2000);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    if (attempt == 2) ScriptedTicks({{0, 1, {static_cast<uint8_t>(VkF(11))}}}, 1);
    ASSERT_TRUE(NetConnecting());
    int ticks = 0;
    for (; NetConnecting() && ticks < 100000; ++ticks) ScriptedTicks({}, 1);
    EXPECT_GT(ticks, 40) << "a simulated second of ticks and frames while the server is silent";
    std::vector<std::string> lines;
    for (const std::string& l : MessageLines())
      if (!l.empty()) lines.push_back(l);
    EXPECT_EQ(lines, std::vector<std::string>(static_cast<size_t>(attempt), "8.5 0 Сервер не отвечает"));
    NetSendStatus();  // no link: nothing is sent
  }
  served.get();
  EXPECT_EQ(RunValues.MultiPlayer, 1);  // the reconnect key may try again
  FreeProc();
}

}  // namespace
