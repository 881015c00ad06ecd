// The audio operations the sound slots use, one slot being buffer k and source k. The program
// plays through OpenAL with ALUT opening the device and reading WAV files; a test may put its own
// operations in place to watch what the slots do.
#pragma once

#include <cstdint>

struct TSoundBackend {
  bool (*Open)();                     // opens the default device and makes a context current
  void (*Close)();                    // destroys the context and closes the device
  void (*CreateSlots)(int32_t Count);  // buffers and sources 0..Count-1
  void (*DeleteSlots)();              // the sources, then the buffers
  bool (*FillBuffer)(int32_t Slot, const char* File);  // false when File is not a readable WAV
  void (*AttachBuffer)(int32_t Slot);
  void (*SetGain)(int32_t Slot, float Gain);
  void (*SetLooping)(int32_t Slot);
  void (*ResetMotion)(int32_t Slot, bool Position);  // pitch 1, no velocity (and position 0)
  void (*Play)(int32_t Slot);  // restarts a source that is playing
  void (*Stop)(int32_t Slot);
};

extern const TSoundBackend OpenAlSoundBackend;

// The OpenAL source name of a slot (0 before the slots exist), for checks against the device.
uint32_t OpenAlSource(int32_t Slot);
