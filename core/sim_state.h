// Values of a run that the init procedure derives once and the simulation stages keep up to date:
// masses, the cars' brake state, the catenary last seen, the console's values. (Day and night, the
// contact-wire voltage and the weather are the world's.)
#pragma once

#include <cstdint>

#include "base/shared_value.h"

struct TSimState {
  // Set once by the init procedure.
  int32_t WagonsMass = 0;           // t, 55 per car (inertia and brake mass)
  int32_t LocoMassPerSection = 0;   // t, by model; 0 for an unknown model
  double TrainPipeVolume = 0.0;     // 10 per car
  int32_t DrawDistance = 750;       // m, 500 on a weak computer
  int32_t DuplicateElementId = 0;   // the last element id registered twice
  int32_t ExcessElementId = 0;      // the last element id above 9,000,000
  int32_t TrainDiagramCellWidth = 0;
  int32_t StartSegment = 0;         // StartMeter, or 1 when it lies outside the track

  // Engine console values: the console writes them, the process tick consumes them once.
  int32_t ConsoleSpeed = 0;  // km/h
  int32_t ConsoleHour = 0;   // 1..24
  int32_t ConsoleGoto = 0;   // track segment

  // The clock's seconds (hours and minutes are kept with the settings' ClockHour, ClockMinute).
  int32_t ClockSecond = 0;

  // Written by stage A.
  TShared<double> WagonBrakeMass = 0.0;  // t, read by the process tick's car brakes
  uint8_t LastCatenaryType = 0;
  TShared<double> CurrentCoordinate = 0.0;  // line coordinate of the head's segment; shown by F1
};

extern TSimState Sim;

// The car masses in the inertia, the slope force and the resistance.
inline constexpr int32_t WagonInertiaMass = 55;  // t
inline constexpr int32_t WagonWeight = 60;       // t

void ResetSimState();
