// The sounds of the run: the audio device, the WAV files loaded into the sound slots
// (base/sound_slots.h, which also plays them) and the running sounds of the process tick.
//
// Every procedure here may be called from the engine thread and from the simulation thread. With
// no audio device the run goes on silent: the slots keep their states and nothing is heard.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/sound_slots.h"
#include "devices/sound_backend.h"

// Back to the start of a run (the audio output is left as it is).
void ResetSoundSlots();

// Opens the audio output and fills slots 1-16 from Data\sound\. A sound file that is missing or
// unreadable is a load error and leaves its slot silent.
void InitSound();
// Loads a WAV file into a slot (the locomotive loaders use 17-30).
void LoadSound(std::string_view FileName, int32_t Slot, bool Looping, double Gain);
// The running sounds (rail joints, detonator, speedometer and rolling, wheel flat, curve squeal);
// every 0.1 s from the process tick.
void UpdateRunningSounds();
// Releases the slots and the audio output; nothing plays after it.
void DoneSound();

// The audio operations in use; nullptr puts OpenAL back. For tests.
void SetSoundBackend(const TSoundBackend* Backend);
// True while an audio device is open.
bool SoundDeviceOpen();
