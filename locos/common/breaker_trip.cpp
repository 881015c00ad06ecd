/*
 * Draws first whether a breaker trips, then which one.
 */
#include "locos/common/breaker_trip.h"

#include "base/pascal.h"
#include "core/cab_tables.h"

void StepBreakerTrip(const TBreakerTripRow& Row) {
  if (Random(Row.Chance) != 13) return;
  const int32_t count = Cab.Breakers.Count();
  if (Row.NoPickWithoutBreakers && count <= 0) return;
  // With 5 breakers and LastCanTrip false, Random(4) gives 0..3, so b is 1..4.
  const int32_t b = 1 + Random(Row.LastCanTrip ? count : count - 1);
  if (!Cab.Breakers.Contains(b)) return;
  TBreaker& breaker = Cab.Breakers[b];
  if (breaker.Kind == 2)
    breaker.Latched = 0;
  else if (!Row.LatchedOnly)
    breaker.On = 0;
}
