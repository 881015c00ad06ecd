// A pseudo-terminal pair standing in for a serial line: the port under test opens the slave side
// by its name (setting `COMn`), the test holds the master side and plays the device at the far end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/settings.h"
#include "wait_helpers.h"

namespace device_test {

struct TPtyPair {
  int Master = -1, Slave = -1;
  std::string Name;  // the slave side's device path
};

// Opens a pair; the master side does not block.
inline bool OpenPtyPair(TPtyPair& P) {
  char name[128] = {};
  if (openpty(&P.Master, &P.Slave, name, nullptr, nullptr) != 0) return false;
  fcntl(P.Master, F_SETFL, fcntl(P.Master, F_GETFL) | O_NONBLOCK);
  P.Name = name;
  return true;
}

inline void ClosePtyPair(TPtyPair& P) {
  if (P.Master >= 0) close(P.Master);
  if (P.Slave >= 0) close(P.Slave);
  P.Master = P.Slave = -1;
}

inline void SetSetting(const std::string& Name, const std::string& Value) {
  TSettingRec& rec = Settings.Append();
  rec.Name = Name;
  rec.Value = Value;
}

// The master side's bytes that have arrived so far.
inline std::vector<uint8_t> ReadAvailable(int Fd) {
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  for (;;) {
    pollfd p{Fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    const ssize_t n = read(Fd, buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

// Collects the master side's bytes until at least Count have come (or the wait gives up).
inline std::vector<uint8_t> ReadAtLeast(int Fd, size_t Count) {
  std::vector<uint8_t> got;
  WaitUntil([&] {
    const std::vector<uint8_t> more = ReadAvailable(Fd);
    got.insert(got.end(), more.begin(), more.end());
    return got.size() >= Count;
  });
  return got;
}

// Writes Bytes from the far end; false when the line did not take them all.
inline bool SendFromFarEnd(int Fd, const std::vector<uint8_t>& Bytes) {
  return write(Fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
}

}  // namespace device_test
