// Air steps that several models' stage steps share (simulation thread): the compressor
// governors, the auxiliary brake valve No. 254 on the locomotive's brake cylinders, and the main
// reservoir's leak with its safety valve. The engine thread moves the valve's handle while they
// run.
#pragma once

#include <cstdint>

#include "core/air_tables.h"

// A pressure governor: its contact Element closes while air volume Volume holds less than Low and
// opens above High; between the limits it stays as it was. Each model gives its own rows.
struct TGovernorRow {
  int32_t Element, Volume;
  float Low, High;
};
void StepGovernor(const TGovernorRow& G);

// The contacts that tell the circuits how the brakes stand: Handle closed while the driver's brake
// valve's handle is below 6 (a braking position), Applying while section 1's distributor has its
// auxiliary reservoir more than 0.05 above the brake pipe, Released while that distributor's
// cylinder holds less than 0.6.
struct TBrakeContactsRow {
  int32_t Handle, Applying, Released;
};
void StepBrakeContacts(const TBrakeContactsRow& C);

// The locomotive's brake cylinders follow the higher of the valve No. 254 handle's setting and the
// automatic brake of the leading section's distributor, refilled from the main reservoir; in the
// handle's release position (-1) that distributor's cylinder is emptied too.
void StepLocomotiveBrake(TAirVolume& MainReservoir, TAirDistributor& Leading, TAirVolume& Cylinders);

// The main reservoir leaks through LeakOrifice; above 10.0 its safety valve then sounds (common
// sound slot 8, restarted every step it blows) and blows off through ValveOrifice.
void VentMainReservoir(TAirVolume& MainReservoir, double LeakOrifice, double ValveOrifice);
