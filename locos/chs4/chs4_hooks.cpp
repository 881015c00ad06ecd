#include "locos/chs4/chs4_hooks.h"

#include "core/view_state.h"

// Until the ChS4 model is built its hooks do nothing but set where the driver's eye starts.

void Chs4Load() {
  View.DefaultEyeX = 0.0;
  View.DefaultEyeXWide = 0.15;
  View.DefaultViewYaw = -280;
}
void Chs4Free() {}
void Chs4PrepareToRun() {}
void Chs4ProcessControls() {}
void Chs4StepPerSecond() {}
void Chs4StepApparatus() {}
void Chs4StepPneumatics() {}
void Chs4StepPerTick() {}
void Chs4DrawCab(int32_t /*ViewYaw*/, int32_t /*ViewPitch*/) {}
void Chs4DrawPageOverlays() {}
