#include "locos/vl82/vl82_hooks.h"

// The hook of the VL82's pneumatics step: it does nothing until it is built. The load is in
// vl82_load.cpp, the cab, running gear and page overlays in vl82_cab.cpp, the steps in
// vl82_steps.cpp and vl82_per_second.cpp, the controls and the preset in vl82_controls.cpp, the
// console and the exit hook in vl82_console.cpp.

void Vl82StepPneumatics() {}
