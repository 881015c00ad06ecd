#include "locos/chs8/chs8_hooks.h"

// Until the ChS8 model is built its hooks do nothing.

void Chs8Load() {}
void Chs8Free() {}
void Chs8PrepareToRun() {}
void Chs8ProcessControls() {}
void Chs8StepPerSecond() {}
void Chs8StepApparatus() {}
void Chs8StepPneumatics() {}
void Chs8StepPerTick() {}
void Chs8DrawRunningGear(uint8_t /*Section*/) {}
void Chs8DrawCab(float /*ViewYaw*/, float /*ViewPitch*/) {}
void Chs8DrawPageOverlays() {}
