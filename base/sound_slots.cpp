/*
 * Turns sound requests into calls on the open audio device, each request holding SoundLock
 * throughout. Procedures that drive several slots keep their mode in one slot's SoundState entry
 * and start or stop sources only when it changes. Gain is set before that test, so loudness can
 * follow a steady mode. The Slot helpers take no lock, because SoundLock is not recursive and
 * their callers already hold it.
 */
#include "base/sound_slots.h"

#include <cmath>

TSoundSlots Sounds;
std::mutex SoundLock;
const TSoundBackend* OpenSoundBackend = nullptr;

namespace {
std::FILE* PlayLog = nullptr;
}

void LogSoundPlays(std::FILE* File) {
  std::lock_guard lock(SoundLock);
  PlayLog = File;
}

bool IsSoundSlot(int32_t Slot) { return Slot >= 1 && Slot <= SoundSlotCount; }

void SlotGain(int32_t Slot, double Value) {
  if (OpenSoundBackend) OpenSoundBackend->SetGain(Slot, static_cast<float>(Value));
}
void SlotPlay(int32_t Slot) {
  if (PlayLog) {
    std::fprintf(PlayLog, "play %d\n", static_cast<int>(Slot));
    std::fflush(PlayLog);
  }
  if (OpenSoundBackend) OpenSoundBackend->Play(Slot);
}
void SlotStop(int32_t Slot) {
  if (OpenSoundBackend) OpenSoundBackend->Stop(Slot);
}
void SlotPlayOrStop(int32_t Slot, bool Playing) { Playing ? SlotPlay(Slot) : SlotStop(Slot); }

void SetSound(int32_t State, int32_t Slot, double GainValue) {
  std::lock_guard lock(SoundLock);
  if (!IsSoundSlot(Slot)) return;
  if (GainValue >= 0) SlotGain(Slot, GainValue);
  if (State == Sounds.SoundState[Slot]) return;
  Sounds.SoundState[Slot] = State;
  SlotPlayOrStop(Slot, State == 1);
}

// Leaves SoundState alone, so a later SetSound still compares with the state stored before.
void PlaySound(int32_t Slot) {
  std::lock_guard lock(SoundLock);
  if (IsSoundSlot(Slot)) SlotPlay(Slot);
}

void SetEpkSound(int32_t Mode, double GainValue) {
  std::lock_guard lock(SoundLock);
  if (Mode == 2) SlotGain(SlotEpkVent, GainValue);
  if (Mode == Sounds.SoundState[SlotEpkWhistle]) return;
  Sounds.SoundState[SlotEpkWhistle] = Mode;
  SlotPlayOrStop(SlotEpkWhistle, Mode == 1);
  SlotPlayOrStop(SlotEpkVent, Mode == 2);
}

void SetBrakeValveSound(int32_t Mode, double GainValue) {
  std::lock_guard lock(SoundLock);
  // With a gain of 0.5, mode 4 sets the vent to 0.1 and mode 5 to 0.4.
  if (Mode == 0)
    SlotGain(SlotBrakeValveRelease, GainValue);
  else
    SlotGain(SlotBrakeValveVent, GainValue * (Mode == 4 ? 0.2 : Mode == 5 ? 0.8 : 1.0));
  if (Mode == Sounds.SoundState[SlotBrakeValveRelease]) return;
  Sounds.SoundState[SlotBrakeValveRelease] = Mode;
  SlotPlayOrStop(SlotBrakeValveRelease, Mode == 0);
  SlotPlayOrStop(SlotBrakeValveTrain, Mode == 1);
  SlotPlayOrStop(SlotBrakeValveVent, Mode >= 4);
}

void SetWheelBrakeSound(double BrakePressure, double WheelSpeed) {
  std::lock_guard lock(SoundLock);
  int32_t mode = BrakePressure > 0.3 ? 1 : 0;
  // Screech needs braking first: pressure 0.5 gives mode 1, speed 0.6 makes it 2, and speed 0.2
  // then silences it.
  if (mode == 1 && std::abs(WheelSpeed) < 1.0) mode = 2;
  if (std::abs(WheelSpeed) <= 0.2) mode = 0;
  SlotGain(SlotShoesRub, BrakePressure / 20.0);
  if (mode == Sounds.SoundState[SlotShoesRub]) return;
  Sounds.SoundState[SlotShoesRub] = mode;
  SlotPlayOrStop(SlotShoesRub, mode == 1);
  SlotPlayOrStop(SlotShoesScreech, mode == 2);
}

// Keeps no state, so every call plays the click again.
void PlayRelayClick(double GainValue) {
  std::lock_guard lock(SoundLock);
  SlotGain(SlotRelay, GainValue);
  SlotPlay(SlotRelay);
}
