// The process tick (40 per simulated second) and the train dynamics it integrates.
#pragma once

#include <cstdint>

#include "base/shared_value.h"
#include "base/table.h"

struct TTrackSegment;

// The track the route runs on: track 1 on route 1, track 2 otherwise.
const TTable<TTrackSegment>& RouteTrack();

// Puts section 1 at the start of Segment of the route's track and moves it Distance metres along
// it, which also sets its heading and pitch (the start position, the console's jump).
void PlaceHeadAtSegment(int32_t Segment, double Distance);

// x follows Target by Factor per second: x += (Target - x) * Factor / TicksPerSecond.
void SmoothTowards(double& X, double Target, double Factor);
void SmoothTowards(TShared<double>& X, double Target, double Factor);

// Once per tick: takes the results of the last finished traction step (the two force sums into
// `TickTractionForce` and `TickLocoBrakeForce`, the wheel speeds for the wheel angles) while
// `MotorsReady` is set, as one consistent set. True when this tick took a fresh set; otherwise the
// tick keeps the forces it took last and the wheels do not turn.
bool TakeMotorResults(double* WheelSpeeds, int32_t Capacity);

// Placement of the second section and the cars behind the head, and the cars' slope force.
void PlaceTrain();
// Resistance, the force balance with the standstill rule and coupler slack, and the integration of
// acceleration, speed and distance.
void StepTrainDynamics();
