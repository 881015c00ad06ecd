// A fake multiplayer server for the client's tests: a listening socket on 127.0.0.1 with an
// ephemeral port (loopback only), and plain blocking reads and sends on what it accepts. Every
// wait gives up after five seconds so that a broken client fails a test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace device_test {

using TBytes = std::vector<uint8_t>;

// A listening socket on 127.0.0.1; every read on an accepted connection gives up after 5 s.
class TFakeServer {
 public:
  TFakeServer() {
    Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(Listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(Listener, 4);
    socklen_t size = sizeof a;
    getsockname(Listener, reinterpret_cast<sockaddr*>(&a), &size);
    Port = ntohs(a.sin_port);
  }
  ~TFakeServer() {
    for (int c : Connections) close(c);
    close(Listener);
  }
  int Accept() {
    pollfd p{Listener, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return -1;
    const int c = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    timeval limit{5, 0};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    Connections.push_back(c);
    return c;
  }
  // Exactly N bytes, or fewer when the client closed or went quiet.
  static TBytes Read(int C, size_t N) {
    TBytes out(N);
    size_t have = 0;
    while (have < N) {
      const ssize_t n = recv(C, out.data() + have, N - have, 0);
      if (n <= 0) break;
      have += static_cast<size_t>(n);
    }
    out.resize(have);
    return out;
  }
  // True when the client has closed its side (after any bytes it still sent).
  static bool ClosedByClient(int C) {
    uint8_t b;
    return recv(C, &b, 1, 0) == 0;
  }
  static void Send(int C, const TBytes& Bytes) {
    ASSERT_EQ(send(C, Bytes.data(), Bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(Bytes.size()));
  }

  uint16_t Port = 0;
  int Listener = -1;
  std::vector<int> Connections;
};

// A server update: one state byte per signal, then the other train's 16-byte record.
inline TBytes Update(const TBytes& States, uint16_t TrainNum, uint16_t Type, uint16_t Segment, float Speed,
                     uint8_t Wagons) {
  TBytes u = States;
  uint8_t t[16] = {};
  t[0] = TrainNum & 0xFF, t[1] = TrainNum >> 8;
  t[2] = Type & 0xFF, t[3] = Type >> 8;
  t[4] = Segment & 0xFF, t[5] = Segment >> 8;
  uint32_t bits;
  std::memcpy(&bits, &Speed, 4);
  for (int i = 0; i < 4; ++i) t[8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  t[12] = Wagons;
  u.insert(u.end(), t, t + 16);
  return u;
}

// A port on 127.0.0.1 that nobody listens on.
inline uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace device_test
