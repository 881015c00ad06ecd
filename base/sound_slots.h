// The sound slots' state and the procedures that play them: every sound of the simulator plays
// through one of 30 numbered slots, slot k being buffer k holding one WAV file and source k playing
// it. Slots 1-16 hold the common sounds, slots 17-30 the chosen locomotive's. Callers name a sound
// by its slot alone. The physics and the models' steps play their sounds here; the loading of the
// sounds, the audio device and the running sounds are devices/sound.h's.
//
// Every procedure here may be called from the engine thread and from the simulation thread. With
// no audio device the run goes on silent: the slots keep their states and nothing is heard.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>

inline constexpr int32_t SoundSlotCount = 30;

// The audio operations the sound slots use, one slot being buffer k and source k. The program
// plays through OpenAL (devices/sound_backend.h); a test may put its own operations in place to
// watch what the slots do.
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

// The common slots that the procedures here and the running sounds play by name.
enum : int32_t {
  SlotBrakeValveRelease = 1,
  SlotBrakeValveTrain = 2,
  SlotEpkWhistle = 3,
  SlotCurve = 4,
  SlotBrakeValveVent = 5,
  SlotSpeedometer = 6,
  SlotRolling = 7,
  SlotDetonator = 8,
  SlotWheelFlat = 9,
  SlotRailJoint = 10,
  SlotRelay = 11,
  SlotShoesRub = 12,
  SlotShoesScreech = 13,
  SlotEpkVent = 14,
};

// One lock for the slots: the engine thread and the simulation thread both play sounds, and a
// state test followed by its play must not interleave with another caller's.
extern std::mutex SoundLock;
// The operations of the open audio device, nullptr while none is open. Written under SoundLock
// by the device's opening and closing (devices/sound.cpp).
extern const TSoundBackend* OpenSoundBackend;

bool IsSoundSlot(int32_t Slot);
// The audio calls on one slot, with SoundLock held; nothing while no device is open.
void SlotGain(int32_t Slot, double Value);
void SlotPlay(int32_t Slot);
void SlotStop(int32_t Slot);
void SlotPlayOrStop(int32_t Slot, bool Playing);

// A run with no ears (the headless program in a sweep) may ask for every play to be written to
// File, one line "play <slot>" each, whether or not an audio device is open; nullptr: none. The
// file is the caller's; it is written with SoundLock held, and flushed by the line.
void LogSoundPlays(std::FILE* File);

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
