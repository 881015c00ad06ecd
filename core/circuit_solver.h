// The circuit solver: every fourth tick (stage B) the locomotive's apparatus and pneumatic steps,
// then the netlist is solved.
#pragma once

void StepCircuits();
