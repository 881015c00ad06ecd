// The sound slots: every sound of the simulator plays through one of 30 numbered slots, slot k
// being OpenAL buffer k holding one WAV file and source k playing it. Slots 1-16 hold the common
// sounds, slots 17-30 the chosen locomotive's. Callers name a sound by its slot alone.
//
// Every procedure here may be called from the engine thread and from the simulation thread. With
// no audio device the run goes on silent: the slots keep their states and nothing is heard.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "devices/sound_backend.h"

inline constexpr int32_t SoundSlotCount = 30;

struct TSoundSlots {
  // The last play state applied to each slot 1..30 (1 playing, anything else stopped). Some
  // common slots keep another value: 1 the brake-valve mode, 3 the safety-device mode, 4 whether
  // the curve squeal plays, 7 the last rolling level, 10 the axle that clicked last at a rail
  // joint, 12 the wheel-brake mode. The locomotive loaders may preset entries.
  std::array<int32_t, SoundSlotCount + 1> SoundState{};
  double JointDistance = 0.0;  // Distance at the last rail-joint click, metres
  double FlatPhase = 0.0;      // travel since the last wheel-flat thump, metres
};

extern TSoundSlots Sounds;

// Back to the start of a run (the audio output is left as it is).
void ResetSoundSlots();

// Opens the audio output and fills slots 1-16 from Data\sound\. A sound file that is missing or
// unreadable is a load error and leaves its slot silent.
void InitSound();
// Loads a WAV file into a slot (the locomotive loaders use 17-30).
void LoadSound(std::string_view FileName, int32_t Slot, bool Looping, double Gain);
// Sets the gain when Gain >= 0, then plays (State 1) or stops (any other State) the slot, but
// only when State differs from the slot's last state: a looping sound is started once.
void SetSound(int32_t State, int32_t Slot, double Gain);
// Starts a slot from its beginning, restarting it when it plays; for one-shot sounds.
void PlaySound(int32_t Slot);
// The safety device: mode 1 whistles, 2 vents the brake pipe at Gain, 0 is silent.
void SetEpkSound(int32_t Mode, double Gain);
// The driver's brake valve No. 395: mode 0 release, 1 train, 2-3 silent, 4-6 venting.
void SetBrakeValveSound(int32_t Mode, double Gain);
// The brake shoes: rubbing while braking, a screech in the last metre per second, silent below
// 0.2 m/s.
void SetWheelBrakeSound(double BrakePressure, double WheelSpeed);
void PlayRelayClick(double Gain);
// The running sounds (rail joints, detonator, speedometer and rolling, wheel flat, curve squeal);
// every 0.1 s from the process tick.
void UpdateRunningSounds();
// Releases the slots and the audio output; nothing plays after it.
void DoneSound();

// The audio operations in use; nullptr puts OpenAL back. For tests.
void SetSoundBackend(const TSoundBackend* Backend);
// True while an audio device is open.
bool SoundDeviceOpen();
