// The locomotive's air system: reservoirs and chambers (air volumes), electro-pneumatic valves
// with their own small volume, clickable cocks, and the air distributors of the sections and of
// the train. A model's load hook fills these tables; the air-flow primitives, the brake valves
// and the model's pneumatic step work on them by volume and cock id.
#pragma once

#include <cstdint>

#include "base/id_map.h"
#include "base/shared_value.h"
#include "base/table.h"

inline constexpr int32_t MaxVolumeId = 200'000;
inline constexpr int32_t MaxCockId = 110'000;

struct TAirVolume {
  int32_t Id = 0;
  float Volume = 0.0f;        // litres
  TShared<float> Pressure = 0.0f;  // bar (kgf/cm2)
  float OffPressure = 0.0f;   // the pressure switch opens at or above it, when above 0
  float OnPressure = 0.0f;    // the switch closes at or above it
  int32_t SwitchElement = 0;  // element of the pressure switch, 0 none
};

struct TAirPipe {
  TShared<uint8_t> Active = 0;  // valve open, set by every solve
  // Coil element that opens the valve; negative: open while the coil is NOT energised. Its
  // absolute value is also the id of the valve's own air volume.
  int32_t Id = 0;
  int32_t SourceVolume = 0;  // volume the valve fills from, 0 none
  int32_t CockId = 0;        // cock that must be at position 1 for the valve to fill, 0 none
  uint8_t Page = 0;
  TShared<uint8_t> Manual = 0;  // 1 while the user holds the valve open with the mouse (engine thread)
  int16_t X = 0;
  int16_t Y = 0;
  int16_t Angle = 0;  // picture rotation, degrees
  float Scale = 0.0f;
};

struct TCock {
  int32_t Id = 0;
  int16_t X = 0;  // centre of the picture
  int16_t Y = 0;
  TShared<int8_t> Position = 0;  // 0 closed, 1 open, up to MaxPosition
  uint8_t Kind = 0;     // picture rotation rule
  float Scale = 0.0f;
  uint8_t Page = 0;
  uint8_t MaxPosition = 0;
};

// Only Volume and Pressure of the six volumes are used.
struct TAirDistributor {
  TAirVolume BrakePipe;
  TAirVolume AuxReservoir;
  TAirVolume ReferenceChamber;
  TAirVolume ValveChamber;
  TAirVolume WorkingChamber;
  TAirVolume BrakeCylinder;
  // 1, 2 release, 3 lap, 5 service brake, 6 emergency; written by stage B, shown by the
  // information lines (F9)
  TShared<int32_t> Mode = 0;
  int32_t RelayState = 0;     // 1 cylinder follows the pneumatic part, 2 the working chamber
  int32_t CylinderState = 0;  // 1 venting, 2 holding, 3 filling (relay operation)
  int32_t EptMode = 0;        // 1 release, 2 lap, 3 brake
};

struct TAirTables {
  TTable<TAirVolume> AirVolumes;
  TIdMap<int32_t, 1, MaxVolumeId> VolumeIndex;
  TTable<TAirPipe> AirPipes;
  TTable<TCock> Cocks;  // the first cock registered is the train end cock
  TIdMap<int32_t, 1, MaxCockId> CockIndex;
  TAirDistributor TrainAirDistributor;  // the cars'
};

extern TAirTables Air;

void ResetAirTables();

// Lookups by id; the zero record for an id that was never registered.
inline TAirVolume& VolumeById(int64_t Id) { return Air.AirVolumes[Air.VolumeIndex[Id]]; }
inline TCock& CockById(int64_t Id) { return Air.Cocks[Air.CockIndex[Id]]; }
// The end cock of the train, which the instructor's "konc_kran" event closes.
inline TCock& TrainEndCock() { return Air.Cocks[1]; }

// Registries, called by the load hooks on the engine thread. Each returns the record it filled;
// the loaders set a volume's pressure switch fields right after the call.

// A volume id registered twice reaches the later record.
TAirVolume& AddAirVolume(int32_t Id, float Volume, float Pressure);

// Also creates the valve's own volume |Id| of 1 litre at pressure 0 (taking that id over when it
// exists).
TAirPipe& AddAirPipe(int32_t Id, int32_t SourceVolume, int32_t CockId, uint8_t Page, int16_t X,
                     int16_t Y, int16_t Angle, double Scale);

// Position above 1 or -1 is stored as 1, any other negative one as 0 (-Random(n) in the loaders
// draws a random start).
TCock& AddCock(int32_t Id, int16_t X, int16_t Y, int8_t Position, uint8_t Kind, uint8_t Page,
               double Scale, uint8_t MaxPosition);
