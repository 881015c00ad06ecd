// The coupling of a locomotive's brake pipe to the train's, as every model's pneumatic step does
// it once per stage B (simulation thread): with the end cock open and no plug in the pipe the two
// pipes share their air by volume (15 litres of the locomotive's, 10 per car), and with no cars
// at all the open end vents the locomotive's pipe.
#pragma once

#include "core/air_tables.h"

// Sets `TrainPipeVolume` and moves the air between Pipe and the train distributor's brake pipe.
void CoupleTrainBrakePipe(bool EndCockOpen, TAirVolume& Pipe);
