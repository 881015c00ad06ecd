#include "locos/m62/m62_hooks.h"

// Until the M62 model is built its hooks do nothing.

void M62Load() {}
void M62Free() {}
void M62PrepareToRun() {}
void M62ProcessControls() {}
void M62StepPerSecond() {}
void M62StepApparatus() {}
void M62StepPneumatics() {}
void M62StepPerTick() {}
void M62DrawCab(float /*ViewYaw*/, float /*ViewPitch*/) {}
void M62DrawPageOverlays() {}
