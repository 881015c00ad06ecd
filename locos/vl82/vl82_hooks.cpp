#include "locos/vl82/vl82_hooks.h"

// The hooks of the VL82's steps, controls and console: they do nothing until those are built. The
// load is in vl82_load.cpp, the cab, running gear and page overlays in vl82_cab.cpp.

void Vl82Free() {}
void Vl82PrepareToRun() {}
void Vl82ProcessControls() {}
void Vl82StepPerSecond() {}
void Vl82StepApparatus() {}
void Vl82StepPerTick() {}
