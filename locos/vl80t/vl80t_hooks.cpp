#include "locos/vl80t/vl80t_hooks.h"

// The load is in vl80t_load.cpp; until the rest of the VL80t is built its other hooks do nothing.

void Vl80tProcessControls() {}
void Vl80tStepPerSecond() {}
void Vl80tStepApparatus() {}
void Vl80tStepPneumatics() {}
void Vl80tStepPerTick() {}
