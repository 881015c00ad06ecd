// The process tick (40 per simulated second) and the train dynamics it integrates.
#pragma once

#include <cstdint>

#include "base/table.h"

struct TTrackSegment;

// The track the route runs on: track 1 on route 1, track 2 otherwise.
const TTable<TTrackSegment>& RouteTrack();

// Puts section 1 at the start of Segment of the route's track and moves it Distance metres along
// it, which also sets its heading and pitch (the start position, the console's jump).
void PlaceHeadAtSegment(int32_t Segment, double Distance);

// x follows Target by Factor per second: x += (Target - x) * Factor / TicksPerSecond.
void SmoothTowards(double& X, double Target, double Factor);

// Placement of the second section and the cars behind the head, and the cars' slope force.
void PlaceTrain();
// Resistance, the force balance with the standstill rule and coupler slack, and the integration of
// acceleration, speed and distance.
void StepTrainDynamics();
