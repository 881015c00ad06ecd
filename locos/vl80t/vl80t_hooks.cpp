#include "locos/vl80t/vl80t_hooks.h"

// The load is in vl80t_load.cpp, the stage steps in vl80t_steps.cpp and vl80t_per_second.cpp, the
// cab in vl80t_cab.cpp; until the VL80t's air system and keys are built these hooks do nothing.

void Vl80tProcessControls() {}
void Vl80tStepPneumatics() {}
