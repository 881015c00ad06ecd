// Only kernel headers here: <asm/termbits.h> defines its own `struct termios`, which clashes with
// the C library's <termios.h>.
#include "devices/comm_line.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace {

struct TRateCode {
  uint32_t Rate;
  tcflag_t Code;
};

// Rates with a code of their own; any other rate goes as a number.
constexpr TRateCode StandardRates[] = {
    {110, B110},     {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},   {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200},
};

bool Get(int Fd, termios2& T) { return ioctl(Fd, TCGETS2, &T) == 0; }
bool Set(int Fd, const termios2& T) { return ioctl(Fd, TCSETS2, &T) == 0; }

// Reads the driver's settings, lets Change edit them and writes them back.
template <class F>
bool Edit(int Fd, F Change) {
  termios2 t{};
  if (!Get(Fd, t)) return false;
  if (!Change(t)) return false;
  return Set(Fd, t);
}

}  // namespace

bool SetLineRaw(int Fd) {
  return Edit(Fd, [](termios2& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return true;
  });
}

bool SetLineBaud(int Fd, uint32_t Rate) {
  if (Rate == 0) return false;
  return Edit(Fd, [Rate](termios2& t) {
    tcflag_t code = BOTHER;
    for (const TRateCode& r : StandardRates)
      if (r.Rate == Rate) code = r.Code;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= code;
    t.c_ispeed = Rate;
    t.c_ospeed = Rate;
    // Output waits for CTS; no software flow control, no parity checking of the input.
    t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK);
    return true;
  });
}

bool LineParityFlags(uint32_t& CFlag, uint8_t Parity) {
  constexpr uint32_t ByParity[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
  if (Parity > 4) return false;
  // Mark and space parity: the parity bit is always 1 or always 0 (CMSPAR with odd or even).
  CFlag = (CFlag & ~static_cast<uint32_t>(PARENB | PARODD | CMSPAR)) | ByParity[Parity];
  return true;
}

bool LineStopBitFlags(uint32_t& CFlag, uint8_t StopBits) {
  if (StopBits > 2) return false;
  // A terminal line knows one or two stop bits; one and a half goes out as two.
  CFlag = StopBits == 0 ? CFlag & ~static_cast<uint32_t>(CSTOPB) : CFlag | CSTOPB;
  return true;
}

bool LineByteSizeFlags(uint32_t& CFlag, int32_t Bits) {
  constexpr uint32_t Sizes[] = {CS5, CS6, CS7, CS8};
  if (Bits < 5 || Bits > 8) return false;
  CFlag = (CFlag & ~static_cast<uint32_t>(CSIZE)) | Sizes[Bits - 5];
  return true;
}

bool SetLineParity(int Fd, uint8_t Parity) {
  return Edit(Fd, [Parity](termios2& t) { return LineParityFlags(t.c_cflag, Parity); });
}

bool SetLineStopBits(int Fd, uint8_t StopBits) {
  return Edit(Fd, [StopBits](termios2& t) { return LineStopBitFlags(t.c_cflag, StopBits); });
}

bool SetLineByteSize(int Fd, int32_t Bits) {
  return Edit(Fd, [Bits](termios2& t) { return LineByteSizeFlags(t.c_cflag, Bits); });
}

uint32_t LineSpeed(int Fd) {
  termios2 t{};
  return Get(Fd, t) ? t.c_ospeed : 0;
}

bool ReadLineCounters(int Fd, TLineCounters& Counters) {
  serial_icounter_struct c{};
  if (ioctl(Fd, TIOCGICOUNT, &c) != 0) return false;
  Counters.Frame = static_cast<uint32_t>(c.frame);
  Counters.Overrun = static_cast<uint32_t>(c.overrun);
  Counters.Parity = static_cast<uint32_t>(c.parity);
  Counters.Break = static_cast<uint32_t>(c.brk);
  Counters.BufferOverrun = static_cast<uint32_t>(c.buf_overrun);
  return true;
}
