#include "locos/vl82/vl82_hooks.h"

// Until the VL82 model is built its hooks do nothing.

void Vl82Load() {}
void Vl82Free() {}
void Vl82PrepareToRun() {}
void Vl82ProcessControls() {}
void Vl82StepPerSecond() {}
void Vl82StepApparatus() {}
void Vl82StepPneumatics() {}
void Vl82StepPerTick() {}
void Vl82DrawRunningGear(uint8_t /*Section*/) {}
void Vl82DrawCab(float /*ViewYaw*/, float /*ViewPitch*/) {}
void Vl82DrawPageOverlays() {}
