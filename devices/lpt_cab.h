// The cab panel on the parallel port: 40 switch inputs read as eight rows of five, and two lamps.
// Everything here runs on the engine thread (F6/F7 in the input step, the scan in the process
// tick, the M62 lamp outputs, the release at exit) except the reads of `LptInputs`, which model
// steps on the simulation thread make too.
//
// Two layers. `TLptPortConnection` gives byte access to the registers of a parallel port, as
// batches of (port code, value) pairs; the real one is Linux ppdev on the device of setting `LPT2`
// (default /dev/parport0), claimed for the run and used as an ordinary user (group `lp`); nothing
// else is opened or probed. Tests put their own connection in its place. The panel above it starts
// the connection, scans the inputs and drives the lamps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/shared_value.h"

inline constexpr int LptInputCount = 40;

// A port code names one register of one port: bits 4-7 the port (1 LPT1, 2 LPT2, any other value
// LPT3), bits 0-2 the register.
inline constexpr uint8_t LptPort1 = 0x10, LptPort2 = 0x20, LptPort3 = 0x30;
inline constexpr uint8_t LptDataRegister = 0, LptStatusRegister = 1, LptControlRegister = 2;

struct TLptPair {
  uint8_t Code = 0;   // port code
  uint8_t Value = 0;  // read into, or written from
};

class TLptPortConnection {
 public:
  virtual ~TLptPortConnection() = default;
  // False when the port could not be opened.
  virtual bool IsReady() const = 0;
  // The batch exchange: a read fills every pair's value from its register, a write writes every
  // pair's value to its register, in array order. False when it did not happen (not ready, or a
  // register this connection does not reach).
  virtual bool ReadPorts(TLptPair* Pairs, int32_t N) = 0;
  virtual bool WritePorts(TLptPair* Pairs, int32_t N) = 0;

  // One register: the value read, 0 when the read did not happen.
  uint8_t ReadPort(uint8_t Port, uint8_t Register);
  bool WritePort(uint8_t Port, uint8_t Register, uint8_t Value);
  // Whether a port answers: its data register reads back 0, 0x55 and 0xAA (the old value is
  // written back), or else its control or its status register reads neither 0 nor 0xFF.
  bool DetectPort(uint8_t Port);

  std::array<uint8_t, 4> Present{};  // LPT1..LPT3 (0 unused)
};

// The real connection: ppdev on the device of setting `LPT2`, probed for LPT2 only. When it cannot
// be opened or claimed it is not ready and one line on standard error names the device and why.
std::unique_ptr<TLptPortConnection> OpenLptConnection();
// The device path of the panel's port: setting `LPT2`, else /dev/parport0.
std::string LptDevicePath();
// Whether Path, its links followed, is a character device under /dev/ (the only kind of file the
// panel opens).
bool IsDevCharacterDevice(const std::string& Path);
// Tests put their own connection here; empty: `OpenLptConnection`.
extern std::function<std::unique_ptr<TLptPortConnection>()> LptConnectionFactory;

struct TLptCabState {
  std::unique_ptr<TLptPortConnection> LptConnection;  // none while no panel is started
  uint8_t LptLatch = 0;    // last value written to the data register: row in bits 0-2, lamps 3 and 4
  uint8_t LptControl = 0;  // written to the control register at start
  uint8_t LptFailed = 0;   // 1 after a start whose connection was not ready
  std::string LptReadyError;  // "Error! LPT port isn't ready!" after a failed start
  std::array<int32_t, 6> LptLineState{};  // In1..In5 of the last valid status byte (0 unused)
  // Input k (1..5) of row (j + 1) mod 8 is LptInputs[8 (k - 1) + j]; 0 or 1.
  std::array<TShared<uint8_t>, LptInputCount> LptInputs{};
  std::array<uint8_t, 11> LptOutputState{};  // 4, 5: lamp lines; 9, 10: ChS4 lamps 3781, 3782
  int32_t LptReadFailures = 0;  // scans whose reads failed after a good start
  uint8_t LptPathRefused = 0;   // 1 once setting `LPT2` was refused (said once, as a load error)
};

extern TLptCabState LptCab;

// Starts the panel, or reuses the connection held since an earlier start. `LptCabActive` is 0
// afterwards; the caller sets it to 1 when this returns true. A failed start sets `LptReadyError`
// and `LptFailed` and keeps no connection. A setting `LPT2` that is no character device under
// /dev/ is one load error, and no connection is made. Returns whether the panel is ready.
bool InitLptCab();
// Every fourth process tick while the panel is active: the 40 inputs into `LptInputs`, and for the
// ChS4 and ChS4KVR the two lamps from their circuit elements. Nothing without a connection. A scan
// whose reads fail is counted in `LptReadFailures`; it clears every input (nothing stays held, the
// vigilance input least of all) and switches the panel off, so the keys drive again. The first
// such failure is one line in the message log.
void ScanLptCab();
// The inputs of one status byte into `LptLineState`; a byte whose bits 0-2 are not all 1 changes
// nothing.
void DecodeLptStatus(uint8_t Value);
// Lamp output line 4 (lamp A) or 5 (lamp B) on or off. Nothing without a connection.
void SetLptOutput(int32_t Line, int32_t State);
// At exit: the connection is released.
void FreeLptCab();
// Start-of-run state: no connection, all inputs 0.
void ResetLptCab();
