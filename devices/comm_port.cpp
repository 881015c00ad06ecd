#include "devices/comm_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "devices/comm_line.h"

std::atomic<int32_t> CommPortSettleMs{100};

namespace {

constexpr int32_t StartWaitMs = 1000;      // an open waits this long for each worker to start
constexpr int32_t StatusRoundMs = 100;     // modem lines and error counters
constexpr int32_t ReadRoundMs = 500;       // the input is read at least this often
constexpr int32_t WriteRoundMs = 100;      // the output is drained at most this often
constexpr int32_t DeviceTimeoutMs = 10;    // a device write waits at most this long for room
constexpr int32_t HangupBackoffMs = 100;   // a hung-up device is looked at again after this
constexpr size_t MaxQueuedCalls = 256;     // handler calls waiting for the owner, at most
constexpr uint32_t ModemEventMask = 0x1B8;  // CTS, DSR, RLSD, error, ring: refresh CTS
constexpr uint32_t OpenLineEvents = CommEvCts | CommEvDsr | CommEvRlsd | CommEvRing;

void Signal(int Fd) {
  const uint64_t one = 1;
  if (Fd < 0) return;
  [[maybe_unused]] const ssize_t n = write(Fd, &one, sizeof one);
}

void Drain(int Fd) {
  uint64_t count = 0;
  if (Fd < 0) return;
  [[maybe_unused]] const ssize_t n = read(Fd, &count, sizeof count);
}

void SleepMs(int32_t Ms) {
  if (Ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

// The real path must lie under /dev/ and be a terminal other than the program's controlling one;
// anything else counts as a missing port.
int OpenCommDevice(const std::string& Path) {
  char* real = realpath(Path.c_str(), nullptr);
  if (real == nullptr) return -1;
  const std::string resolved = real;
  std::free(real);
  if (resolved.rfind("/dev/", 0) != 0) return -1;
  const int fd = open(resolved.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // The session of a terminal is known only for the caller's own controlling terminal.
  if (!isatty(fd) || tcgetsid(fd) != -1) {
    close(fd);
    return -1;
  }
  return fd;
}

// The device's own modem lines; a device without them (a pseudo-terminal) counts as CTS on.
bool ReadModemStatus(int Fd, const TModemStatusSeam& Seam, uint32_t& Lines) {
  if (Seam) return Seam(Lines);
  int bits = 0;
  if (ioctl(Fd, TIOCMGET, &bits) != 0) {
    Lines = ModemCtsOn;
    return true;
  }
  Lines = ((bits & TIOCM_CTS) ? ModemCtsOn : 0) | ((bits & TIOCM_DSR) ? ModemDsrOn : 0) |
          ((bits & TIOCM_RI) ? ModemRingOn : 0) | ((bits & TIOCM_CD) ? ModemRlsdOn : 0);
  return true;
}

// Writes as much of Data as the device takes, waiting at most the device time-out for room.
int32_t WriteDevice(int Fd, const uint8_t* Data, int32_t Count) {
  int32_t done = 0;
  for (int attempt = 0; attempt < 2 && done < Count; ++attempt) {
    const ssize_t n = write(Fd, Data + done, static_cast<size_t>(Count - done));
    if (n > 0) {
      done += static_cast<int32_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    pollfd p{Fd, POLLOUT, 0};
    if (poll(&p, 1, DeviceTimeoutMs) <= 0) break;
  }
  return done;
}

}  // namespace

std::string CommDevicePath(int32_t ComNumber) {
  const TSettingRec rec = GetSetting("COM" + std::to_string(ComNumber));
  if (!rec.Value.empty()) return rec.Value;
  return "/dev/ttyS" + std::to_string(static_cast<int64_t>(ComNumber) - 1);
}

void TCustomCommPort::TStartSignal::Raise() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Set = true;
  }
  Changed.notify_all();
}

void TCustomCommPort::TStartSignal::Reset() {
  std::lock_guard<std::mutex> guard(Lock);
  Set = false;
}

void TCustomCommPort::TStartSignal::WaitFor(int32_t Ms) {
  std::unique_lock<std::mutex> guard(Lock);
  Changed.wait_for(guard, std::chrono::milliseconds(Ms), [this] { return Set; });
  Set = false;
}

TCustomCommPort::TCustomCommPort() {
  RxSignal = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  StopSignal = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TCustomCommPort::~TCustomCommPort() {
  SetOpen(false);
  if (RxSignal >= 0) close(RxSignal);
  if (StopSignal >= 0) close(StopSignal);
}

void TCustomCommPort::SetOpen(bool Value) {
  if (Value) {
    OpenPort();
  } else {
    ClosePort();
  }
}

void TCustomCommPort::OpenPort() {
  {
    std::lock_guard<std::mutex> life(Lifecycle);
    if (IsOpen && !HungUp) return;
    // What is left of a device that hung up goes first: its workers, its descriptor, its settings.
    if (IsOpen) ClosePortLocked();
    const int fd = OpenCommDevice(CommDevicePath(FComNumber));
    if (fd < 0) return;
    // Not shared: nobody else opens the line while we hold it.
    ioctl(fd, TIOCEXCL);
    SavedLineValid = tcgetattr(fd, &SavedLine) == 0;

    const int32_t outSize = std::max<int32_t>(0, FOutSize), inSize = std::max<int32_t>(0, FInSize);
    {
      std::lock_guard<std::mutex> guard(OutLock);
      OutQueue.assign(static_cast<size_t>(outSize), 0);
      OutQueued = 0;
      OutCapacity = outSize;
    }
    {
      std::lock_guard<std::mutex> guard(InLock);
      InQueue.assign(static_cast<size_t>(inSize), 0);
      InQueued = 0;
      InCapacity = inSize;
    }

    // The line: raw, then rate (with CTS flow control), parity, stop bits, data bits.
    int32_t lastError = 0;
    auto note = [&lastError](bool Ok) {
      if (!Ok) lastError = errno != 0 ? errno : EINVAL;
    };
    note(SetLineRaw(fd));
    note(SetLineBaud(fd, static_cast<uint32_t>(BaudRateValues[FBaudRate.Load()])));
    note(SetLineParity(fd, FParity.Load()));
    note(SetLineStopBits(fd, FStopbits.Load()));
    note(SetLineByteSize(fd, FDatabits));
    Handle = fd;

    Closing = 0;
    HungUp = 0;
    Drain(StopSignal);
    Drain(RxSignal);
    TxEmptyPending = 0;
    ++Generation;
    HandlersAtOpen = SetHandlers();
    for (TStartSignal* s : {&StatusStart, &ReadStart, &WriteStart}) s->Reset();
    StatusThread = std::thread(&TCustomCommPort::StatusThreadExecute, this, fd, ModemSeam);
    StatusStart.WaitFor(StartWaitMs);
    ReadThread = std::thread(&TCustomCommPort::ReadThreadExecute, this, fd);
    ReadStart.WaitFor(StartWaitMs);
    WriteThread = std::thread(&TCustomCommPort::WriteThreadExecute, this, fd);
    WriteStart.WaitFor(StartWaitMs);

    IsOpen = 1;
    QueueCall(TCall::Open, lastError);
  }
  SleepMs(CommPortSettleMs);
}

void TCustomCommPort::ClosePort() {
  bool closed = false;
  {
    std::lock_guard<std::mutex> life(Lifecycle);
    closed = ClosePortLocked();
  }
  if (closed) SleepMs(CommPortSettleMs);
}

bool TCustomCommPort::ClosePortLocked() {
  Closing = 1;
  if (!IsOpen) return false;
  PurgeOutQueue();
  PurgeInQueue();
  // Every worker sees the stop at once; none of them waits for anything but the device.
  Signal(StopSignal);
  WriteThread.join();
  WakeReader();
  ReadThread.join();
  StatusThread.join();

  const int fd = Handle.exchange(-1);
  // The line as it was before the open (a device that hung up may refuse: nothing to put back).
  if (SavedLineValid) tcsetattr(fd, TCSANOW, &SavedLine);
  SavedLineValid = false;
  close(fd);
  FDTR = 0;
  {
    std::lock_guard<std::mutex> guard(OutLock);
    std::vector<uint8_t>().swap(OutQueue);
    OutQueued = 0;
    OutCapacity = 0;
  }
  {
    std::lock_guard<std::mutex> guard(InLock);
    std::vector<uint8_t>().swap(InQueue);
    InQueued = 0;
    InCapacity = 0;
  }
  {
    std::lock_guard<std::mutex> guard(EventLock);
    Calls.clear();
    ++Generation;
  }
  IsOpen = 0;
  HungUp = 0;
  return true;
}

int32_t TCustomCommPort::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0 || Buffer == nullptr) return 0;
  std::lock_guard<std::mutex> guard(OutLock);
  if (!HandleValid()) return 0;
  const int32_t queued = OutQueued;
  const int32_t n = std::min(Count, static_cast<int32_t>(OutQueue.size()) - queued);
  if (n <= 0) return 0;
  std::memcpy(OutQueue.data() + queued, Buffer, static_cast<size_t>(n));
  OutQueued = queued + n;
  return n;
}

int32_t TCustomCommPort::WriteByte(uint8_t B) { return Write(&B, 1); }

int32_t TCustomCommPort::Read(void* Buffer, int32_t Count) {
  if (Count <= 0 || Buffer == nullptr) return 0;
  bool wasFull = false;
  int32_t n = 0;
  {
    std::lock_guard<std::mutex> guard(InLock);
    if (!HandleValid()) return 0;
    const int32_t queued = InQueued;
    n = std::min(Count, queued);
    if (n <= 0) return 0;
    std::memcpy(Buffer, InQueue.data(), static_cast<size_t>(n));
    std::memmove(InQueue.data(), InQueue.data() + n, static_cast<size_t>(queued - n));
    InQueued = queued - n;
    wasFull = queued >= static_cast<int32_t>(InQueue.size());
  }
  // A full queue had stopped the read thread taking bytes from the device.
  if (wasFull) WakeReader();
  return n;
}

int32_t TCustomCommPort::InCount() const { return InQueued; }

int32_t TCustomCommPort::OutFree() const {
  // While open the room is that of the queue made at the open; a changed OutSize waits for the next.
  if (IsOpen) return std::max<int32_t>(0, OutCapacity - OutQueued);
  return FOutSize - OutQueued;
}

void TCustomCommPort::PurgeIn() {
  // The driver is told only when no open or close is under way; the queue is emptied either way.
  std::unique_lock<std::mutex> life(Lifecycle, std::try_to_lock);
  if (life.owns_lock()) {
    PurgeInQueue();
  } else {
    std::lock_guard<std::mutex> guard(InLock);
    InQueued = 0;
  }
}

void TCustomCommPort::PurgeOut() {
  std::unique_lock<std::mutex> life(Lifecycle, std::try_to_lock);
  if (life.owns_lock()) {
    PurgeOutQueue();
  } else {
    std::lock_guard<std::mutex> guard(OutLock);
    OutQueued = 0;
  }
}

// Both with the lifecycle lock held, so the descriptor stays the one that was opened.
void TCustomCommPort::PurgeInQueue() {
  if (HandleValid()) tcflush(Handle, TCIFLUSH);
  std::lock_guard<std::mutex> guard(InLock);
  InQueued = 0;
}

void TCustomCommPort::PurgeOutQueue() {
  if (HandleValid()) tcflush(Handle, TCOFLUSH);
  std::lock_guard<std::mutex> guard(OutLock);
  OutQueued = 0;
}

void TCustomCommPort::SetBaudRate(TBaudRate Value) {
  if (Value > cbr256000) return;
  std::lock_guard<std::mutex> life(Lifecycle);
  FBaudRate = Value;
  if (HandleValid()) SetLineBaud(Handle, static_cast<uint32_t>(BaudRateValues[Value]));
}

void TCustomCommPort::SetParity(TParity Value) {
  if (Value > paSpace) return;
  std::lock_guard<std::mutex> life(Lifecycle);
  FParity = Value;
  if (HandleValid()) SetLineParity(Handle, Value);
}

void TCustomCommPort::SetStopbits(TStopbits Value) {
  if (Value > sb2_0) return;
  std::lock_guard<std::mutex> life(Lifecycle);
  FStopbits = Value;
  if (HandleValid()) SetLineStopBits(Handle, Value);
}

void TCustomCommPort::SetDatabits(int32_t Value) {
  std::lock_guard<std::mutex> life(Lifecycle);
  FDatabits = Value;
  if (HandleValid()) SetLineByteSize(Handle, Value);
}

int32_t TCustomCommPort::GetBaud() const { return BaudRateValues[FBaudRate.Load()]; }

void TCustomCommPort::SetBaud(int32_t Value) {
  for (int32_t i = 0; i <= cbr256000; ++i)
    if (BaudRateValues[i] == Value) SetBaudRate(static_cast<TBaudRate>(i));
}

void TCustomCommPort::SetDTR(bool Value) {
  std::lock_guard<std::mutex> life(Lifecycle);
  FDTR = Value ? 1 : 0;
  if (!IsOpen) return;
  int bit = TIOCM_DTR;
  ioctl(Handle, Value ? TIOCMBIS : TIOCMBIC, &bit);
  QueueCall(TCall::Dtr, 0);
}

void TCustomCommPort::SetRTS(bool Value) {
  std::lock_guard<std::mutex> life(Lifecycle);
  FRTS = Value ? 1 : 0;
  if (!IsOpen) return;
  int bit = TIOCM_RTS;
  ioctl(Handle, Value ? TIOCMBIS : TIOCMBIC, &bit);
}

void TCustomCommPort::SetModemStatusSeam(TModemStatusSeam Seam) {
  std::lock_guard<std::mutex> life(Lifecycle);
  ModemSeam = std::move(Seam);
}

// ---------------------------------------------------------------------------------------------
// Handler calls: queued by the workers, run by the owner.

uint32_t TCustomCommPort::SetHandlers() const {
  const bool set[] = {bool(OnOpen),       bool(OnRLSDSignal), bool(OnBreakSignal),   bool(OnCTSSignal),
                      bool(OnDSRSignal),  bool(OnErrorSignal), bool(OnRingSignal),   bool(OnTxEmptySignal),
                      bool(OnTriggerAvail), bool(OnDTRSignal)};
  uint32_t mask = 0;
  for (uint32_t i = 0; i < std::size(set); ++i)
    if (set[i]) mask |= 1u << i;
  return mask;
}

bool TCustomCommPort::HandlerSet(TCall Kind) const {
  return (HandlersAtOpen.Load() >> static_cast<uint32_t>(Kind)) & 1u;
}

void TCustomCommPort::QueueCall(TCall Kind, int64_t Arg) {
  if (!HandlerSet(Kind)) return;
  std::lock_guard<std::mutex> guard(EventLock);
  // Bytes waiting are one fact: a newer count replaces a call not yet run.
  if (Kind == TCall::TriggerAvail)
    for (TQueuedCall& c : Calls)
      if (c.Kind == TCall::TriggerAvail) {
        c.Arg = Arg;
        return;
      }
  if (Calls.size() >= MaxQueuedCalls) return;
  Calls.push_back({Kind, Arg, Generation.load()});
}

void TCustomCommPort::HandleCommEvent(uint32_t Mask, uint32_t Errors) {
  LastErrors = Errors;
  struct TBitCall {
    uint32_t Bit;
    TCall Kind;
  };
  static constexpr TBitCall Order[] = {{CommEvRlsd, TCall::Rlsd}, {CommEvBreak, TCall::Break},
                                       {CommEvCts, TCall::Cts},   {CommEvDsr, TCall::Dsr},
                                       {CommEvError, TCall::Error}, {CommEvRing, TCall::Ring},
                                       {CommEvTxEmpty, TCall::TxEmpty}};
  for (const TBitCall& b : Order)
    if (Mask & b.Bit) QueueCall(b.Kind, b.Kind == TCall::Error ? Errors : 0);
}

int32_t TCustomCommPort::DispatchCommEvents() {
  std::deque<TQueuedCall> calls;
  {
    std::lock_guard<std::mutex> guard(EventLock);
    calls.swap(Calls);
  }
  int32_t run = 0;
  for (const TQueuedCall& c : calls) {
    // A handler may close the port: what was queued before that close is dropped.
    if (c.Generation != Generation.load()) continue;
    auto notify = [this](const TNotifyEvent& Handler) {
      if (Handler) Handler(this);
    };
    switch (c.Kind) {
      case TCall::Open:
        if (OnOpen) OnOpen(this, static_cast<int32_t>(c.Arg));
        break;
      case TCall::Rlsd: notify(OnRLSDSignal); break;
      case TCall::Break: notify(OnBreakSignal); break;
      case TCall::Cts: notify(OnCTSSignal); break;
      case TCall::Dsr: notify(OnDSRSignal); break;
      case TCall::Error:
        if (OnErrorSignal) OnErrorSignal(this, static_cast<uint32_t>(c.Arg));
        break;
      case TCall::Ring: notify(OnRingSignal); break;
      case TCall::TxEmpty: notify(OnTxEmptySignal); break;
      case TCall::TriggerAvail:
        if (OnTriggerAvail) OnTriggerAvail(this, static_cast<int32_t>(c.Arg));
        break;
      case TCall::Dtr: notify(OnDTRSignal); break;
    }
    ++run;
  }
  return run;
}

// ---------------------------------------------------------------------------------------------
// The workers.

bool TCustomCommPort::WaitStop(int32_t Ms) const {
  pollfd p{StopSignal, POLLIN, 0};
  return poll(&p, 1, Ms) > 0 || Closing;
}

void TCustomCommPort::WakeReader() const { Signal(RxSignal); }

void TCustomCommPort::StatusThreadExecute(int Fd, TModemStatusSeam Seam) {
  pthread_setname_np(pthread_self(), "comm status");
  uint32_t lines = 0;
  if (ReadModemStatus(Fd, Seam, lines)) {
    CtsOn = (lines & ModemCtsOn) ? 1 : 0;
    HandleCommEvent(OpenLineEvents, 0);
  }
  StatusStart.Raise();

  TLineCounters last{};
  const bool counters = ReadLineCounters(Fd, last);
  while (!Closing) {
    if (WaitStop(StatusRoundMs)) break;
    uint32_t mask = 0, errors = 0;
    uint32_t now = lines;
    if (ReadModemStatus(Fd, Seam, now)) {
      const uint32_t changed = now ^ lines;
      if (changed & ModemCtsOn) mask |= CommEvCts;
      if (changed & ModemDsrOn) mask |= CommEvDsr;
      if (changed & ModemRlsdOn) mask |= CommEvRlsd;
      if (changed & ModemRingOn) mask |= CommEvRing;
      lines = now;
    }
    TLineCounters c{};
    if (counters && ReadLineCounters(Fd, c)) {
      if (c.BufferOverrun != last.BufferOverrun) errors |= CommErrRxOver;
      if (c.Overrun != last.Overrun) errors |= CommErrOverrun;
      if (c.Parity != last.Parity) errors |= CommErrRxParity;
      if (c.Frame != last.Frame) errors |= CommErrFrame;
      if (c.Break != last.Break) {
        errors |= CommErrBreak;
        mask |= CommEvBreak;
      }
      if (errors != 0) mask |= CommEvError;
      last = c;
    }
    int outq = 0;
    if (TxEmptyPending && ioctl(Fd, TIOCOUTQ, &outq) == 0 && outq == 0 && OutQueued == 0) {
      TxEmptyPending = 0;
      mask |= CommEvTxEmpty;
    }
    if (mask == 0) continue;
    WakeReader();
    if (mask & ModemEventMask) CtsOn = (lines & ModemCtsOn) ? 1 : 0;
    HandleCommEvent(mask, errors);
  }
  StatusStart.Raise();
}

void TCustomCommPort::ReadThreadExecute(int Fd) {
  pthread_setname_np(pthread_self(), "comm read");
  ReadStart.Raise();
  while (!Closing) {
    const bool full = InQueued >= InCapacity;
    pollfd p[3] = {{StopSignal, POLLIN, 0}, {RxSignal, POLLIN, 0}, {Fd, POLLIN, 0}};
    // A full queue takes nothing, so the device is not watched until a read makes room.
    const int r = poll(p, full ? 2 : 3, ReadRoundMs);
    if (Closing || (r > 0 && (p[0].revents & POLLIN))) break;
    if (p[1].revents & POLLIN) Drain(RxSignal);

    int32_t got = 0;
    {
      std::lock_guard<std::mutex> guard(InLock);
      const int32_t queued = InQueued, room = static_cast<int32_t>(InQueue.size()) - queued;
      int waiting = 0;
      if (HandleValid() && room > 0 && ioctl(Fd, FIONREAD, &waiting) == 0 && waiting > 0) {
        const ssize_t n = read(Fd, InQueue.data() + queued, static_cast<size_t>(std::min<int32_t>(waiting, room)));
        if (n > 0) {
          got = static_cast<int32_t>(n);
          InQueued = std::min<int32_t>(static_cast<int32_t>(InQueue.size()), queued + got);
        }
      }
    }
    // A hung-up device stays readable with nothing to read: the port no longer counts as open
    // (its owner reopens it), and the device is looked at again a little later.
    if (got == 0 && !full && (p[2].revents & (POLLHUP | POLLERR | POLLNVAL | POLLIN))) {
      if (p[2].revents & (POLLHUP | POLLERR | POLLNVAL)) HungUp = 1;
      if (WaitStop(HangupBackoffMs)) break;
    }
    if (InQueued > 0) QueueCall(TCall::TriggerAvail, InQueued.Load());
  }
  ReadStart.Raise();
}

void TCustomCommPort::WriteThreadExecute(int Fd) {
  pthread_setname_np(pthread_self(), "comm write");
  WriteStart.Raise();
  while (!Closing) {
    if (OutQueued > 0) {
      std::lock_guard<std::mutex> guard(OutLock);
      int inDriver = 0;
      if (ioctl(Fd, TIOCOUTQ, &inDriver) != 0) inDriver = 0;
      const int32_t queued = OutQueued;
      const int32_t n = std::min(queued, static_cast<int32_t>(OutQueue.size()) - inDriver);
      if (HandleValid() && n > 0 && !Closing && CtsOn) {
        const int32_t written = WriteDevice(Fd, OutQueue.data(), n);
        if (written > 0) {
          std::memmove(OutQueue.data(), OutQueue.data() + written, static_cast<size_t>(queued - written));
          OutQueued = std::max(0, queued - written);
          TxEmptyPending = 1;
        }
      }
    }
    if (Closing || WaitStop(WriteRoundMs)) break;
  }
  WriteStart.Raise();
}
