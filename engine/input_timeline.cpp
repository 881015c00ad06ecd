/*
 * Queues input changes in time order and replays them as ticks ask for them; separately, puts a
 * server's millisecond stamps on the caller's clock.
 */
#include "engine/input_timeline.h"

#include <algorithm>

void TInputTimeline::Add(double Time, int Code, bool Down) {
  if (!Waiting.empty()) Time = std::max(Time, Waiting.back().Time);
  Waiting.push_back({Time, Code, Down});
}

void TInputTimeline::Change(double Time, int Code, bool Down) {
  // Code 0 is kept out because in the queue it means that everything is let go.
  if (Code > 0 && Code < 256) Add(Time, Code, Down);
}

void TInputTimeline::ReleaseAll(double Time) { Add(Time, 0, false); }

std::bitset<256> TInputTimeline::TickCodes(double Time) {
  std::bitset<256> pressed;
  while (!Waiting.empty() && Waiting.front().Time <= Time) {
    const TChange c = Waiting.front();
    Waiting.pop_front();
    if (c.Code == 0) {
      Held.reset();
      continue;
    }
    Held.set(static_cast<size_t>(c.Code), c.Down);
    if (c.Down) pressed.set(static_cast<size_t>(c.Code));
  }
  return Held | pressed;
}

void TInputTimeline::Clear() {
  Waiting.clear();
  Held.reset();
}

double TServerClock::Time(uint32_t StampMs, double Arrived) {
  const double stamp = StampMs / 1000.0;
  const double lag = Arrived - stamp;
  if (Known) Offset += std::max(Arrived - Since, 0.0) * 0.001;
  // With Offset at 5.0, a lag of 4.9 becomes the new offset, while a lag of 5.2 keeps 5.0 and
  // places the event 0.2 s before its arrival.
  if (!Known || lag < Offset || lag > Offset + 60.0) Offset = lag;
  Known = true;
  Since = Arrived;
  return stamp + Offset;
}
