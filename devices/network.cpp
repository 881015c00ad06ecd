#include "devices/network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "devices/message_log.h"
#include "world/signals.h"
#include "world/traffic.h"

TNetOptions NetOptions;
TNetLogin NetLogin;

// One connection: its socket, the link thread's wake signal and the slot through which the thread
// hands over the login's answer, the clock, whole updates and its log lines. Shared by the client
// and its thread, so a thread that is stopped and left still reads valid descriptors; they close
// with the last owner.
struct TNetLink {
  int Socket = -1;
  int Wake = -1;
  int32_t SignalCount = 0;  // the update is SignalCount + 16 bytes
  // Fixed before the thread starts.
  sockaddr_in Address{};
  bool AddressValid = false;
  TNetRecord Login{};
  TNetOptions Options;
  std::atomic<bool> Stop{false};
  // Set by the thread once the login is through (answer and clock): from then on the engine
  // thread sends on the socket.
  std::atomic<bool> LoggedIn{false};

  std::mutex SlotLock;
  std::vector<uint8_t> Update;  // the newest complete update
  bool Fresh = false;           // not applied yet
  std::vector<std::string> Lines;
  bool ReplyFresh = false;  // the login's answer, not applied yet
  uint8_t Reply = nrNoAnswer;
  bool ClockFresh = false;  // the server's clock, not applied yet
  uint8_t Hour = 0, Minute = 0;

  ~TNetLink() {
    if (Socket >= 0) close(Socket);
    if (Wake >= 0) close(Wake);
  }
};

namespace {

constexpr int32_t NetTrainSize = 16;
constexpr int32_t ReceiveRoundMs = 500;
constexpr size_t ReceiveBurstLimit = 65536;  // bytes taken per round before the stop is looked at
constexpr size_t DrainLimit = 1 << 20;       // unread bytes taken before a close, at most

// The engine thread's side of the link. The link's thread owns a share of the link and is never
// waited for: a stopped thread ends on its own.
struct TNetClient {
  std::shared_ptr<TNetLink> Link;
  bool Connecting = false;          // the login's answer is still to be applied
  std::vector<uint8_t> PendingOut;  // the unsent tail of a message the send buffer cut
};
TNetClient Client;

void Put16(uint8_t* P, uint16_t V) {
  P[0] = static_cast<uint8_t>(V);
  P[1] = static_cast<uint8_t>(V >> 8);
}

void Put32(uint8_t* P, uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(V >> (8 * i));
}

uint16_t Get16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }

uint32_t Get32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) | (static_cast<uint32_t>(P[2]) << 16) |
         (static_cast<uint32_t>(P[3]) << 24);
}

void PostLine(TNetLink& Link, const char* Text) {
  std::lock_guard<std::mutex> guard(Link.SlotLock);
  Link.Lines.emplace_back(Text);
}

// Waits up to TimeoutMs for Events on the link's socket; false when the time ran out or the link
// was told to stop.
bool WaitSocket(const TNetLink& Link, short Events, std::chrono::steady_clock::time_point Deadline) {
  for (;;) {
    if (Link.Stop.load()) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p[2] = {{Link.Socket, Events, 0}, {Link.Wake, POLLIN, 0}};
    const int r = poll(p, Link.Wake >= 0 ? 2 : 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || Link.Stop.load()) return false;
    if (p[0].revents != 0) return true;
  }
}

std::chrono::steady_clock::time_point After(int32_t Ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
}

// Connects within the time-out; the socket is non-blocking.
bool ConnectWithin(const TNetLink& Link) {
  const int socket = Link.Socket;
  if (socket < 0 || !Link.AddressValid) return false;
  if (connect(socket, reinterpret_cast<const sockaddr*>(&Link.Address), sizeof Link.Address) == 0) return true;
  if (errno != EINPROGRESS) return false;
  if (!WaitSocket(Link, POLLOUT, After(Link.Options.ConnectTimeoutMs))) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// One byte within the time-out; false when none came, the server closed, the receive failed or the
// link was told to stop.
bool ReceiveByte(const TNetLink& Link, uint8_t& Byte) {
  const auto deadline = After(Link.Options.ReplyTimeoutMs);
  for (;;) {
    const ssize_t n = recv(Link.Socket, &Byte, 1, MSG_DONTWAIT);
    if (n == 1) return true;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    if (!WaitSocket(Link, POLLIN, deadline)) return false;
  }
}

// Sends what it can without waiting; false when nothing of it went.
size_t SendSome(int Socket, const uint8_t* Data, size_t Count) {
  size_t done = 0;
  while (done < Count) {
    const ssize_t n = send(Socket, Data + done, Count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return done;
}

// A client message: the command byte by itself, then its record as a second piece. Nothing waits
// for the network: a message the send buffer has no room to start is dropped, and a record cut
// short is finished before the next message, so the stream never loses its framing. Nothing is
// sent before the link's thread has logged in.
void SendMessage(uint8_t Command, const uint8_t* Record, size_t Count) {
  if (!Client.Link || !Client.Link->LoggedIn.load(std::memory_order_acquire)) return;
  const int socket = Client.Link->Socket;
  std::vector<uint8_t>& pending = Client.PendingOut;
  if (!pending.empty()) {
    const size_t n = SendSome(socket, pending.data(), pending.size());
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
    if (!pending.empty()) return;
  }
  if (SendSome(socket, &Command, 1) != 1) return;
  const size_t n = SendSome(socket, Record, Count);
  pending.assign(Record + n, Record + Count);
}

bool IsNetSignalState(uint8_t State) { return State <= 4 || (State >= 20 && State <= 22); }

}  // namespace

TNetRecord EncodeNetLogin(const TNetLogin& Login) {
  TNetRecord r{};
  Put16(&r[0], Login.TrainNum);
  r[2] = Login.Route;
  Put16(&r[4], Login.SignalCount);
  Put16(&r[8], Login.LocomotiveType);
  r[10] = Login.WagonsAmount;
  return r;
}

TNetRecord EncodeNetStatus(const TNetStatus& Status) {
  TNetRecord r{};
  Put16(&r[0], Status.TrainNum);
  Put16(&r[2], Status.TrackPos);
  Put16(&r[4], Status.TailTrackPos);
  Put32(&r[8], std::bit_cast<uint32_t>(Status.Velocity));
  return r;
}

namespace {

// The login on the link's thread: connect, the login record, the answer and, after 200, the clock.
// Returns whether the link goes on to take updates.
bool LogIn(TNetLink& Link) {
  const bool connected = ConnectWithin(Link);
  if (!connected && !Link.Stop.load()) PostLine(Link, "WSA ERROR_CONNECT");
  uint8_t reply = nrNoAnswer;
  if (connected) {
    // The whole record goes at once into an empty send buffer.
    const uint8_t command = ncLogin;
    if (SendSome(Link.Socket, &command, 1) != 1 || SendSome(Link.Socket, Link.Login.data(), Link.Login.size()) !=
                                                        Link.Login.size())
      reply = nrNoAnswer;
    else if (!ReceiveByte(Link, reply))
      reply = nrNoAnswer;
  }
  uint8_t hour = 0, minute = 0;
  // A clock the server cannot have meant is left alone.
  const bool clock = reply == nrConnected && ReceiveByte(Link, hour) && ReceiveByte(Link, minute) && hour <= 23 &&
                     minute <= 59;
  if (Link.Stop.load()) return false;
  const bool goesOn = reply != nrNoAnswer && reply != nrWrongSignals && reply != nrWrongTrain;
  // Logged in before the answer is handed over: once the engine thread has the answer it may send.
  if (goesOn) Link.LoggedIn.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> guard(Link.SlotLock);
    Link.Reply = reply;
    Link.ReplyFresh = true;
    Link.Hour = hour;
    Link.Minute = minute;
    Link.ClockFresh = clock;
  }
  if (goesOn && Link.Wake < 0) PostLine(Link, "ERROR_EVENT_SELECT");
  return goesOn;
}

// Collects updates until stopped, closed by the server, or a receive fails.
void ReceiveUpdates(TNetLink& Link) {
  std::vector<uint8_t> update(static_cast<size_t>(Link.SignalCount + NetTrainSize));
  size_t have = 0;
  bool ended = false;
  while (!ended && !Link.Stop.load()) {
    pollfd p[2] = {{Link.Socket, POLLIN, 0}, {Link.Wake, POLLIN, 0}};
    const int r = poll(p, Link.Wake >= 0 ? 2 : 1, ReceiveRoundMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      PostLine(Link, "Error enum events");
      break;
    }
    if (r == 0 || Link.Stop.load() || (p[1].revents & POLLIN)) continue;
    if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    // Take what has arrived; an update may come in any number of pieces, several in one.
    for (size_t taken = 0; taken < ReceiveBurstLimit;) {
      const ssize_t n = recv(Link.Socket, update.data() + have, update.size() - have, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {
        // Closed by the server or failed: said once, and the last states stay.
        PostLine(Link, "Error recv signals");
        ended = true;
        break;
      }
      have += static_cast<size_t>(n);
      taken += static_cast<size_t>(n);
      if (have < update.size()) continue;
      {
        std::lock_guard<std::mutex> guard(Link.SlotLock);
        Link.Update = update;
        Link.Fresh = true;
      }
      have = 0;
    }
  }
}

// The end of the stream, in order: what is sent goes out before the end, and what the server sent
// and nobody read is taken first, so the close does not reset the connection.
void EndStream(TNetLink& Link) {
  if (Link.Socket < 0) return;
  shutdown(Link.Socket, SHUT_WR);
  uint8_t sink[4096];
  for (size_t drained = 0; drained < DrainLimit;) {
    const ssize_t n = recv(Link.Socket, sink, sizeof sink, MSG_DONTWAIT);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
}

}  // namespace

void NetReceiveThread(std::shared_ptr<TNetLink> Link) {
  pthread_setname_np(pthread_self(), "net receive");
  if (LogIn(*Link)) ReceiveUpdates(*Link);
  // A link that logs out is ended by its stop; one that was refused or ended by the server too.
  while (!Link->Stop.load()) {
    pollfd p{Link->Wake, POLLIN, 0};
    if (Link->Wake < 0) break;
    poll(&p, 1, ReceiveRoundMs);
  }
  EndStream(*Link);
}

void NetClose() {
  std::shared_ptr<TNetLink> link = std::move(Client.Link);
  Client.PendingOut.clear();
  Client.Connecting = false;
  if (!link) return;
  link->Stop = true;
  if (link->Wake >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(link->Wake, &one, sizeof one);
  }
}

void NetConnect() {
  // One link at a time: the old one is told to stop and left to end.
  NetClose();
  auto link = std::make_shared<TNetLink>();
  link->SignalCount = std::clamp<int32_t>(Signalling.SignalCount, 0, MaxSignals);
  link->Socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  link->Wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (link->Wake < 0) AddMessage("ERROR_EVENT_CREATE");
  link->Options = NetOptions;
  link->Address.sin_family = AF_INET;
  link->Address.sin_port = htons(NetOptions.Port);
  const std::string ip = GetSetting("IP").Value;
  link->AddressValid = inet_pton(AF_INET, ip.c_str(), &link->Address.sin_addr) == 1;

  NetLogin.TrainNum = static_cast<uint16_t>(GetSetting("TrainNum").IntValue);
  NetLogin.Route = static_cast<uint8_t>(Cfg.Route);
  NetLogin.SignalCount = static_cast<uint16_t>(link->SignalCount);
  NetLogin.LocomotiveType = static_cast<uint16_t>(Cfg.LocomotiveType);
  NetLogin.WagonsAmount = static_cast<uint8_t>(RunValues.WagonsAmount);
  link->Login = EncodeNetLogin(NetLogin);

  Client.Link = link;
  Client.Connecting = true;
  std::thread(NetReceiveThread, link).detach();
}

bool NetConnecting() { return Client.Connecting; }

void NetSendStatus() {
  TNetStatus status;
  status.TrainNum = NetLogin.TrainNum;
  status.TrackPos = static_cast<uint16_t>(Train.TrackPos);
  status.TailTrackPos = static_cast<uint16_t>(Train.TailTrackPos);
  status.Velocity = static_cast<float>(Train.Velocity);
  const TNetRecord record = EncodeNetStatus(status);
  SendMessage(ncStatus, record.data(), record.size());
}

void NetDisconnect() {
  uint8_t number[2];
  Put16(number, NetLogin.TrainNum);
  SendMessage(ncLogout, number, sizeof number);
  NetClose();
}

namespace {

// The login's answer, as the link's thread received it (engine thread). False when the link is
// closed by it.
bool ApplyReply(uint8_t Reply) {
  Client.Connecting = false;
  switch (Reply) {
    case nrWrongSignals:
      AddMessage("2 WRONG_SVETOFOR_NUMBERS");
      RunValues.MultiPlayer = 0;
      NetClose();
      return false;
    case nrWrongTrain:
      AddMessage("3 WRONG_TRAIN_NUMBER");
      RunValues.MultiPlayer = 0;
      NetClose();
      return false;
    case nrConnected:
      AddMessage("200 Подключение успешно");
      return true;
    case nrNoAnswer:
      AddMessage("0 Сервер не отвечает");
      NetClose();  // the link stays a network game: the reconnect key may try again
      return false;
    default:
      return true;
  }
}

}  // namespace

void ApplyNetUpdate() {
  const std::shared_ptr<TNetLink> link = Client.Link;
  if (!link) return;
  std::vector<uint8_t> update;
  std::vector<std::string> lines;
  bool replyFresh = false, clockFresh = false;
  uint8_t reply = nrNoAnswer, hour = 0, minute = 0;
  {
    std::lock_guard<std::mutex> guard(link->SlotLock);
    if (link->Fresh) update = link->Update;
    link->Fresh = false;
    lines.swap(link->Lines);
    replyFresh = link->ReplyFresh;
    reply = link->Reply;
    link->ReplyFresh = false;
    clockFresh = link->ClockFresh;
    hour = link->Hour;
    minute = link->Minute;
    link->ClockFresh = false;
  }
  for (const std::string& line : lines) AddMessage(line);
  if (replyFresh && !ApplyReply(reply)) return;
  if (clockFresh) {
    RunValues.ClockHour = hour;
    RunValues.ClockMinute = minute;
    Run.TimeOfDay = hour * 3600.0 + minute * 60.0;
  }
  if (!update.empty()) ApplyNetUpdateBytes(update, link->SignalCount);
}

void ApplyNetUpdateBytes(std::span<const uint8_t> Update, int32_t SignalCount) {
  if (SignalCount < 0 || Update.size() != static_cast<size_t>(SignalCount + NetTrainSize)) return;

  const int32_t count = std::min<int32_t>(SignalCount, Signalling.SignalCount);
  for (int32_t k = 1; k <= count; ++k) {
    const uint8_t state = Update[static_cast<size_t>(k - 1)];
    if (IsNetSignalState(state)) Signalling.Signals[static_cast<size_t>(k)].State = state;
  }
  const uint8_t* t = Update.data() + SignalCount;
  NetTrain.TrainNum = Get16(t);
  NetTrain.LocomotiveType = static_cast<int16_t>(Get16(t + 2));
  NetTrain.Segment = Get16(t + 4);
  NetTrain.Speed = std::bit_cast<float>(Get32(t + 8));
  NetTrain.WagonsAmount = t[12];
}

int32_t NetOwnTrainNumber() { return NetLogin.TrainNum; }

std::string NetOtherTrainText() {
  char speed[64];
  const auto result = std::to_chars(speed, speed + sizeof speed, NetTrain.Speed, std::chars_format::fixed, 3);
  return std::to_string(NetTrain.TrainNum) + " " + std::to_string(NetTrain.LocomotiveType) + " " +
         std::to_string(NetTrain.Segment) + " " + std::to_string(NetTrain.WagonsAmount) + " " +
         std::string(speed, result.ptr);
}

void ResetNetwork() {
  NetClose();
  NetLogin = TNetLogin{};
}
