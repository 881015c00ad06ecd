// The wayside signals along both tracks and the cab-signal code the own train receives.
//
// LoadSignals runs once in the init procedure (engine thread) and places the signals by walking
// each track. UpdateSignalAspects (offline) and UpdateSignalLamps (network game) run in the
// process tick on the engine thread every 201 ticks; they write the aspects and codes here and the
// code into World.AlsnCode. In a network game the receive thread writes State at any time, so
// State is a shared field; everything else is the engine thread's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/shared_value.h"

inline constexpr int32_t MaxSignals = 500;
inline constexpr int32_t MaxBlockSegments = 500;

// Aspects (State).
inline constexpr int32_t AspectDark = 0;
inline constexpr int32_t AspectRed = 1;
inline constexpr int32_t AspectYellow = 2;
inline constexpr int32_t AspectGreenYellow = 3;  // green; green and yellow with RouteLetter "4"
inline constexpr int32_t AspectGreen = 4;
inline constexpr int32_t AspectTwoYellows = 20;
inline constexpr int32_t AspectUpperFlashing = 21;  // upper yellow flashing and lower yellow
inline constexpr int32_t AspectYellowFlashing = 22;

struct TSvetofor {
  double X = 0, Y = 0, Z = 0;           // mast, m
  double Pitch = 0, Yaw = 0, Roll = 0;  // degrees; Roll always 0
  std::string Kind;                     // its characters select behaviour and model
  std::string RouteLetter;              // "Y", "I" and "4" have meanings
  TShared<int32_t> State = AspectRed;   // the network receiver writes it too
  int32_t Code = 1;  // cab code in the block leading up to it: 0 none, 1 red-yellow, 2 yellow, 3 green
  // The block section leading up to the signal, as segment numbers minus one.
  std::array<int32_t, MaxBlockSegments + 1> BlockSegments{};  // 1..BlockSegmentCount
  int32_t BlockSegmentCount = 0;
  std::string PlateText;  // one character per plate
  uint8_t Free = 0;       // 1 when the block counted clear at the last update
};

struct TSignalState {
  std::array<TSvetofor, MaxSignals + 1> Signals{};  // 1..SignalCount; 0 unused
  int16_t SignalCount = 0;
  int16_t Track1SignalCount = 0;  // signals 1..Track1SignalCount stand on track 1
  int32_t SignalEnterModel = 0;
  int32_t SignalExitModel = 0;
  int32_t SignalLineModel = 0;
  int32_t SignalPredModel = 0;
  int32_t SignalTexture = 0;
};

extern TSignalState Signalling;

void ResetSignalState();

// Reads RouteDir + "\svetofor1.dat" (track 1, increasing segments) and RouteDir + "\svetofor2.dat"
// (track 2, decreasing), places the signals and looks up their models and texture. A line that
// cannot be placed is a load error naming the file and the line, and is skipped.
void LoadSignals(std::string_view RouteDir);

// The signals of the own route: First..Last, empty (First > Last) when the route has none.
void SignalRouteRange(int32_t& First, int32_t& Last);

// The character of Text at 1-based Pos, or 0 when Text has no such character.
char KindChar(std::string_view Text, size_t Pos);

// Every 201 ticks offline: the automatic block over the own route's signals, then the cab code.
void UpdateSignalAspects();
// Every 201 ticks in a network game: the codes from the aspects the server sent, then the cab code.
void UpdateSignalLamps();
