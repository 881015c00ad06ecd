// Traction motors and brake forces: after every completed circuit solve, each wheelset's wheel
// speed, motor force and current by its motor type's characteristic, the overload relays, the air
// and hand brakes with shoe heating and the ChS8's electric brake; then the locomotive's force
// sums, the bogies' motor voltages and voltage relays, the sections' energy counters and the
// pantograph contacts. Also the car brake force, the adhesion in force and the target current of
// the electro-pneumatic brake, which the process tick and the per-second step call.
//
// Forces in kN, speeds in km/h unless stated, currents in A, motor voltages in V, line in kV.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"

struct TTractionState {
  float ShoeHeat = 0.0f;  // the cars' brake shoes, one value for the whole train
  // 1 while the cars' wheels skid (2 is kept): set by the process tick, read by stage A.
  TShared<int32_t> WagonSkid = 0;
};

extern TTractionState Traction;

void ResetTractionState();

// Force factor by field-weakening step 0..5 of motor types 202 and 207; a step outside reads the
// nearest end.
float AcFieldFactor(int64_t Step);

// Force of one AC motor (types 202 and 207) before the per-wheelset divisions; Speed in m/s.
float TractionForceAc(float Position, float Speed, float FieldStep);
// Motor type 880 by running position; the third argument is not used.
float TractionForceVl80t(float RunningPosition, float SpeedKmh, float FieldStep);
// Motor type 882 by connection mode 1 or 2 and rheostat resistance; Speed in m/s.
float TractionForceVl82(uint8_t Mode, float Rheostat, float Speed, float FieldStep);
// Motor type 1462 by controller position 0..15.
float TractionForceM62(float Controller, float SpeedKmh);
float FieldWeakeningFactor(float FieldStep, float SpeedKmh, float Limit);
// Motor type 207 braking electrically: returns the wheelset's brake force and sets its current.
float ElectricBrakeForce(uint8_t Wheelset, float& Current, float SpeedKmh, float Excitation);
float Vl82MotorCurrent(uint8_t Mode, float Force, float SpeedKmh);
float MotorCurrentFromForce(float Force);
float BogieMotorVoltage(float LineVoltage, float TapPosition, float Current);

// Stage B, after a completed solve.
void StepTractionMotors();

// The brake force of one car (called by the process tick for every car).
double BrakeForce(double BrakeMass, double Pressure, double SpeedKmh, double CastIronShare,
                  double CompositeShare);
// The adhesion coefficient in force: Base, poor on the instructor's "adhesion", 0.6 with sand.
double CurrentAdhesion(double Base);
double EptCurrentTarget(int32_t Command, int32_t Wagons);
