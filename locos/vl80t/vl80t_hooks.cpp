#include "locos/vl80t/vl80t_hooks.h"

// The load is in vl80t_load.cpp, the stage hooks in vl80t_steps.cpp and vl80t_per_second.cpp;
// until the rest of the VL80t is built its other hooks do nothing.

void Vl80tFree() {}
void Vl80tPrepareToRun() {}
void Vl80tProcessControls() {}
void Vl80tStepPneumatics() {}
void Vl80tDrawRunningGear(uint8_t /*Section*/) {}
void Vl80tDrawCab(float /*ViewYaw*/, float /*ViewPitch*/) {}
void Vl80tDrawPageOverlays() {}
