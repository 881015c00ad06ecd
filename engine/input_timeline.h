// Input changes carried to the process ticks by the times they happened.
//
// The window pumps its events once a frame, and at a low frame rate one pump runs several process
// ticks. Were all of them shown the keys as the pump found them, a hold would count to the frames
// that saw it (a 0.6 s hold three or five steps of a valve, a 0.12 s tap ten ticks and two steps of
// a controller). So every key and mouse-button change keeps its time and waits for the tick whose
// time it falls in: a hold is down for its own length of ticks at 15 frames a second as at 60, and
// a press let go again before its tick came is shown held for that one tick (a press is never lost).
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>

// Codes are virtual-key codes (1..255; the mouse buttons 0x01, 0x02, 0x04); times are seconds on
// the caller's clock.
class TInputTimeline {
 public:
  // A change at Time. Changes come in the order they happened: a time before the one of the change
  // before is taken as that one.
  void Change(double Time, int Code, bool Down);
  // Everything let go at Time (the window lost the focus).
  void ReleaseAll(double Time);
  // The codes held for the tick whose time is Time: every change up to Time applied, and a code
  // pressed since the tick before and let go again shown held. Ticks are asked in time order.
  std::bitset<256> TickCodes(double Time);
  void Clear();  // nothing held, nothing waiting

 private:
  struct TChange {
    double Time;
    int Code;  // 0: everything let go
    bool Down;
  };
  void Add(double Time, int Code, bool Down);
  std::deque<TChange> Waiting;
  std::bitset<256> Held;
};

// An outside clock's stamps on events (the X server's milliseconds, which wrap after 49 days) put on
// the caller's clock. An event cannot arrive before it happened, so the smallest lag seen between a
// stamp and its arrival is the offset of the two clocks; it is let rise by a millisecond a second so
// that a drift of the clocks is followed, and a lag of more than a minute over it (a wrap, another
// server) starts it afresh. An event is never placed after the moment it arrived.
class TServerClock {
 public:
  double Time(uint32_t StampMs, double Arrived);
  void Clear() { Known = false; }

 private:
  bool Known = false;
  double Offset = 0, Since = 0;
};
