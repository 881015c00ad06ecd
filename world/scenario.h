// The scenario file of a scenario run (`scenery` above 3): header overrides of the settings, the
// clock and departure time, the random-event levels, and the sections (timetable, restrictions,
// briefing, faults, static objects, removal and oncoming traffic, extra kinds, troubles by place).
//
// LoadScenario runs once in the init procedure on the engine thread, before the simulation thread
// starts. Afterwards the scenario step (stage A, simulation thread) advances the indices and
// records the timetable; the fields it writes that the engine thread may read are shared fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_value.h"
#include "base/table.h"

struct TTimetableEntry {
  int32_t Segment = 0;
  double Arrival = 0;                   // planned, fraction of a day
  TShared<double> ActualArrival = 0.0;  // 0 until recorded
  double Departure = 0;
  TShared<double> ActualDeparture = 0.0;
  std::string StationName;  // at most 25 characters
};

inline constexpr int32_t MaxOncomingVehicles = 15;

struct TSceneryOncomingTraffic {
  double Time = 0;     // start, seconds since midnight
  TShared<double> Elapsed = 0.0;  // seconds since the start, kept by the scenario step; shown by the overlay
  float Speed = 0;     // m/s
  int32_t Coordinate = 0;  // line coordinate, m
  std::array<std::string, MaxOncomingVehicles + 1> VehicleNames;  // 1..15: object kinds
  std::array<float, MaxOncomingVehicles + 1> VehicleValues{};     // spacing to the one before, m
  uint8_t VehicleCount = 0;
};

struct TScenarioTrouble {
  int16_t Segment = 0;
  uint8_t EventIndex = 0;  // instructor event number
  uint8_t Value = 0;       // the state it gets
};

inline constexpr int32_t MaxRestrictionTexts = 20;
inline constexpr int32_t MaxBriefingLines = 127;
inline constexpr int32_t MaxOncomingEntries = 127;   // the index is a signed byte
inline constexpr int32_t MaxScenarioTroubles = 255;  // the count is a byte
inline constexpr int32_t RandomEventLevelCount = 10;

struct TScenarioState {
  std::vector<std::string> BriefingLines;     // shown in the briefing box; at most 127
  std::vector<std::string> RestrictionTexts;  // speed restrictions, below the briefing; at most 20
  TTable<TTimetableEntry> Timetable;
  TShared<int32_t> TimetableIndex = 1;  // the entry the train reaches next
  TTable<TSceneryOncomingTraffic> OncomingTraffic;
  TShared<int8_t> OncomingTrafficIndex = 0;  // the entry in force; 0 none
  TTable<int16_t> RemovalSegments;
  TTable<int16_t> RemovalSpeeds;          // km/h
  TShared<int16_t> RemovalIndex = 0;      // the row in force; 0 none
  TTable<TScenarioTrouble> ScenarioTroubles;
  double DepartureTime = 0;  // seconds since midnight
  std::array<int16_t, RandomEventLevelCount + 1> RandomEventLevels{};  // 1..10
};

extern TScenarioState Scenario;

void ResetScenarioState();

// Reads routes\<RoutePath>\scenaries\<SceneryName>. Every fault of the file is a load error naming
// the file, the line and the field; a bad header applies none of its fields, a bad data line is
// skipped, and the rest is read.
void LoadScenario();

// A time of day "hh.mm" or "hh.mm.ss" as a fraction of a day; false when malformed or out of range.
bool ParseScenarioTime(std::string_view Text, double& Day);
