#include "core/brake_valves.h"

// The valves and the safety device step with the air system; until then their state stays as at
// start.
TSafetyDeviceState SafetyDevice;

void ResetSafetyDevice() { SafetyDevice = TSafetyDeviceState{}; }
