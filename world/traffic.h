// The drawn vehicles: the own train's cars, the instructor's traffic train and the oncoming train.
#pragma once

#include <array>
#include <cstdint>

#include "core/settings.h"

struct TWagon {
  double X = 0, Y = 0, Z = 0;  // reference point on the track, m
  double Pitch = 0;            // radians
  double Heading = 0;          // degrees
  double Spacing = 0;          // gap to the next vehicle behind, m
  int32_t Texture = 0;
  int32_t NightTexture = 0;  // used at night when above 0
  int32_t Model = 0;
  std::array<float, 3> Pantograph1{};  // offset, base height, raise height
  std::array<float, 3> Pantograph2{};
};

inline constexpr int32_t MaxTrafficVehicles = 15;

struct TTrafficTrain {
  uint16_t TrainNum = 0;
  std::array<TWagon, MaxTrafficVehicles + 1> Vehicles{};  // 1..15, 1 at the head
  int8_t VehicleCount = 0;
  int32_t Segment = 0;
  double Speed = 0;  // m/s
  double Step = 0;   // m per tick
};

struct TTrafficState {
  std::array<TWagon, MaxWagons + 1> Wagons{};  // the own cars 1..WagonsAmount
  TTrafficTrain TrafficTrain;
  TTrafficTrain OncomingTrain;
};

extern TTrafficState Traffic;

void ResetTrafficState();
void PlaceTrafficTrain();
void MoveTrafficTrain();
void UpdateNetworkTrain();

// ---- The other player's train as the server sends it, 16 bytes on the wire, read by
// `UpdateNetworkTrain` and the frame. The traffic module's own `TNetTrain` and `NetTrain` take
// the place of this block. ----
struct TNetTrain {
  uint16_t TrainNum = 0;        // 0: no train
  uint16_t LocomotiveType = 0;
  uint16_t Segment = 0;         // segment of the other track
  uint16_t Unused1 = 0;
  float Speed = 0.0f;           // m/s
  uint8_t WagonsAmount = 0;
  std::array<uint8_t, 3> Unused2{};
};
static_assert(sizeof(TNetTrain) == 16);

extern TNetTrain NetTrain;
// ---- end of the network client's block ----
