// The drawn vehicles: the own train's cars, the instructor's traffic train ahead on the own track,
// the oncoming train on the other track, and the other player's train as the server reports it.
//
// PlaceTrafficTrain runs in the init procedure and on "reset_traffic"; MoveTrafficTrain (offline)
// or UpdateNetworkTrain (network game) runs every process tick on the engine thread. The scenario
// step on the simulation thread also sets the traffic train's speed, and when an oncoming entry of
// the scenario is due while event 43 is 0 it hands the entry's number over (`DueOncomingEntry`);
// the oncoming train itself is the engine thread's alone, which fills it from that entry.
#pragma once

#include <array>
#include <cstdint>

#include "base/settings.h"
#include "base/run_values.h"
#include "base/shared_value.h"
#include "core/instructor_event_states.h"

struct TWagon {
  double X = 0, Y = 0, Z = 0;  // reference point on the track, m
  double Pitch = 0;            // radians
  double Heading = 0;          // degrees
  double Spacing = 0;          // gap to the next vehicle behind, m
  int32_t Texture = 0;
  int32_t NightTexture = 0;  // used at night when above 0
  int32_t Model = 0;
  std::array<float, 3> Pantograph1{};  // offset, base height, raise height (drawn when above 0)
  std::array<float, 3> Pantograph2{};
};

inline constexpr int32_t MaxTrafficVehicles = 15;

struct TTrafficTrain {
  uint16_t TrainNum = 0;  // the network train's number; 0 = none
  std::array<TWagon, MaxTrafficVehicles + 1> Vehicles{};  // 1..15, 1 at the head
  int8_t VehicleCount = 0;
  TShared<int32_t> Segment = 0;  // under vehicle 1; the scenario step reads it
  TShared<double> Speed = 0.0;   // m/s; the scenario step sets it
  double Step = 0;               // m per tick
  // The own train's traffic: 1 while it runs on the route's other track (runaway cars sent down the
  // track the train has crossed to), 0 on the route's own; the engine thread's.
  uint8_t Crossover = 0;
};

// The other player's train as the network receive thread last wrote it (the server's 16-byte
// record). Each field is whole; a record may be seen half-updated once.
struct TNetTrain {
  TShared<uint16_t> TrainNum = 0;  // 0 = no train
  TShared<int16_t> LocomotiveType = 0;
  TShared<uint16_t> Segment = 0;  // on the other track
  TShared<float> Speed = 0.0f;    // m/s
  TShared<uint8_t> WagonsAmount = 0;
};

extern TNetTrain NetTrain;

struct TTrafficState {
  std::array<TWagon, MaxWagons + 1> Wagons{};  // the own cars 1..WagonsAmount
  TTrafficTrain TrafficTrain;
  TTrafficTrain OncomingTrain;  // engine thread only
  // The scenario's oncoming entry that is due (0 none): set by stage A, taken and cleared by the
  // process tick once the line is free (TakeDueOncomingTrain).
  TShared<int8_t> DueOncomingEntry = 0;
};

extern TTrafficState Traffic;

inline constexpr double MultipleUnitSpeed = 22.0;       // m/s
inline constexpr double NetTrainMaxSpeed = 100.0;       // m/s; faster records are not taken

void ResetTrafficState();

// The oncoming train's states, those of event 43: none, filled and waiting to be placed ahead,
// running towards the own train.
inline constexpr int8_t OncomingIdle = 0, OncomingReleased = 1, OncomingRunning = 2;

// The oncoming train's state (event 43), read so that what its writer filled before setting it is
// seen (an acquire load).
int8_t OncomingState();
// Sets the oncoming train's state (event 43) after the train has been filled or let go, so that
// a reader of the state sees the train as filled (a release store).
void PublishOncomingState(int8_t State);

// The handles of object kind Name for a vehicle: model (a load error when it has none), texture,
// night texture.
void SetVehicleKind(TWagon& Vehicle, const char* Name);

void PlaceTrafficTrain();
// Engine thread: fills the oncoming train from the scenario's due entry and releases it (event 43
// to 1) when the line is free; MoveTrafficTrain does this first.
void TakeDueOncomingTrain();
void MoveTrafficTrain();
void UpdateNetworkTrain();
