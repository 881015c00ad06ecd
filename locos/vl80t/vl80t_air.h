// The VL80t's air system.
#pragma once

// Registers the air volumes, the cocks, the two pantograph valves and the cab's gauges (engine
// thread, once, in the load hook after the terminals and before the fault candidates).
void Vl80tLoadPneumatics();
