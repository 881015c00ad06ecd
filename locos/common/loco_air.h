// Air steps that several models' pneumatic steps share, once per stage B (simulation thread): the
// auxiliary brake valve No. 254 on the locomotive's brake cylinders, and the main reservoir's leak
// with its safety valve. The engine thread moves the valve's handle while they run.
#pragma once

#include "core/air_tables.h"

// The locomotive's brake cylinders follow the higher of the valve No. 254 handle's setting and the
// automatic brake of the leading section's distributor, refilled from the main reservoir; in the
// handle's release position (-1) that distributor's cylinder is emptied too.
void StepLocomotiveBrake(TAirVolume& MainReservoir, TAirDistributor& Leading, TAirVolume& Cylinders);

// The main reservoir leaks through LeakOrifice; above 10.0 its safety valve then sounds (common
// sound slot 8, restarted every step it blows) and blows off through ValveOrifice.
void VentMainReservoir(TAirVolume& MainReservoir, double LeakOrifice, double ValveOrifice);
