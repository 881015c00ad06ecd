#include "locos/chs4kvr/chs4kvr_hooks.h"

// Until the ChS4KVR model is built its hooks do nothing.

void Chs4kvrLoad() {}
void Chs4kvrFree() {}
void Chs4kvrPrepareToRun() {}
void Chs4kvrProcessControls() {}
void Chs4kvrStepPerSecond() {}
void Chs4kvrStepApparatus() {}
void Chs4kvrStepPneumatics() {}
void Chs4kvrStepPerTick() {}
void Chs4kvrDrawCab(int32_t /*ViewYaw*/, int32_t /*ViewPitch*/) {}
void Chs4kvrDrawPageOverlays() {}
