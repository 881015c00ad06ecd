// The multiplayer client against a fake server on 127.0.0.1 (an ephemeral port, loopback only):
// the bytes of its messages, the answers to a login, the server's updates whole and in pieces,
// hostile streams, and closing and reconnecting.
#include "devices/network.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "devices/message_log.h"
#include "world/signals.h"
#include "world/traffic.h"
#include "fake_server.h"
#include "wait_helpers.h"

namespace {

using namespace device_test;


struct TLogin {
  int Connection = -1;
  TBytes Bytes;  // the 13 bytes the client sent
};

class NetworkClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNetwork();
    ResetMessageLog();
    Settings.Reset();
    Cfg = TConfig{};
    ResetRunValues();
    RunValues.MultiPlayer = 1;
    RunValues.ClockHour = 10;
    RunValues.ClockMinute = 0;
    Cfg.Route = 2;
    Cfg.LocomotiveType = 882;
    RunValues.WagonsAmount = 20;
    ::Run.TimeOfDay = 36000.0;
    Signalling.SignalCount = 3;
    for (auto& s : Signalling.Signals) s.State = 1;
    NetTrain = TNetTrain{};
    ResetTrainState();
    NetOptions = TNetOptions{};
    NetOptions.Port = Server.Port;
    NetOptions.ConnectTimeoutMs = 300;
    NetOptions.ReplyTimeoutMs = 300;
    AddSetting("IP", "127.0.0.1");
    AddSetting("TrainNum", "12");
  }
  void TearDown() override {
    ResetNetwork();
    ResetMessageLog();
    Settings.Reset();
    Cfg = TConfig{};
    ResetRunValues();
    Signalling.SignalCount = 0;
    NetTrain = TNetTrain{};
    NetOptions = TNetOptions{};
  }

  static void AddSetting(const std::string& Name, const std::string& Value) {
    TSettingRec& rec = Settings.Append();
    rec.Name = Name;
    rec.Value = Value;
    rec.IntValue = std::atoi(Value.c_str());
  }

  // Connects while the server takes the login and answers with Reply (and, when asked, ends its
  // side of the stream right after it).
  TLogin Connect(const TBytes& Reply, bool EndAfterReply = false) {
    auto served = std::async(std::launch::async, [&] {
      TLogin l;
      l.Connection = Server.Accept();
      l.Bytes = TFakeServer::Read(l.Connection, 13);
      if (!Reply.empty()) TFakeServer::Send(l.Connection, Reply);
      if (EndAfterReply) shutdown(l.Connection, SHUT_WR);
      return l;
    });
    NetConnect();
    TLogin l = served.get();
    Settle();
    return l;
  }

  // The link's thread logs in on its own: the process tick applies its answer when it has one.
  void Settle() {
    ASSERT_TRUE(WaitUntil([] {
      ApplyNetUpdate();
      return !NetConnecting();
    }));
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    for (const std::string& l : MessageLines())
      if (!l.empty()) lines.push_back(l);
    return lines;
  }

  // Applies updates as the process tick does until Done holds.
  bool ApplyUntil(const std::function<bool()>& Done) {
    return WaitUntil([&] {
      ApplyNetUpdate();
      return Done();
    });
  }

  TFakeServer Server;
};

TEST_F(NetworkClient, LoginStatusAndLogoutBytes) {
  const TLogin login = Connect({200, 9, 30});
  // Command 1, then train 12, route 2, 3 signals, locomotive 882 (0x372), 20 cars; little-endian.
  EXPECT_EQ(login.Bytes, (TBytes{1, 12, 0, 2, 0, 3, 0, 0, 0, 0x72, 0x03, 20, 0}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"10.0 200 Подключение успешно"}));
  EXPECT_EQ(RunValues.ClockHour, 9);
  EXPECT_EQ(RunValues.ClockMinute, 30);
  EXPECT_EQ(::Run.TimeOfDay, 34200.0);  // 9 x 3600 + 30 x 60
  EXPECT_EQ(NetOwnTrainNumber(), 12);

  // Backing at 2 m/s on segment 70000 (0x11170 keeps 0x1170), the tail on 65538 (keeps 2).
  Train.TrackPos = 70000;
  Train.TailTrackPos = 65538;
  Train.Velocity = -2.0;
  NetSendStatus();
  EXPECT_EQ(TFakeServer::Read(login.Connection, 13), (TBytes{3, 12, 0, 0x70, 0x11, 2, 0, 0, 0, 0, 0, 0, 0xC0}));

  NetDisconnect();
  EXPECT_EQ(TFakeServer::Read(login.Connection, 3), (TBytes{2, 12, 0}));
  EXPECT_TRUE(TFakeServer::ClosedByClient(login.Connection));
  NetSendStatus();  // after the close: nothing, and no signal ends the program
}

TEST_F(NetworkClient, TrainNumberRouteAndCarsGoAsTheirLowBytes) {
  Settings.Reset();
  AddSetting("IP", "127.0.0.1");
  AddSetting("TrainNum", "70001");  // 0x11171
  Cfg.Route = 257;
  RunValues.WagonsAmount = 300;
  Cfg.LocomotiveType = 523;
  const TLogin login = Connect({200, 0, 0});
  EXPECT_EQ(login.Bytes, (TBytes{1, 0x71, 0x11, 1, 0, 3, 0, 0, 0, 0x0B, 0x02, 0x2C, 0}));
  EXPECT_EQ(NetOwnTrainNumber(), 0x1171);
}

TEST_F(NetworkClient, RepliesToTheLogin) {
  const struct {
    const char* Name;
    TBytes Reply;       // what the server answers; empty: it ends the stream instead (unless it hangs)
    bool Hang;          // accepts and says nothing
    bool Refuse;        // nobody listens
    std::vector<std::string> Log;
    uint8_t MultiPlayer;
    bool Open;          // a status still reaches the server
    int32_t Hour, Minute;
  } cases[] = {
      {"200", {200, 23, 59}, false, false, {"10.0 200 Подключение успешно"}, 1, true, 23, 59},
      {"200, hour 24", {200, 24, 0}, false, false, {"10.0 200 Подключение успешно"}, 1, true, 10, 0},
      {"200, minute 60", {200, 23, 60}, false, false, {"10.0 200 Подключение успешно"}, 1, true, 10, 0},
      {"200, no clock", {200}, false, false, {"10.0 200 Подключение успешно"}, 1, true, 10, 0},
      {"2", {2}, false, false, {"10.0 2 WRONG_SVETOFOR_NUMBERS"}, 0, false, 10, 0},
      {"3", {3}, false, false, {"10.0 3 WRONG_TRAIN_NUMBER"}, 0, false, 10, 0},
      {"other", {7}, false, false, {}, 1, true, 10, 0},
      {"none", {}, false, false, {"10.0 0 Сервер не отвечает"}, 1, false, 10, 0},
      {"silence", {}, true, false, {"10.0 0 Сервер не отвечает"}, 1, false, 10, 0},
      {"refusal", {}, false, true, {"10.0 WSA ERROR_CONNECT", "10.0 0 Сервер не отвечает"}, 1, false, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    int connection = -1;
    if (c.Refuse) {
      NetOptions.Port = FreePort();
      NetConnect();
      Settle();
    } else if (c.Hang) {
      auto served = std::async(std::launch::async, [&] {
        const int c = Server.Accept();
        TFakeServer::Read(c, 13);
        return c;
      });
      NetConnect();
      connection = served.get();
      Settle();
    } else {
      connection = Connect(c.Reply, c.Reply.empty()).Connection;
    }
    EXPECT_EQ(Log(), c.Log);
    EXPECT_EQ(RunValues.MultiPlayer, c.MultiPlayer);
    EXPECT_EQ(RunValues.ClockHour, c.Hour);
    EXPECT_EQ(RunValues.ClockMinute, c.Minute);
    NetSendStatus();
    if (c.Open) {
      EXPECT_EQ(TFakeServer::Read(connection, 1), TBytes{3});
      EXPECT_TRUE(ThreadsNamedAre("net receive", 1));  // the receive thread
    } else {
      if (connection >= 0) {
        EXPECT_TRUE(TFakeServer::ClosedByClient(connection));
      }
      EXPECT_TRUE(ThreadsNamedAre("net receive", 0));
    }
  }
}

// A server whose queue of connections is full never completes another handshake: the connect
// gives up after its time-out.
TEST_F(NetworkClient, ConnectGivesUpOnAServerThatTakesNoMoreConnections) {
  TFakeServer full;
  listen(full.Listener, 0);
  std::vector<int> waiting;
  for (int i = 0; i < 3; ++i) {
    const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(full.Port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    waiting.push_back(c);
  }
  NetOptions.Port = full.Port;
  NetConnect();
  Settle();
  EXPECT_EQ(Log(), (std::vector<std::string>{"10.0 WSA ERROR_CONNECT", "10.0 0 Сервер не отвечает"}));
  EXPECT_EQ(RunValues.MultiPlayer, 1);
  for (int c : waiting) close(c);
}

// A server that takes the login and says nothing: the caller goes on (ticks) while the link's
// thread waits for the answer, and a second connect (F11) stops the waiting one at once.
TEST_F(NetworkClient, AStalledLoginNeverHoldsTheCaller) {
  NetOptions.ReplyTimeoutMs = 60000;
  std::promise<void> firstLogin;
  auto served = std::async(std::launch::async, [&] {
    std::vector<int> connections;
    for (int i = 0; i < 2; ++i) {
      connections.push_back(Server.Accept());
      TFakeServer::Read(connections.back(), 13);
      if (i == 0) firstLogin.set_value();
    }
    TFakeServer::Send(connections.back(), {200, 11, 0});
    return connections;
  });
  NetConnect();
  firstLogin.get_future().wait();  // the server has the login and says nothing
  for (int tick = 0; tick < 200; ++tick) ApplyNetUpdate();
  EXPECT_TRUE(NetConnecting());
  EXPECT_TRUE(Log().empty());
  NetSendStatus();  // not logged in: nothing goes
  NetConnect();     // F11 while the first login waits
  const std::vector<int> connections = served.get();
  Settle();
  EXPECT_EQ(Log(), (std::vector<std::string>{"10.0 200 Подключение успешно"}));
  EXPECT_EQ(RunValues.ClockHour, 11);
  EXPECT_TRUE(TFakeServer::ClosedByClient(connections[0]));
  EXPECT_TRUE(ThreadsNamedAre("net receive", 1));
  NetSendStatus();
  EXPECT_EQ(TFakeServer::Read(connections[1], 1), TBytes{3});
}

TEST_F(NetworkClient, UpdatesArriveWholeInPiecesOrSeveralAtOnce) {
  const TLogin login = Connect({200, 10, 0});
  const int c = login.Connection;

  // Whole: states of signals 1..3, then the other train.
  TFakeServer::Send(c, Update({4, 20, 0}, 34, 882, 17, 12.5f, 20));
  ASSERT_TRUE(ApplyUntil([] { return NetTrain.TrainNum == 34; }));
  EXPECT_EQ(Signalling.Signals[1].State, 4);
  EXPECT_EQ(Signalling.Signals[2].State, 20);
  EXPECT_EQ(Signalling.Signals[3].State, 0);
  EXPECT_EQ(NetTrain.LocomotiveType, 882);
  EXPECT_EQ(NetTrain.Segment, 17);
  EXPECT_EQ(NetTrain.Speed, 12.5f);
  EXPECT_EQ(NetTrain.WagonsAmount, 20);
  EXPECT_EQ(NetOtherTrainText(), "34 882 17 20 12.500");
  EXPECT_EQ(Signalling.Signals[4].State, 1);  // beyond the count: untouched

  // Byte by byte: nothing is taken until the last byte is in.
  const TBytes second = Update({2, 3, 21}, 35, 523, 18, 5.25f, 4);
  for (size_t i = 0; i + 1 < second.size(); ++i) TFakeServer::Send(c, {second[i]});
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ApplyNetUpdate();
  }
  EXPECT_EQ(NetTrain.TrainNum, 34);
  EXPECT_EQ(Signalling.Signals[1].State, 4);
  TFakeServer::Send(c, {second.back()});
  ASSERT_TRUE(ApplyUntil([] { return NetTrain.TrainNum == 35; }));
  EXPECT_EQ(Signalling.Signals[1].State, 2);
  EXPECT_EQ(Signalling.Signals[3].State, 21);
  EXPECT_EQ(NetOtherTrainText(), "35 523 18 4 5.250");

  // Two in one send: the newer one stands.
  TBytes two = Update({1, 1, 1}, 36, 812, 1, 1.0f, 1);
  const TBytes newer = Update({22, 0, 3}, 37, 880, 2, 2.0f, 2);
  two.insert(two.end(), newer.begin(), newer.end());
  TFakeServer::Send(c, two);
  ASSERT_TRUE(ApplyUntil([] { return NetTrain.TrainNum == 37; }));
  EXPECT_EQ(Signalling.Signals[1].State, 22);
  EXPECT_EQ(Signalling.Signals[2].State, 0);
  EXPECT_EQ(Signalling.Signals[3].State, 3);
}

TEST_F(NetworkClient, BadStatesKeepTheOldAspectAndAnyTrainRecordIsCarried) {
  const TLogin login = Connect({200, 10, 0});
  Signalling.Signals[1].State = 2, Signalling.Signals[2].State = 3, Signalling.Signals[3].State = 4;
  // 5, 19 and 255 are no aspect; the train's speed is not a number: the traffic step judges it.
  TFakeServer::Send(login.Connection, Update({5, 19, 255}, 40, 1462, 65535, NAN, 255));
  ASSERT_TRUE(ApplyUntil([] { return NetTrain.TrainNum == 40; }));
  EXPECT_EQ(Signalling.Signals[1].State, 2);
  EXPECT_EQ(Signalling.Signals[2].State, 3);
  EXPECT_EQ(Signalling.Signals[3].State, 4);
  EXPECT_EQ(NetTrain.Segment, 65535);
  EXPECT_TRUE(std::isnan(NetTrain.Speed));
  EXPECT_EQ(NetOtherTrainText(), "40 1462 65535 255 nan");
  const uint8_t valid[] = {0, 1, 2, 3, 4, 20, 21, 22};
  for (uint8_t s : valid) {
    TFakeServer::Send(login.Connection, Update({s, s, s}, static_cast<uint16_t>(100 + s), 523, 1, 0, 0));
    ASSERT_TRUE(ApplyUntil([s] { return NetTrain.TrainNum == 100 + s; }));
    EXPECT_EQ(Signalling.Signals[2].State, s);
  }
}

TEST_F(NetworkClient, OversizedAndGarbageStreamsOnlyEverGiveWholeUpdates) {
  for (int16_t count : {int16_t{3}, int16_t{500}}) {
    SCOPED_TRACE(count);
    TearDown();
    SetUp();
    Signalling.SignalCount = count;
    const TLogin login = Connect({200, 10, 0});
    const size_t size = static_cast<size_t>(count) + 16;
    TBytes garbage(size * 2000 + size / 2);  // 2000 updates and half of another
    uint32_t x = 12345;
    for (auto& b : garbage) {
      x = x * 134775813 + 1;
      b = static_cast<uint8_t>(x >> 24);
    }
    TFakeServer::Send(login.Connection, garbage);
    shutdown(login.Connection, SHUT_WR);
    ASSERT_TRUE(ApplyUntil([] {
      const auto lines = MessageLines();
      return std::find(lines.begin(), lines.end(), "10.0 Error recv signals") != lines.end();
    }));
    ApplyNetUpdate();
    // The last whole update is the 2000th.
    const uint8_t* last = garbage.data() + size * 1999;
    for (int32_t k = 1; k <= count; ++k) {
      const uint8_t s = last[k - 1];
      if (s <= 4 || (s >= 20 && s <= 22)) {
        EXPECT_EQ(Signalling.Signals[static_cast<size_t>(k)].State, s) << k;
      }
    }
    EXPECT_EQ(NetTrain.TrainNum, last[count] | (last[count + 1] << 8));
    EXPECT_EQ(NetTrain.WagonsAmount, last[count + 12]);
    // Said once; the link reads no more and keeps what it had.
    for (int i = 0; i < 3; ++i) ApplyNetUpdate();
    const auto lines = MessageLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "10.0 Error recv signals"), 1);
  }
}

TEST_F(NetworkClient, ServerClosingKeepsStatesAndStatusSendsFailQuietly) {
  const TLogin login = Connect({200, 10, 0});
  TFakeServer::Send(login.Connection, Update({3, 3, 3}, 50, 880, 9, 3.0f, 7));
  ASSERT_TRUE(ApplyUntil([] { return NetTrain.TrainNum == 50; }));
  close(login.Connection);
  Server.Connections.clear();
  ASSERT_TRUE(ApplyUntil([this] { return Log().size() == 2; }));
  EXPECT_EQ(Log()[1], "10.0 Error recv signals");
  for (int i = 0; i < 20; ++i) NetSendStatus();  // a broken pipe, not a signal
  ApplyNetUpdate();
  EXPECT_EQ(Log().size(), 2u);
  EXPECT_EQ(Signalling.Signals[1].State, 3);
  EXPECT_EQ(NetTrain.TrainNum, 50);
}

TEST_F(NetworkClient, CloseInTheMiddleOfAnUpdateAndReconnect) {
  const TLogin first = Connect({200, 10, 0});
  EXPECT_TRUE(ThreadsNamedAre("net receive", 1));
  const TBytes u = Update({4, 4, 4}, 60, 882, 5, 1.0f, 3);
  TFakeServer::Send(first.Connection, TBytes(u.begin(), u.begin() + 7));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  NetClose();
  EXPECT_TRUE(ThreadsNamedAre("net receive", 0));
  EXPECT_TRUE(TFakeServer::ClosedByClient(first.Connection));
  TFakeServer::Send(first.Connection, TBytes(u.begin() + 7, u.end()));
  ApplyNetUpdate();
  EXPECT_EQ(Signalling.Signals[1].State, 1);
  EXPECT_EQ(NetTrain.TrainNum, 0);
  NetSendStatus();  // closed: nothing

  // The reconnect key: a new link, one receive thread; a second connect closes the first.
  const TLogin second = Connect({200, 11, 0});
  EXPECT_TRUE(ThreadsNamedAre("net receive", 1));
  const TLogin third = Connect({200, 12, 0});
  EXPECT_TRUE(ThreadsNamedAre("net receive", 1));
  EXPECT_TRUE(TFakeServer::ClosedByClient(second.Connection));
  TFakeServer::Send(third.Connection, u);
  ASSERT_TRUE(ApplyUntil([] { return NetTrain.TrainNum == 60; }));
  EXPECT_EQ(Signalling.Signals[1].State, 4);
  NetDisconnect();
  EXPECT_EQ(TFakeServer::Read(third.Connection, 3), (TBytes{2, 12, 0}));
  EXPECT_TRUE(ThreadsNamedAre("net receive", 0));
}

TEST_F(NetworkClient, AFullSendBufferDropsWholeStatusesAndNeverBlocks) {
  // A small receive window, and a server that reads nothing meanwhile: the buffers fill and
  // statuses are dropped, never cut.
  const int window = 4096;
  setsockopt(Server.Listener, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
  const TLogin login = Connect({200, 10, 0});
  Train.TrackPos = 5;
  Train.Velocity = 1.0;
  constexpr size_t Sends = 1000000;  // 13 MB, more than the buffers on both sides hold
  for (size_t i = 0; i < Sends; ++i) NetSendStatus();
  // Take everything in flight, then log out: the cut record's tail goes first, then the logout.
  TBytes stream;
  uint8_t buf[65536];
  for (;;) {
    pollfd p{login.Connection, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) break;
    const ssize_t n = recv(login.Connection, buf, sizeof buf, 0);
    if (n <= 0) break;
    stream.insert(stream.end(), buf, buf + n);
  }
  NetDisconnect();
  for (;;) {
    const ssize_t n = recv(login.Connection, buf, sizeof buf, 0);
    if (n <= 0) break;
    stream.insert(stream.end(), buf, buf + n);
  }
  const TBytes status{3, 12, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};
  ASSERT_GE(stream.size(), 3u);
  ASSERT_EQ((stream.size() - 3) % 13, 0u);
  const size_t statuses = (stream.size() - 3) / 13;
  EXPECT_GT(statuses, 0u);
  EXPECT_LT(statuses, Sends);
  for (size_t i = 0; i < statuses; ++i)
    ASSERT_EQ(TBytes(stream.begin() + static_cast<std::ptrdiff_t>(13 * i), stream.begin() + static_cast<std::ptrdiff_t>(13 * i + 13)), status) << i;
  EXPECT_EQ(TBytes(stream.end() - 3, stream.end()), (TBytes{2, 12, 0}));
}

// An update handed over as bytes: only the exact length for the login's count is taken; a login
// count above the route's own sets only the route's signals.
TEST_F(NetworkClient, UpdateBytesOfTheWrongLengthAreDropped) {
  Signalling.SignalCount = 2;
  const TBytes u = Update({3, 21, 4}, 70, 523, 12, 2.5f, 9);  // 3 + 16 bytes
  for (const TBytes& wrong : {TBytes(u.begin(), u.end() - 1), TBytes(u.begin(), u.begin() + 2), TBytes{}}) {
    ApplyNetUpdateBytes(wrong, 3);
    EXPECT_EQ(NetTrain.TrainNum, 0);
    EXPECT_EQ(Signalling.Signals[1].State, AspectRed);
  }
  TBytes longer = u;
  longer.push_back(0);
  ApplyNetUpdateBytes(longer, 3);
  ApplyNetUpdateBytes(u, -1);
  EXPECT_EQ(NetTrain.TrainNum, 0);
  ApplyNetUpdateBytes(u, 3);
  EXPECT_EQ(Signalling.Signals[1].State, 3);
  EXPECT_EQ(Signalling.Signals[2].State, AspectUpperFlashing);
  EXPECT_EQ(Signalling.Signals[3].State, AspectRed);  // beyond the route's two
  EXPECT_EQ(NetOtherTrainText(), "70 523 12 9 2.500");
}

TEST(NetworkRecords, LittleEndianWithZerosBetween) {
  TNetLogin login{0x1234, 2, 0x0203, 1462, 50};
  EXPECT_EQ(EncodeNetLogin(login), (TNetRecord{0x34, 0x12, 2, 0, 3, 2, 0, 0, 0xB6, 0x05, 50, 0}));
  TNetStatus status{7, 0xFFFF, 1, -2.0f};
  EXPECT_EQ(EncodeNetStatus(status), (TNetRecord{7, 0, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0xC0}));
}

}  // namespace
