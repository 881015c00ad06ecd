/*
 * Plays numbered sound slots through OpenAL, each slot pairing one buffer, which holds the
 * samples, with one source, which plays them. SlotCount gates everything: it is 0 before the slots
 * are created and after they are deleted, and calls on a slot then do nothing. Slots must be
 * created with the device open, and a buffer is filled before it is attached. The arrays have no
 * lock of their own; devices/sound.cpp calls in with SoundLock held.
 */
#include "devices/sound_backend.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <array>
#include <cstdlib>

namespace {

// Numbers 0-30, which takes in the locomotive loaders' highest slot, 30.
constexpr int32_t MaxSlots = 31;
std::array<ALuint, MaxSlots> Buffers{};
std::array<ALuint, MaxSlots> Sources{};
int32_t SlotCount = 0;

bool Valid(int32_t Slot) { return Slot >= 0 && Slot < SlotCount; }

bool AlOpen() { return alutInit(nullptr, nullptr) == AL_TRUE; }

void AlClose() { alutExit(); }

void AlCreateSlots(int32_t Count) {
  SlotCount = Count < MaxSlots ? Count : MaxSlots;
  alGenBuffers(SlotCount, Buffers.data());
  alGenSources(SlotCount, Sources.data());
}

void AlDeleteSlots() {
  // Sources go first: OpenAL refuses to delete a buffer that is still attached to a source.
  alDeleteSources(SlotCount, Sources.data());
  alDeleteBuffers(SlotCount, Buffers.data());
  Buffers.fill(0);
  Sources.fill(0);
  SlotCount = 0;
}

bool AlFillBuffer(int32_t Slot, const char* File) {
  if (!Valid(Slot)) return false;
  ALenum format = 0;
  ALsizei size = 0;
  ALfloat frequency = 0;
  void* data = alutLoadMemoryFromFile(File, &format, &size, &frequency);
  if (!data) return false;
  alBufferData(Buffers[Slot], format, data, size, static_cast<ALsizei>(frequency));
  // alBufferData has copied the samples, and the block ALUT allocated is the caller's to free.
  std::free(data);
  return alGetError() == AL_NO_ERROR;
}

void AlAttachBuffer(int32_t Slot) {
  if (Valid(Slot)) alSourcei(Sources[Slot], AL_BUFFER, static_cast<ALint>(Buffers[Slot]));
}

void AlSetGain(int32_t Slot, float Gain) {
  if (Valid(Slot)) alSourcef(Sources[Slot], AL_GAIN, Gain);
}

void AlSetLooping(int32_t Slot) {
  if (Valid(Slot)) alSourcei(Sources[Slot], AL_LOOPING, AL_TRUE);
}

void AlResetMotion(int32_t Slot, bool Position) {
  if (!Valid(Slot)) return;
  alSourcef(Sources[Slot], AL_PITCH, 1.0f);
  alSource3f(Sources[Slot], AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  if (Position) alSource3f(Sources[Slot], AL_POSITION, 0.0f, 0.0f, 0.0f);
}

void AlPlay(int32_t Slot) {
  if (Valid(Slot)) alSourcePlay(Sources[Slot]);
}

void AlStop(int32_t Slot) {
  if (Valid(Slot)) alSourceStop(Sources[Slot]);
}

}  // namespace

const TSoundBackend OpenAlSoundBackend = {
    AlOpen, AlClose, AlCreateSlots, AlDeleteSlots, AlFillBuffer, AlAttachBuffer,
    AlSetGain, AlSetLooping, AlResetMotion, AlPlay, AlStop,
};

uint32_t OpenAlSource(int32_t Slot) { return Valid(Slot) ? Sources[Slot] : 0; }
