// The coupling of a locomotive's brake pipe to the train's, as every model's pneumatic step does
// it once per stage B (simulation thread): with the end cock open and no plug in the pipe the
// pipes share their air by volume (15 litres for each of the locomotive's sections, 10 per car),
// and with no cars at all the open end vents the leading section's pipe.
#pragma once

#include <span>

#include "core/air_tables.h"

// Sets `TrainPipeVolume` and moves the air between Pipe and the train distributor's brake pipe.
void CoupleTrainBrakePipe(bool EndCockOpen, TAirVolume& Pipe);

// The same for a locomotive of several sections, their brake pipes joined: Pipes lists them,
// the leading section's first; the train behind shares its air with all of them, and a train too
// short to hold more than the locomotive's pipes (or a closed end cock) leaves every pipe at the
// leading one's pressure. OpenEndOrifice vents the leading pipe when no car is coupled.
void CoupleTrainBrakePipes(bool EndCockOpen, std::span<TAirVolume* const> Pipes,
                           double OpenEndOrifice);
