// The coupling of a locomotive's brake pipe to the train's, as every model's pneumatic step does
// it once per stage B (simulation thread): with the end cock open and no plug in the pipe the
// pipes share their air by volume (15 litres for each section's pipe, 10 per car), and with no cars
// at all the open end vents the leading section's pipe. A two-section locomotive's second pipe
// always follows the first, and is mixed in with it only when the train's pipe is the larger.
#pragma once

#include "core/air_tables.h"

// Sets `TrainPipeVolume` and moves the air between Pipe and the train distributor's brake pipe.
void CoupleTrainBrakePipe(bool EndCockOpen, TAirVolume& Pipe);

// The same for a locomotive of two sections, Pipe1 the leading section's.
void CoupleTrainBrakePipes(bool EndCockOpen, TAirVolume& Pipe1, TAirVolume& Pipe2);
