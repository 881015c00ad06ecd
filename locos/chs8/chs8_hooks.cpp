#include "locos/chs8/chs8_hooks.h"

// The ChS8's controls, preset and pneumatics are still to come; until then they do nothing.

void Chs8PrepareToRun() {}
void Chs8ProcessControls() {}
void Chs8StepPneumatics() {}
