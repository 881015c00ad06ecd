// The driver's brake valves, the air distributors and the safety device.
#pragma once

#include <cstdint>

struct TSafetyDeviceState {
  uint8_t EpkHold = 0;   // 1 while the safety device holds the brake pipe
  uint8_t AlsnLamp = 0;  // cab-signal lamp 0..5
};

extern TSafetyDeviceState SafetyDevice;

void ResetSafetyDevice();
