/*
 * Reads a switch panel as a matrix through a parallel port and drives two lamps from the same data
 * register. InitLptCab must have obtained a ready connection before a scan or a lamp call does
 * anything. Each scan steps the row select, reads the status register, decodes it into line states
 * and stores them by row. Row select and lamps share one latch byte, so each side changes its own
 * bits and writes the whole byte.
 */
#include "devices/lpt_cab.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/circuit_tables.h"
#include "core/loco_hooks.h"
#include "base/settings.h"
#include "base/load_errors.h"
#include "core/cab_controls.h"
#include "devices/message_log.h"

TLptCabState LptCab;
std::function<std::unique_ptr<TLptPortConnection>()> LptConnectionFactory;

namespace {

constexpr char NotReadyText[] = "Error! LPT port isn't ready!";
constexpr char ReadFailedText[] = "Error! LPT port read failed!";

// The ChS4 lamps follow these circuit elements.
constexpr int32_t LampAElement = 3781, LampBElement = 3782;

// The row select moves through rows 1..7, 0, setting and clearing one bit per write; the values
// written to bits 0-2 before each row's read.
struct TScanRow {
  uint8_t Row;
  uint8_t Count;
  std::array<uint8_t, 5> Writes;
};
// Each list starts from the previous row's last value, so the rows can't be reordered. For row 6
// the select goes from 5 through 1, 0 and 4 to 6; the wrap from row 0 to row 1 is one bit too.
constexpr TScanRow ScanRows[] = {
    {1, 1, {1}},          {2, 2, {0, 2}},       {3, 3, {0, 2, 3}},       {4, 3, {2, 0, 4}},
    {5, 3, {0, 4, 5}},    {6, 4, {1, 0, 4, 6}}, {7, 5, {2, 0, 4, 6, 7}}, {0, 3, {3, 1, 0}},
};

uint8_t WithBit(uint8_t Value, int Bit, bool On) {
  return static_cast<uint8_t>(On ? Value | (1u << Bit) : Value & ~(1u << Bit));
}

// The caller must have checked that a connection exists. The write's result is dropped; the scan
// notices a lost panel by its status reads.
void WriteLatch() { LptCab.LptConnection->WritePort(LptPort2, LptDataRegister, LptCab.LptLatch); }

// Lamp bit Bit follows the return state of Element (1: lit); Slot remembers the last state seen.
void FollowLampElement(int32_t Element, size_t Slot, int Bit) {
  const uint8_t state = ElementById(Element).ReturnState;
  if (state == LptCab.LptOutputState[Slot]) return;
  LptCab.LptOutputState[Slot] = state;
  LptCab.LptLatch = WithBit(LptCab.LptLatch, Bit, state == 1);
  WriteLatch();
}

// ppdev: one claimed port, the panel's LPT2. Only its data, status and control registers are
// reached; other ports and registers are refused.
class TPpdevConnection final : public TLptPortConnection {
 public:
  explicit TPpdevConnection(const std::string& Path) {
    Fd = open(Path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
      Report(Path, errno);
      return;
    }
    if (ioctl(Fd, PPCLAIM) != 0) {
      Report(Path, errno);
      // Closed after the report, since close may change errno. Fd then goes back to -1, so the
      // destructor doesn't release a port that was never claimed.
      close(Fd);
      Fd = -1;
      return;
    }
    // Comes last because detection goes through ReadPorts and WritePorts, which refuse until Fd is
    // set. The result is only recorded: IsReady depends on Fd alone.
    Present[2] = DetectPort(LptPort2) ? 1 : 0;
  }
  ~TPpdevConnection() override {
    if (Fd < 0) return;
    ioctl(Fd, PPRELEASE);
    close(Fd);
  }

  bool IsReady() const override { return Fd >= 0; }

  bool ReadPorts(TLptPair* Pairs, int32_t N) override {
    if (!IsReady()) return false;
    for (int32_t i = 0; i < N; ++i) {
      unsigned long request = 0;
      if (!Request(Pairs[i].Code, PPRDATA, PPRSTATUS, PPRCONTROL, request)) return false;
      unsigned char value = 0;
      if (ioctl(Fd, request, &value) != 0) return false;
      Pairs[i].Value = value;
    }
    return true;
  }

  // Pairs go out one by one, so those before a failing pair are already written when this returns
  // false.
  bool WritePorts(TLptPair* Pairs, int32_t N) override {
    if (!IsReady()) return false;
    for (int32_t i = 0; i < N; ++i) {
      unsigned long request = 0;
      if (!Request(Pairs[i].Code, PPWDATA, 0, PPWCONTROL, request)) return false;
      unsigned char value = Pairs[i].Value;
      if (ioctl(Fd, request, &value) != 0) return false;
    }
    return true;
  }

 private:
  static bool Request(uint8_t Code, unsigned long Data, unsigned long Status, unsigned long Control,
                      unsigned long& Out) {
    // Code 0x21 splits into port 2 and register 1: a read gets PPRSTATUS, while a write is refused
    // because its status request is 0.
    if ((Code >> 4) != (LptPort2 >> 4)) return false;
    const unsigned long byRegister[] = {Data, Status, Control};
    const uint8_t reg = Code & 7;
    if (reg > LptControlRegister || byRegister[reg] == 0) return false;
    Out = byRegister[reg];
    return true;
  }

  static void Report(const std::string& Path, int Error) {
    const bool denied = Error == EACCES || Error == EPERM;
    std::fprintf(stderr, "cabsim: parallel-port panel (LPT2) %s: %s%s\n", Path.c_str(), std::strerror(Error),
                 denied ? " (the user needs to be in group lp)" : "");
  }

  int Fd = -1;
};

}  // namespace

uint8_t TLptPortConnection::ReadPort(uint8_t Port, uint8_t Register) {
  TLptPair pair{static_cast<uint8_t>(Port | Register), 0};
  return ReadPorts(&pair, 1) ? pair.Value : 0;
}

bool TLptPortConnection::WritePort(uint8_t Port, uint8_t Register, uint8_t Value) {
  TLptPair pair{static_cast<uint8_t>(Port | Register), Value};
  return WritePorts(&pair, 1);
}

bool TLptPortConnection::DetectPort(uint8_t Port) {
  const uint8_t old = ReadPort(Port, LptDataRegister);
  bool ok = true;
  for (const uint8_t pattern : {0x00, 0x55, 0xAA}) {
    WritePort(Port, LptDataRegister, pattern);
    ok = ReadPort(Port, LptDataRegister) == pattern && ok;
  }
  WritePort(Port, LptDataRegister, old);
  if (ok) return true;
  // A failed read returns 0 and so counts as no answer in these fallback tests.
  const uint8_t control = ReadPort(Port, LptControlRegister);
  if (control != 0 && control != 0xFF) return true;
  const uint8_t status = ReadPort(Port, LptStatusRegister);
  return status != 0 && status != 0xFF;
}

std::string LptDevicePath() {
  const TSettingRec rec = GetSetting("LPT2");
  return rec.Value.empty() ? "/dev/parport0" : rec.Value;
}

bool IsDevCharacterDevice(const std::string& Path) {
  // Resolving first makes the prefix test apply to the real target: /dev/../tmp/x becomes /tmp/x
  // and is refused. A path that does not exist gives null, hence false.
  char* real = realpath(Path.c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string resolved = real;
  std::free(real);
  struct stat info {};
  return resolved.rfind("/dev/", 0) == 0 && stat(resolved.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::unique_ptr<TLptPortConnection> OpenLptConnection() {
  return std::make_unique<TPpdevConnection>(LptDevicePath());
}

bool InitLptCab() {
  LptCab.LptReadyError.clear();
  CabControls.LptCabActive = 0;
  // A panel started before (and switched off since) keeps its connection and its lamps.
  if (LptCab.LptConnection) return true;
  const std::string path = GetSetting("LPT2").Value;
  if (!path.empty() && !IsDevCharacterDevice(path)) {
    if (LptCab.LptPathRefused == 0)
      AddLoadError("LPT2: " + path + " не символьное устройство в /dev/, пульт не подключён");
    LptCab.LptPathRefused = 1;
    LptCab.LptReadyError = NotReadyText;
    LptCab.LptFailed = 1;
    return false;
  }
  LptCab.LptConnection = LptConnectionFactory ? LptConnectionFactory() : OpenLptConnection();
  if (LptCab.LptConnection && LptCab.LptConnection->IsReady()) {
    // The latch must match the port from the start: the first step of ScanRows builds on row bits
    // 0, and lamp bits 0 turn both lamps off.
    LptCab.LptLatch = 0;
    LptCab.LptControl = 0;
    WriteLatch();
    LptCab.LptConnection->WritePort(LptPort2, LptControlRegister, LptCab.LptControl);
    return true;
  }
  LptCab.LptReadyError = NotReadyText;
  LptCab.LptFailed = 1;
  // Dropping the unready connection makes the next InitLptCab try again instead of returning early
  // with it.
  LptCab.LptConnection.reset();
  return false;
}

void DecodeLptStatus(uint8_t Value) {
  // With 0x87, bits 0-2 pass, bit 7 is set and bits 3-6 are clear, so all five inputs become 1;
  // 0x7F makes all five 0.
  if ((Value & 7) != 7) return;
  auto& in = LptCab.LptLineState;
  in[1] = (Value & 0x40) == 0 ? 1 : 0;  // acknowledge low
  in[2] = (Value & 0x80) != 0 ? 1 : 0;  // busy, inverted by the port
  in[3] = (Value & 0x20) == 0 ? 1 : 0;  // paper out low
  in[4] = (Value & 0x10) == 0 ? 1 : 0;  // select low
  in[5] = (Value & 0x08) == 0 ? 1 : 0;  // error low
}

namespace {

// One status read; false when it did not happen.
bool ReadStatus(TLptPortConnection& Port) {
  TLptPair pair{static_cast<uint8_t>(LptPort2 | LptStatusRegister), 0};
  if (!Port.ReadPorts(&pair, 1)) return false;
  DecodeLptStatus(pair.Value);
  return true;
}

// A panel that stopped answering: no input stays as it was last read, and the keys take over.
void LoseLptPanel() {
  ++LptCab.LptReadFailures;
  // Rows already stored by the failing scan are cleared too. The connection stays, so a later
  // InitLptCab reuses it.
  for (TShared<uint8_t>& in : LptCab.LptInputs) in = 0;
  LptCab.LptLineState = {};
  CabControls.LptCabActive = 0;
  if (LptCab.LptReadFailures == 1) AddMessage(ReadFailedText);
}

}  // namespace

void ScanLptCab() {
  TLptPortConnection* port = LptCab.LptConnection.get();
  if (port == nullptr) return;
  if (!ReadStatus(*port)) {
    LoseLptPanel();
    return;
  }
  for (const TScanRow& row : ScanRows) {
    for (uint8_t i = 0; i < row.Count; ++i) {
      // The mask carries the lamp bits along: latch 0x0B with row value 2 becomes 0x0A.
      LptCab.LptLatch = static_cast<uint8_t>((LptCab.LptLatch & ~7u) | row.Writes[i]);
      WriteLatch();
    }
    if (!ReadStatus(*port)) {
      LoseLptPanel();
      return;
    }
    // Rows 1..7 give j 0..6 and row 0 gives 7. Input 2 of row 3 lands at 2 + 8 = 10, and input 5
    // of row 0 at 7 + 32 = 39, the last index.
    const int j = (row.Row + 7) % 8;
    for (int k = 1; k <= 5; ++k)
      LptCab.LptInputs[static_cast<size_t>(j + 8 * (k - 1))] = static_cast<uint8_t>(LptCab.LptLineState[k]);
  }
  if (Cfg.LocomotiveType == LocoChs4 || Cfg.LocomotiveType == LocoChs4kvr) {
    FollowLampElement(LampAElement, 9, 3);
    FollowLampElement(LampBElement, 10, 4);
  }
}

void SetLptOutput(int32_t Line, int32_t State) {
  if (!LptCab.LptConnection) return;
  if (Line < 1 || Line >= static_cast<int32_t>(LptCab.LptOutputState.size())) return;
  uint8_t& last = LptCab.LptOutputState[static_cast<size_t>(Line)];
  if (State == last) return;
  last = static_cast<uint8_t>(State);
  if (Line == 4) LptCab.LptLatch = WithBit(LptCab.LptLatch, 3, State == 1);
  if (Line == 5) LptCab.LptLatch = WithBit(LptCab.LptLatch, 4, State == 1);
  WriteLatch();
}

void FreeLptCab() { LptCab.LptConnection.reset(); }

// Assigning a fresh state also destroys a held connection and lets a refused path be reported
// again. LptConnectionFactory lies outside the state and is kept.
void ResetLptCab() { LptCab = TLptCabState{}; }
