// The serial-port component: one serial device opened as a raw line, a byte queue in each
// direction and three worker threads of its own. The status thread watches the modem lines and the
// driver's error counters, the read thread moves received bytes into the input queue, the write
// thread drains the output queue to the device while CTS is on. Callers only queue bytes and take
// what has arrived; they never wait for the device.
//
// The VL82 cab console uses one `TCommPort`: the input step creates and opens it on F6 (engine
// thread), stage B exchanges its frames and reopens it when it finds it closed (simulation thread),
// F7 and the exit close it (engine thread). Every operation may be called from any thread: open and
// close share a lifecycle lock, each queue has its own lock, and an operation checks the open
// state inside its lock, so a close on one thread never pulls a queue from under another.
//
// Handlers never run on a worker thread. Workers queue the calls and never wait for them; the
// owner runs them in order on its own thread with `DispatchCommEvents`. A close drops the calls
// still queued. A handler is raised when it was set at the last open.
//
// Port n is the device of setting `COMn` (`COM3=/dev/ttyUSB0`), by default /dev/ttyS<n-1>. A path
// outside /dev/, a file that is not a terminal, or the program's own controlling terminal stays
// closed, as a missing port does. The line's terminal settings are saved at the open and put back
// at the close. A device that hangs up while open (an unplugged USB adapter, the far end of a
// pseudo-terminal closed) no longer counts as open: `GetOpen` is false, and the next open closes
// what is left of it and opens the device afresh.
//
// The pause after an open or a close is taken outside the lifecycle lock, so a thread that opens or
// closes never keeps another waiting for it.
#pragma once

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/shared_value.h"

enum TBaudRate : uint8_t {
  cbr110, cbr300, cbr600, cbr1200, cbr2400, cbr4800, cbr9600, cbr14400,
  cbr19200, cbr38400, cbr56000, cbr57600, cbr115200, cbr128000, cbr256000,
};
// Bits per second of each `TBaudRate`, by ordinal.
inline constexpr int32_t BaudRateValues[] = {110,   300,   600,   1200,   2400,   4800,   9600,  14400,
                                             19200, 38400, 56000, 57600, 115200, 128000, 256000};

enum TParity : uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits : uint8_t { sb1_0, sb1_5, sb2_0 };

enum TC32EventState : uint8_t { evBreak, evCTS, evDSR, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty };
// A set of `TC32EventState`, one bit per value.
using TC32EventType = uint16_t;
inline constexpr TC32EventType AllC32Events = 0x1FF;

// Line events as the status thread hands them to the event dispatch.
inline constexpr uint32_t CommEvRxChar = 0x001, CommEvTxEmpty = 0x004, CommEvCts = 0x008, CommEvDsr = 0x010,
                          CommEvRlsd = 0x020, CommEvBreak = 0x040, CommEvError = 0x080, CommEvRing = 0x100;
// Line errors given to `OnErrorSignal`.
inline constexpr uint32_t CommErrRxOver = 0x01, CommErrOverrun = 0x02, CommErrRxParity = 0x04,
                          CommErrFrame = 0x08, CommErrBreak = 0x10;
// Modem lines as the status reports them.
inline constexpr uint32_t ModemCtsOn = 0x10, ModemDsrOn = 0x20, ModemRingOn = 0x40, ModemRlsdOn = 0x80;

class TCustomCommPort;
using TNotifyEvent = std::function<void(TCustomCommPort* Sender)>;
using TC32OpenEvent = std::function<void(TCustomCommPort* Sender, int32_t Error)>;
using TC32ErrorEvent = std::function<void(TCustomCommPort* Sender, uint32_t Errors)>;
using TTriggerAvailEvent = std::function<void(TCustomCommPort* Sender, int32_t Count)>;

// Reads the modem lines (`ModemCtsOn`...) into Lines; false when they cannot be read. Tests put
// one in place of the device's own lines.
using TModemStatusSeam = std::function<bool(uint32_t& Lines)>;

// Pause after an open and after a close, in ms (100); tests that open and close many times
// shorten it.
extern std::atomic<int32_t> CommPortSettleMs;

// The device path of port n: setting `COMn`, else /dev/ttyS<n-1>.
std::string CommDevicePath(int32_t ComNumber);

class TCustomCommPort {
 public:
  TCustomCommPort();
  // Closes the port first.
  virtual ~TCustomCommPort();
  TCustomCommPort(const TCustomCommPort&) = delete;
  TCustomCommPort& operator=(const TCustomCommPort&) = delete;

  bool HandleValid() const { return Handle.load() >= 0; }
  // Queues up to Count bytes; returns how many were taken (0 while closed or when full).
  int32_t Write(const void* Buffer, int32_t Count);
  int32_t WriteByte(uint8_t B);
  // Takes up to Count received bytes from the front of the input queue; returns how many.
  int32_t Read(void* Buffer, int32_t Count);
  // Bytes waiting in the input queue; free room in the output queue.
  int32_t InCount() const;
  int32_t OutFree() const;
  // Drop what the driver and the queue hold, on the input or the output side.
  void PurgeIn();
  void PurgeOut();

  // Runs the handler calls the workers queued, in order, on the calling thread; returns how many.
  int32_t DispatchCommEvents();
  // The modem-line source for the next opens (none: the device's own lines).
  void SetModemStatusSeam(TModemStatusSeam Seam);

 protected:
  // Properties; `TCommPort` publishes them. "Stored" ones take effect at the next open.
  int32_t ComNumber() const { return FComNumber; }
  void SetComNumber(int32_t Value) { FComNumber = Value; }
  TBaudRate BaudRate() const { return FBaudRate; }
  void SetBaudRate(TBaudRate Value);
  TParity Parity() const { return FParity; }
  void SetParity(TParity Value);
  TStopbits Stopbits() const { return FStopbits; }
  void SetStopbits(TStopbits Value);
  int32_t Databits() const { return FDatabits; }
  void SetDatabits(int32_t Value);
  int32_t InSize() const { return FInSize; }
  void SetInSize(int32_t Value) { FInSize = Value; }
  int32_t OutSize() const { return FOutSize; }
  void SetOutSize(int32_t Value) { FOutSize = Value; }
  bool GetOpen() const { return IsOpen != 0 && HungUp == 0; }
  void SetOpen(bool Value);
  bool DTR() const { return FDTR != 0; }
  void SetDTR(bool Value);
  bool RTS() const { return FRTS != 0; }
  void SetRTS(bool Value);
  int32_t GetBaud() const;
  void SetBaud(int32_t Value);
  TC32EventType MonitorEvents() const { return FMonitorEvents; }
  void SetMonitorEvents(TC32EventType Value) { FMonitorEvents = Value; }

  // Handlers, run by `DispatchCommEvents`. `OnRxDSignal` and `OnTxDSignal` are never raised.
  TC32OpenEvent OnOpen;
  TNotifyEvent OnBreakSignal, OnCTSSignal, OnDSRSignal;
  TC32ErrorEvent OnErrorSignal;
  TNotifyEvent OnRingSignal, OnRLSDSignal;
  TTriggerAvailEvent OnTriggerAvail;
  TNotifyEvent OnTxEmptySignal, OnDTRSignal, OnRxDSignal, OnTxDSignal;

 private:
  enum class TCall : uint8_t { Open, Rlsd, Break, Cts, Dsr, Error, Ring, TxEmpty, TriggerAvail, Dtr };
  struct TQueuedCall {
    TCall Kind;
    int64_t Arg;
    uint32_t Generation;
  };
  // A worker's start signal: set when it begins and again when it ends; a wait takes it.
  struct TStartSignal {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Set = false;
    void Raise();
    void Reset();
    void WaitFor(int32_t Ms);
  };

  void OpenPort();
  void ClosePort();
  bool ClosePortLocked();  // with the lifecycle lock held; false when nothing was open
  void PurgeInQueue();
  void PurgeOutQueue();
  void HandleCommEvent(uint32_t Mask, uint32_t Errors);
  void QueueCall(TCall Kind, int64_t Arg);
  bool HandlerSet(TCall Kind) const;
  uint32_t SetHandlers() const;
  bool WaitStop(int32_t Ms) const;
  void WakeReader() const;
  void StatusThreadExecute(int Fd, TModemStatusSeam Seam);
  void ReadThreadExecute(int Fd);
  void WriteThreadExecute(int Fd);

  TShared<int32_t> FComNumber{2};
  TShared<TBaudRate> FBaudRate{cbr19200};
  TShared<TParity> FParity{paNone};
  TShared<TStopbits> FStopbits{sb1_0};
  TShared<int32_t> FDatabits{8};
  TShared<int32_t> FInSize{2048};
  TShared<int32_t> FOutSize{4096};
  TShared<uint8_t> FDTR{0};
  TShared<uint8_t> FRTS{0};
  TShared<TC32EventType> FMonitorEvents{AllC32Events};

  std::atomic<int> Handle{-1};
  TShared<uint8_t> IsOpen{0};
  TShared<uint8_t> HungUp{0};  // the device hung up while open (set by the read thread)
  TShared<uint8_t> Closing{0};
  termios SavedLine{};  // the line's settings before the open, under the lifecycle lock
  bool SavedLineValid = false;
  TShared<uint8_t> CtsOn{0};
  // The write thread moved bytes to the driver since the last empty queue: the status thread
  // raises the empty-queue event once the driver has sent them.
  TShared<uint8_t> TxEmptyPending{0};

  std::mutex Lifecycle;
  TModemStatusSeam ModemSeam;

  std::mutex OutLock;
  std::vector<uint8_t> OutQueue;
  TShared<int32_t> OutQueued{0};
  TShared<int32_t> OutCapacity{0};  // size of the queue made at the open
  std::mutex InLock;
  std::vector<uint8_t> InQueue;
  TShared<int32_t> InQueued{0};
  TShared<int32_t> InCapacity{0};

  int RxSignal = -1;    // wakes the read thread (an event descriptor)
  int StopSignal = -1;  // set at a close, wakes every worker
  TStartSignal StatusStart, ReadStart, WriteStart;
  std::thread StatusThread, ReadThread, WriteThread;

  TShared<uint32_t> LastErrors{0};  // the driver's last error mask, kept by the event dispatch
  TShared<uint32_t> HandlersAtOpen{0};
  std::atomic<uint32_t> Generation{0};
  std::mutex EventLock;
  std::deque<TQueuedCall> Calls;
};

class TCommPort : public TCustomCommPort {
 public:
  using TCustomCommPort::TCustomCommPort;

  using TCustomCommPort::ComNumber;
  using TCustomCommPort::SetComNumber;
  using TCustomCommPort::BaudRate;
  using TCustomCommPort::SetBaudRate;
  using TCustomCommPort::Parity;
  using TCustomCommPort::SetParity;
  using TCustomCommPort::Stopbits;
  using TCustomCommPort::SetStopbits;
  using TCustomCommPort::Databits;
  using TCustomCommPort::SetDatabits;
  using TCustomCommPort::InSize;
  using TCustomCommPort::SetInSize;
  using TCustomCommPort::OutSize;
  using TCustomCommPort::SetOutSize;
  using TCustomCommPort::GetOpen;
  using TCustomCommPort::SetOpen;
  using TCustomCommPort::DTR;
  using TCustomCommPort::SetDTR;
  using TCustomCommPort::RTS;
  using TCustomCommPort::SetRTS;
  using TCustomCommPort::GetBaud;
  using TCustomCommPort::SetBaud;
  using TCustomCommPort::MonitorEvents;
  using TCustomCommPort::SetMonitorEvents;

  using TCustomCommPort::OnOpen;
  using TCustomCommPort::OnBreakSignal;
  using TCustomCommPort::OnCTSSignal;
  using TCustomCommPort::OnDSRSignal;
  using TCustomCommPort::OnErrorSignal;
  using TCustomCommPort::OnRingSignal;
  using TCustomCommPort::OnRLSDSignal;
  using TCustomCommPort::OnTriggerAvail;
  using TCustomCommPort::OnTxEmptySignal;
  using TCustomCommPort::OnDTRSignal;
  using TCustomCommPort::OnRxDSignal;
  using TCustomCommPort::OnTxDSignal;
};
