/*
 * Turns a text list of elements and ticks into trips and applies them when the tick count reaches
 * them. StepPlantedTrips counts and posts the matches to queue B, so the breaker and fault state
 * is changed when that queue runs, not during the count. PlantTrips replaces the list and restarts
 * the count, so it belongs before the first tick.
 */
#include "app/planted_trip.h"

#include <charconv>
#include <sstream>

#include "core/cab_tables.h"
#include "core/fault_tables.h"
#include "core/stage_requests.h"

namespace {

std::vector<TPlantedTrip> Planted;
int64_t TickCount = 0;

template <class T>
bool ParseWhole(const std::string& Text, T& Value) {
  const auto [ptr, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return ec == std::errc() && ptr == Text.data() + Text.size();
}

}  // namespace

bool ParsePlantedTrips(const std::string& Text, std::vector<TPlantedTrip>& Trips) {
  Trips.clear();
  // Needed because getline yields no item after a final comma, so "12@400," would otherwise pass.
  if (!Text.empty() && Text.back() == ',') return false;  // an empty last item
  std::istringstream in(Text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t at = item.find('@');
    TPlantedTrip t;
    if (at == std::string::npos || !ParseWhole(item.substr(0, at), t.Element) ||
        !ParseWhole(item.substr(at + 1), t.Tick) || t.Element <= 0 || t.Tick < 1) {
      Trips.clear();
      return false;
    }
    Trips.push_back(t);
  }
  return !Trips.empty();
}

void PlantTrips(std::vector<TPlantedTrip> Trips) {
  Planted = std::move(Trips);
  TickCount = 0;
}

void StepPlantedTrips() {
  if (Planted.empty()) return;
  ++TickCount;
  // The scan goes on after a match, so several trips may share a tick; the exact comparison fires
  // a trip once although it stays in the list.
  for (const TPlantedTrip& t : Planted)
    if (t.Tick == TickCount) {
      const int32_t element = t.Element;
      PostStageRequest(TStageQueue::B, [element] { ApplyPlantedTrip(element); });
    }
}

void ApplyPlantedTrip(int32_t Element) {
  const int16_t index = Cab.BreakerIndex[Element];
  if (index > 0 && Cab.Breakers.Contains(index)) {
    TBreaker& b = Cab.Breakers[index];
    if (b.Kind == 2)
      b.Latched = 0;
    else
      b.On = 0;
    return;
  }
  AddTrouble(Element, tkBreak, 0);
}
