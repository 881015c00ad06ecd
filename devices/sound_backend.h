// The sound slots' audio operations (TSoundBackend, base/sound_slots.h) on OpenAL, with ALUT
// opening the device and reading WAV files.
#pragma once

#include <cstdint>

#include "base/sound_slots.h"

extern const TSoundBackend OpenAlSoundBackend;

// The OpenAL source name of a slot (0 before the slots exist), for checks against the device.
uint32_t OpenAlSource(int32_t Slot);
