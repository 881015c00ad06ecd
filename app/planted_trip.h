// Trips planted for a headless run (TESSAROTH_TRIP): a sweep schedules a breaker's trip, or an
// element's break, at a process tick, so that the script that drives the run meets it as a random
// trip without knowing which or when.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPlantedTrip {
  int32_t Element = 0;
  int64_t Tick = 0;  // process ticks counted from 1, as the key script counts them
};

// "ID@TICK" items joined by ","; false (and Trips left empty) on a malformed item.
bool ParsePlantedTrips(const std::string& Text, std::vector<TPlantedTrip>& Trips);

// The trips the run plants (set once before the loop starts).
void PlantTrips(std::vector<TPlantedTrip> Trips);

// Engine thread, once a process tick: a trip whose tick has come is posted to the simulation
// thread. A breaker on the element trips as its random trip does (a breaker that keeps its handle
// on loses its latch and shows the tripped mark, any other switches off); an element that is no
// breaker breaks as the instructor's fault breaks it.
void StepPlantedTrips();

// The trip as it is applied (simulation thread, or a test).
void ApplyPlantedTrip(int32_t Element);
