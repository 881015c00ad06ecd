// The cab's rocking while the train runs: small rotations added to the current model transform,
// following the distance travelled, growing with speed, stronger on curves and different for each
// locomotive type. Every model's cab drawing calls it (engine thread, inside the frame) after
// placing the cab transform and before drawing its cab models. It draws nothing.
#pragma once

#include <cstdint>

// LocoId: the locomotive type code; Distance: metres travelled since the start; SpeedMs: the
// speed in m/s, not negative.
void SwayCab(int32_t LocoId, double Distance, double SpeedMs);
