// Traction motors and brake forces.
#pragma once

#include <cstdint>

// Stage B, after a solve: the motors' forces and currents, TractionForce and LocoBrakeForce.
void StepTractionMotors();
// Brake force (kN) of a car of brake mass Mass (t) at cylinder pressure Pressure and speed
// SpeedKmh, with the shares of cast-iron (CompoundRest) and composite (CompoundPercent) shoes.
double BrakeForce(double Mass, double Pressure, double SpeedKmh, double CompoundRest,
                  double CompoundPercent);
// The adhesion coefficient in effect for the base value Adhesion.
double CurrentAdhesion(double Adhesion);

// 1 while the cars' wheels are skidding.
extern uint8_t WagonSkid;
