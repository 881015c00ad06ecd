// A breaker that trips by itself now and then: the models' stage-A step, once a simulated second
// (simulation thread). Each model gives its own chance and the breakers its draw can reach.
#pragma once

#include <cstdint>

struct TBreakerTripRow {
  int32_t Chance;               // one draw of Random(Chance) in Chance trips a breaker
  bool LastCanTrip;             // the pick reaches the last breaker (else it stops one short)
  bool LatchedOnly;             // only breakers that trip with the handle left on (kind 2) trip
  bool NoPickWithoutBreakers;   // with no breakers registered, the pick is not drawn at all
};

// On the draw, one breaker picked at random loses its latch (kind 2, the handle stays on) or is
// switched off; an index outside the registered breakers trips nothing. The draws are taken in the
// same order whatever is registered, so a seeded run stays the same.
void StepBreakerTrip(const TBreakerTripRow& Row);
