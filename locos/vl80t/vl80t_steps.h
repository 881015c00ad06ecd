// The VL80t's stage hooks and the values they keep: the run-up state of the ten auxiliary
// machines and the line voltmeter's value. The hooks run on the simulation thread; the engine
// thread reads the voltmeter value for the cab's gauge.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"

// The machines by index: 0 and 1 the compressors of sections 1 and 2, then the four motor-fans,
// section 1 before section 2 for each (2 and 3 fan 1, ... 8 and 9 fan 4).
inline constexpr int32_t Vl80tAuxMachineCount = 10;

struct TVl80tStepState {
  // Run-up of each machine, 0 stopped to 1 full speed (simulation thread only).
  std::array<float, Vl80tAuxMachineCount> AuxMachineSpeed{};
  // The line voltmeter: the line voltage while its circuit carries current, else 0.
  TShared<float> LineVoltmeter{0.0f};
};

extern TVl80tStepState Vl80tStepState;

inline std::array<float, Vl80tAuxMachineCount>& Vl80tAuxMachineSpeed = Vl80tStepState.AuxMachineSpeed;
inline TShared<float>& Vl80tLineVoltmeter = Vl80tStepState.LineVoltmeter;

// Back to the start of a run: machines stopped, the voltmeter at 0.
void ResetVl80tStepState();

// The tap-changer portion of the apparatus step, for both sections: drive, clamp, contacts.
void Vl80tStepTapChangers();
