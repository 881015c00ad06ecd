#include "core/traction.h"

uint8_t WagonSkid = 0;

// The motors and the shoes exert no force until the traction step is built.
void StepTractionMotors() {}

double BrakeForce(double /*Mass*/, double /*Pressure*/, double /*SpeedKmh*/, double /*CompoundRest*/,
                  double /*CompoundPercent*/) {
  return 0.0;
}

double CurrentAdhesion(double Adhesion) { return Adhesion; }
