#include "locos/chs8/chs8_hooks.h"

// The ChS8's stage steps are still to come; until then they do nothing.

void Chs8StepPerSecond() {}
void Chs8StepApparatus() {}
void Chs8StepPerTick() {}
