// The VL80t's air system: its records in the shared air and gauge tables, as constant tables the
// loader walks, and the ids its pneumatic step works on.
#pragma once

#include <array>
#include <cstdint>

#include "locos/common/load_rows.h"
#include "locos/vl80t/vl80t_load.h"

inline constexpr int32_t Vl80tEqualizingReservoir = 1;  // of the driver's brake valve No. 395
inline constexpr int32_t Vl80tBrakePipeGauge = 2;       // section 1's brake pipe, copied for its gauge
inline constexpr int32_t Vl80tBrakeCylinders = 17;      // the eight wheelsets' cylinders

// The cocks by role. The train end cock is registered first: it is the one the instructor's end-cock
// event closes.
inline constexpr int32_t Vl80tTrainEndCock = 22;  // couples section 1's brake pipe to the train's
inline constexpr int32_t Vl80tEpkPipeCock = 41;   // the EPK valve may vent the brake pipe
inline constexpr int32_t Vl80tEpkChamberCock = 51;  // the EPK chamber recovers from the main reservoir
inline constexpr int32_t Vl80tFreeEndCock = 21;   // vents section 1's brake pipe at the free end
inline constexpr int32_t Vl80tBrakeValveCock = 31;  // joins the driver's brake valve to the brake pipe

inline constexpr std::array<TVolumeRow, 4> Vl80tVolumes{{
    {Vl80tEqualizingReservoir, 20.0f, 5.0f},
    {Vl80tBrakePipeGauge, 10.0f, 5.0f},
    {Vl80tMainReservoir, 1800.0f, 7.0f},
    {Vl80tBrakeCylinders, 40.0f, 0.0f},
}};

// Id, start, draw, kind, page, X, Y, scale; all two-position.
inline constexpr std::array<TCockRow, 5> Vl80tCocks{{
    {Vl80tTrainEndCock, 0, 0, 0, 1, 1894, 346, 0.15f},
    {Vl80tEpkPipeCock, 1, 0, 1, 0, 0, 0, 1.0f},
    {Vl80tEpkChamberCock, 1, 0, 1, 0, 0, 0, 1.0f},
    {Vl80tFreeEndCock, 0, 0, 0, 1, 63, 346, 0.15f},
    {Vl80tBrakeValveCock, 0, 0, 1, 2, 1144, 402, 1.1f},
}};

// The pantograph valves of sections 1 and 2, fed from the main reservoir, without cock: each makes
// the pantograph volume of its id, which the section records name.
inline constexpr std::array<TValveRow, 2> Vl80tValves{{
    {24501, Vl80tMainReservoir, 0, 0, 0, 0, 0, 1.0f},
    {24502, Vl80tMainReservoir, 0, 0, 0, 0, 0, 1.0f},
}};

// The 3D cab's gauges in the order the cab draws them; the model's own quantity is the line
// voltmeter.
inline constexpr std::array<TGaugeRow, 7> Vl80tGauges{{
    {gsVolume, Vl80tEqualizingReservoir, 2, 0, 0, 0, 0.5f, 15},
    {gsVolume, Vl80tBrakePipeGauge, 2, 0, 0, 0, 0.5f, 15},
    {gsVolume, Vl80tMainReservoir, 2, 0, 0, 0, 0.5f, 15},
    {gsVolume, Vl80tBrakeCylinders, 2, 0, 0, 0, 0.5f, 15},
    {gsMotorCurrent, 1, 1, 0, 0, 0, 0.0f, 3},
    {gsMotorCurrent, 8, 1, 0, 0, 0, 0.0f, 3},
    {gsOwn, 0, 1, 0, 0, 0, 0.0f, 3},
}};

// Registers the air volumes, the cocks, the two pantograph valves and the cab's gauges (engine
// thread, once, in the load hook after the terminals and before the fault candidates).
void Vl80tLoadPneumatics();

// The driver's controller position as the safety device takes it, one byte: the momentary position
// -1 arrives as 255, and 0 stays 0.
inline constexpr uint8_t Vl80tControllerByte(int8_t Position) {
  return static_cast<uint8_t>(Position < 0 ? 256 + Position : Position);
}
