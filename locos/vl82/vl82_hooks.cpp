#include "locos/vl82/vl82_hooks.h"

// The hooks of the VL82's steps: they do nothing until those are built. The load is in
// vl82_load.cpp, the cab, running gear and page overlays in vl82_cab.cpp, the controls and the
// preset in vl82_controls.cpp, the console and the exit hook in vl82_console.cpp.

void Vl82StepPerSecond() {}
void Vl82StepApparatus() {}
void Vl82StepPneumatics() {}
void Vl82StepPerTick() {}
