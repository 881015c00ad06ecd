// Line settings and line counters of a serial device, for the serial-port component
// (devices/comm_port). Every setter reads the driver's settings, changes its one field and writes
// them back. The kernel's termios2 interface is used because it takes any baud rate: 14400, 56000,
// 128000 and 256000 are no standard terminal rates. Called by whoever holds the port's lifecycle
// lock (any thread); the counters by the port's status thread.
#pragma once

#include <cstdint>

// Raw 8-bit line: no echo, no line editing, no XON/XOFF, no character translation, receiver on,
// modem control lines ignored for the open.
bool SetLineRaw(int Fd);
// Baud rate in bits per second; also turns output flow control by CTS on.
bool SetLineBaud(int Fd, uint32_t Rate);
// Parity codes 0 none, 1 odd, 2 even, 3 mark, 4 space.
bool SetLineParity(int Fd, uint8_t Parity);
// Stop-bit codes 0 one, 1 one and a half (sent as two), 2 two.
bool SetLineStopBits(int Fd, uint8_t StopBits);
// 5 to 8 data bits; other sizes are refused.
bool SetLineByteSize(int Fd, int32_t Bits);

// The output speed the driver holds, 0 when it cannot be read.
uint32_t LineSpeed(int Fd);

// The control flags with one field changed; false for a value that has no line form.
// (A pseudo-terminal keeps 8 data bits and no parity whatever it is told, so these are also
// what tests check those fields by.)
bool LineParityFlags(uint32_t& CFlag, uint8_t Parity);
bool LineStopBitFlags(uint32_t& CFlag, uint8_t StopBits);
bool LineByteSizeFlags(uint32_t& CFlag, int32_t Bits);

// Error counters of the driver since it was opened. False for a device that keeps none (a
// pseudo-terminal).
struct TLineCounters {
  uint32_t Frame = 0, Overrun = 0, Parity = 0, Break = 0, BufferOverrun = 0;
};
bool ReadLineCounters(int Fd, TLineCounters& Counters);
