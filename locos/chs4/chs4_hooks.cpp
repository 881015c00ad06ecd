#include "locos/chs4/chs4_hooks.h"

// Until the ChS4 model is built its hooks do nothing.

void Chs4Load() {}
void Chs4Free() {}
void Chs4PrepareToRun() {}
void Chs4ProcessControls() {}
void Chs4StepPerSecond() {}
void Chs4StepApparatus() {}
void Chs4StepPneumatics() {}
void Chs4StepPerTick() {}
void Chs4DrawCab(int32_t /*ViewYaw*/, int32_t /*ViewPitch*/) {}
void Chs4DrawPageOverlays() {}
