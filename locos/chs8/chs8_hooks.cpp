#include "locos/chs8/chs8_hooks.h"

// The ChS8's drives (controls, preset and steps) are still to come; until then they do nothing.

void Chs8PrepareToRun() {}
void Chs8ProcessControls() {}
void Chs8StepPerSecond() {}
void Chs8StepApparatus() {}
void Chs8StepPneumatics() {}
void Chs8StepPerTick() {}
