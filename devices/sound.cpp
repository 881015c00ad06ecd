#include "devices/sound.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/gear_tables.h"
#include "world/instructor_events.h"
#include "world/world_files.h"
#include "core/world_state.h"

namespace {

constexpr float DefaultGain = -1.0f;  // keep OpenAL's initial gain (1.0)

struct TCommonSound {
  const char* File;
  float Gain;
  bool Looping;
};

// Slots 1-16, in loading order.
constexpr TCommonSound CommonSounds[] = {
    {"Data\\sound\\395_1.wav", 1.0f, false},          // 1 brake valve, release
    {"Data\\sound\\395_2.wav", 0.5f, true},           // 2 brake valve, train position
    {"Data\\sound\\epk_svistok.wav", 1.0f, true},     // 3 safety-device whistle
    {"Data\\sound\\curve.wav", 0.75f, true},          // 4 curve squeal
    {"Data\\sound\\395_5.wav", DefaultGain, true},    // 5 brake valve, venting
    {"Data\\sound\\skorostemer.wav", 0.75f, true},    // 6 speedometer drive
    {"Data\\sound\\ezda.wav", DefaultGain, true},     // 7 rolling
    {"Data\\sound\\Petarda.wav", 1.0f, false},        // 8 detonator
    {"Data\\sound\\Polzun.wav", 0.5f, false},         // 9 wheel flat
    {"Data\\sound\\Perestuk.wav", 1.0f, false},       // 10 rail joints
    {"Data\\sound\\relay.wav", 0.75f, false},         // 11 relay click
    {"Data\\sound\\brake_slipp.wav", 0.1f, true},     // 12 brake shoes rubbing
    {"Data\\sound\\brake_scr.wav", DefaultGain, true},   // 13 brake shoes screeching
    {"Data\\sound\\395_vypusk.wav", DefaultGain, true},  // 14 safety device venting
    {"Data\\sound\\395_vpusk.wav", DefaultGain, true},   // 15 brake valve filling
    {"Data\\sound\\395_vypusk.wav", DefaultGain, true},  // 16 brake valve venting
};
constexpr int32_t CommonSlotCount = 16;

// The operations the device is opened with (OpenSoundBackend is this one while a device is open).
const TSoundBackend* Backend = &OpenAlSoundBackend;
bool SilenceReported = false;

bool DeviceOpen() { return OpenSoundBackend != nullptr; }

// Reads a WAV file into the slot's buffer. A file that is missing, or that ALUT cannot read, is a
// load error (once per file name) and leaves the slot silent; without a device the file is still
// checked, so the list names what a run with sound would miss.
void FillSlot(int32_t Slot, std::string_view FileName, std::set<std::string>& Reported) {
  const std::optional<std::filesystem::path> file = OpenableFile(FileName);
  std::string error;
  if (!file)
    error = "не найден звук ";
  else if (DeviceOpen() && !Backend->FillBuffer(Slot, file->string().c_str()))
    error = "неверный звук ";
  if (!error.empty() && Reported.emplace(FileName).second)
    AddLoadError(error + std::string(FileName));
}

bool IsSqueal(const std::string& Radius) {
  static const std::set<std::string> Squealing = {"2000", "-2000", "1000", "-1000", "-750",
                                                   "750",  "1+22",  "1-22", "-500",  "500"};
  return Squealing.count(Radius) > 0;
}

void StepRailJoints() {
  const int32_t axles = Gear.Bogies[1].AxleCount;  // 0 without bogies: the zero record
  if (Train.StripMark <= 0 || axles <= 0) return;
  int32_t& jointAxle = Sounds.SoundState[SlotRailJoint];
  auto click = [&](int32_t Axle, double Gain_) {
    Sounds.JointDistance = Train.Distance;
    jointAxle = Axle;
    SlotGain(SlotRailJoint, Gain_);
    SlotPlay(SlotRailJoint);
  };
  if (std::abs(Sounds.JointDistance - Train.Distance) > 50.0) click(1, 1.0);
  for (int32_t i = 2; i <= 2 * axles; ++i) {
    const double gap = i - 1 == axles ? 5.0 : 2.5;  // between the bogies, within a bogie
    if (i - 1 == jointAxle && std::abs(Sounds.JointDistance - Train.Distance) > gap)
      click(i, 1.0 / i + 0.25);
  }
}

}  // namespace

void ResetSoundSlots() {
  std::lock_guard lock(SoundLock);
  Sounds = TSoundSlots{};
}

void SetSoundBackend(const TSoundBackend* NewBackend) {
  std::lock_guard lock(SoundLock);
  Backend = NewBackend ? NewBackend : &OpenAlSoundBackend;
  if (OpenSoundBackend) OpenSoundBackend = Backend;
}

bool SoundDeviceOpen() {
  std::lock_guard lock(SoundLock);
  return DeviceOpen();
}

void InitSound() {
  if (DirectSoundInit) DirectSoundInit();  // the engine's own sound set-up; its result is not used
  std::lock_guard lock(SoundLock);
  if (DeviceOpen()) {
    Backend->DeleteSlots();
    Backend->Close();
  }
  OpenSoundBackend = Backend->Open() ? Backend : nullptr;
  if (!DeviceOpen() && !SilenceReported) {
    SilenceReported = true;
    std::fputs("cabsim: no audio device, the run goes on without sound\n", stderr);
  }
  if (DeviceOpen()) Backend->CreateSlots(SoundSlotCount + 1);
  std::set<std::string> reported;
  for (int32_t k = 1; k <= CommonSlotCount; ++k) FillSlot(k, CommonSounds[k - 1].File, reported);
  if (!DeviceOpen()) return;
  for (int32_t k = 1; k <= CommonSlotCount; ++k) {
    const TCommonSound& s = CommonSounds[k - 1];
    Backend->AttachBuffer(k);
    if (s.Gain >= 0) Backend->SetGain(k, s.Gain);
    if (s.Looping) Backend->SetLooping(k);
  }
  Backend->ResetMotion(SlotBrakeValveRelease, true);
  Backend->ResetMotion(SlotShoesRub, false);
}

void LoadSound(std::string_view FileName, int32_t Slot, bool Looping, double GainValue) {
  std::lock_guard lock(SoundLock);
  if (!IsSoundSlot(Slot)) {
    AddLoadError("неверный номер звука " + std::to_string(Slot) + " " + std::string(FileName));
    return;
  }
  std::set<std::string> reported;
  FillSlot(Slot, FileName, reported);
  if (!DeviceOpen()) return;
  Backend->AttachBuffer(Slot);
  Backend->SetGain(Slot, static_cast<float>(GainValue));
  if (Looping) Backend->SetLooping(Slot);
}

void UpdateRunningSounds() {
  std::lock_guard lock(SoundLock);
  StepRailJoints();

  if (InstructorEventState(EventPetarda) == 1) {
    InstructorEventState(EventPetarda) = 0;
    SlotPlay(SlotDetonator);
  }

  // Speedometer drive and rolling: louder with speed, two levels louder while the speedometer
  // drive has failed (and then its own sound is silent).
  const int32_t driveFailed = InstructorEventState(EventPrivodSkor);
  const int32_t level =
      Train.SpeedMs <= 0.5 ? 0 : RoundTo<int32_t>(Train.SpeedKmh / 20.0) + 1 + 2 * driveFailed;
  if (level != Sounds.SoundState[SlotRolling]) {
    Sounds.SoundState[SlotRolling] = level;
    SlotGain(SlotRolling, level / 15.0);
    SlotPlayOrStop(SlotSpeedometer, level > 0);
    SlotPlayOrStop(SlotRolling, level > 0);
    if (driveFailed == 1) SlotStop(SlotSpeedometer);
  }

  if (InstructorEventState(EventPolzun) == 1 && Train.SpeedMs > 0) {
    Sounds.FlatPhase += 4.0 * Train.StepDistance;  // about the travel since the last call
    if (std::abs(Sounds.FlatPhase) >= 4.0) {
      SlotPlay(SlotWheelFlat);
      Sounds.FlatPhase = 0.0;
    }
  }

  if (IsSqueal(World.Track1[Train.TrackPos].Radius) && Train.SpeedKmh > 20) {
    SlotGain(SlotCurve, level / 10.0);
    if (Sounds.SoundState[SlotCurve] == 0) SlotPlay(SlotCurve);
    Sounds.SoundState[SlotCurve] = 1;
  } else {
    if (Sounds.SoundState[SlotCurve] == 1) SlotStop(SlotCurve);
    Sounds.SoundState[SlotCurve] = 0;
  }
}

void DoneSound() {
  std::lock_guard lock(SoundLock);
  if (!DeviceOpen()) return;
  Backend->DeleteSlots();
  Backend->Close();
  OpenSoundBackend = nullptr;
}
