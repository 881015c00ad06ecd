// The multiplayer link: a TCP client of the multiplayer server. It logs in with its train number,
// route, signal count, locomotive and number of cars; the server answers with a status code and
// the clock, then sends the states of all signals and the other player's train whenever it likes;
// the client sends its own position and speed about once a second and logs out at exit. Every
// step of the link is a line in the message log.
//
// Threads: the engine thread (init, the reconnect key, the process tick, the exit) never waits on
// the network. `NetConnect` only starts the link's own thread, `NetReceiveThread`, which connects,
// logs in, waits for the answer and the clock, and then collects updates, SignalCount + 16 bytes
// each. Everything it learns goes through a locked slot: the login's answer, the clock, whole
// updates and the lines for the message log; the process tick takes them with `ApplyNetUpdate`
// before the signal and traffic steps, and acts on the answer there (a refused login ends the
// network game; no answer closes the link). `NetClose` tells the thread to stop and leaves it: the
// thread ends the stream in order and the link's descriptors close with its last owner.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

inline constexpr uint16_t NetPort = 7691;

// The first byte of every client message.
enum TNetCommand : uint8_t { ncLogin = 1, ncLogout = 2, ncStatus = 3 };
// The one-byte answer to a login (0: nothing arrived).
enum TNetReply : uint8_t { nrNoAnswer = 0, nrWrongSignals = 2, nrWrongTrain = 3, nrConnected = 200 };

// The login record; 12 bytes on the wire.
struct TNetLogin {
  uint16_t TrainNum = 0;  // setting `TrainNum`
  uint8_t Route = 0;
  uint16_t SignalCount = 0;
  uint16_t LocomotiveType = 0;
  uint8_t WagonsAmount = 0;
};

// The status record; 12 bytes on the wire.
struct TNetStatus {
  uint16_t TrainNum = 0;
  uint16_t TrackPos = 0;      // low 16 bits
  uint16_t TailTrackPos = 0;  // low 16 bits
  float Velocity = 0.0f;      // m/s, negative when backing
};

using TNetRecord = std::array<uint8_t, 12>;
// Little-endian, zero-filled where the record has no field.
TNetRecord EncodeNetLogin(const TNetLogin& Login);
TNetRecord EncodeNetStatus(const TNetStatus& Status);

// Where and how long the client waits; tests use their own server and shorter time-outs.
struct TNetOptions {
  uint16_t Port = NetPort;
  int32_t ConnectTimeoutMs = 3000;  // then "WSA ERROR_CONNECT"
  int32_t ReplyTimeoutMs = 5000;    // then reply 0
};
extern TNetOptions NetOptions;

extern TNetLogin NetLogin;

// Starts connecting to the server of setting `IP` and logging in; a connection held before is
// closed first. Returns at once: the login's outcome arrives through `ApplyNetUpdate`.
void NetConnect();
// True from `NetConnect` until the login's answer (or its absence) has been applied.
bool NetConnecting();
// One status message; dropped when the link is closed or its send buffer is full.
void NetSendStatus();
// Logs out and closes.
void NetDisconnect();
// Stops the receive thread and closes the socket.
void NetClose();

// The link thread's body: connects and logs in, then collects updates until it is stopped, the
// server closes the link or a receive fails.
struct TNetLink;
void NetReceiveThread(std::shared_ptr<TNetLink> Link);

// Process tick, engine thread: the link thread's log lines, the login's answer and the server's
// clock, and the newest update into the signal states and `NetTrain` (a state outside 0-4 and
// 20-22 keeps the signal's old state).
void ApplyNetUpdate();
// One update as the receive thread hands it over, applied as ApplyNetUpdate does for a link that
// logged in with SignalCount signals (an update of any other length is dropped); tests and the fuzz
// target feed it bytes directly.
void ApplyNetUpdateBytes(std::span<const uint8_t> Update, int32_t SignalCount);

// The own train number and the other train's line of the network status.
int32_t NetOwnTrainNumber();
std::string NetOtherTrainText();

// No link, a zeroed login record (start of a run, tests).
void ResetNetwork();
