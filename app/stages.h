// The bodies of the simulation thread's three stages.
#pragma once

// Stage A, about once a second.
void StepPerSecond();
// Stage B, every fourth tick: the circuits, then the traction motors.
void StepStageB();
// Stage C, every tick: the locomotive's per-tick step, section smoothing, the derived speeds.
void StepStageC();

