// Clean model tables and physics state for each test, a fake mouse, and an audio device that
// remembers what the physics' sounds asked of it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/air.h"
#include "core/breakers.h"
#include "core/brake_valves.h"
#include "core/circuit_solver.h"
#include "base/pascal.h"
#include "core/resources.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "app/sim_thread.h"
#include "core/traction.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "tests/core/model_tables_fixture.h"
#include "random_netlist.h"
#include "world/instructor_events.h"
#include "core/world_state.h"

// Per slot: how often it was started, how often its gain was set, and the last gain. The sound
// procedures keep their modes in `Sounds.SoundState`; the gains and starts only reach the device.
struct TFakeSoundDevice {
  // One element more than SoundSlotCount, so slot numbers 0 to SoundSlotCount index directly. The
  // counters are static because the callbacks receive no object, and so they outlive a test until
  // Clear.
  static inline std::array<int32_t, SoundSlotCount + 1> Plays{};
  static inline std::array<int32_t, SoundSlotCount + 1> GainSets{};
  static inline std::array<float, SoundSlotCount + 1> Gain{};

  // Both ends are valid. A negative slot has to be caught before the cast to size_t, which would
  // turn it into a huge index.
  static bool IsSlot(int32_t Slot) { return Slot >= 0 && Slot <= SoundSlotCount; }
  static void Clear() {
    Plays.fill(0);
    GainSets.fill(0);
    Gain.fill(0.0f);
  }
  static void SetGain(int32_t Slot, float Value) {
    if (!IsSlot(Slot)) return;
    ++GainSets[static_cast<size_t>(Slot)];
    Gain[static_cast<size_t>(Slot)] = Value;
  }
  static void Play(int32_t Slot) {
    if (IsSlot(Slot)) ++Plays[static_cast<size_t>(Slot)];
  }
  // Opening and filling report success, so the sound code runs as if a device were there. Only
  // SetGain and Play leave a trace; a test cannot see stops or looping here.
  static inline const TSoundBackend Backend = {
      .Open = [] { return true; },
      .Close = [] {},
      .CreateSlots = [](int32_t) {},
      .DeleteSlots = [] {},
      .FillBuffer = [](int32_t, const char*) { return true; },
      .AttachBuffer = [](int32_t) {},
      .SetGain = SetGain,
      .SetLooping = [](int32_t) {},
      .ResetMotion = [](int32_t, bool) {},
      .Play = Play,
      .Stop = [](int32_t) {},
  };
};

// Tests write the fields, and the code under test reads them through the two global function
// pointers that SetUp redirects.
struct TFakeMouse {
  static inline int32_t X = 0;
  static inline int32_t Y = 0;
  static inline int32_t Pressed = 0;
  static void Pos(int32_t* x, int32_t* y) {
    *x = X;
    *y = Y;
  }
  static int32_t Left() { return Pressed; }
};

class PhysicsTest : public ModelTablesTest {
 protected:
  void SetUp() override {
    ModelTablesTest::SetUp();
    SavedMousePos = GetMousePos;
    SavedLeft = IsLeftMouseButtonPressed;
    GetMousePos = &TFakeMouse::Pos;
    IsLeftMouseButtonPressed = &TFakeMouse::Left;
    TFakeMouse::X = TFakeMouse::Y = TFakeMouse::Pressed = 0;
    // Copied whole before the test body runs, so a test may change any setting and TearDown puts
    // it back.
    SavedCfg = Cfg;
    SavedRunValues = RunValues;
    ResetPhysicsState();
    // The fake has to be in place before InitSound, which would otherwise start on another
    // backend.
    SetSoundBackend(&TFakeSoundDevice::Backend);
    InitSound();
    ClearLoadErrors();  // no test here has the sound files
    // Comes after InitSound, so gains or starts from the initialisation do not count towards a
    // test's expectations.
    TFakeSoundDevice::Clear();
    // A fixed seed makes the random draws repeat from run to run.
    SetRandSeed(0);
  }
  void TearDown() override {
    GetMousePos = SavedMousePos;
    IsLeftMouseButtonPressed = SavedLeft;
    Cfg = SavedCfg;
    RunValues = SavedRunValues;
    // Sound is shut down while the fake is still installed; only then is the backend taken away.
    DoneSound();
    SetSoundBackend(nullptr);
    ResetPhysicsState();
    ModelTablesTest::TearDown();
  }

  // Runs at both ends of a test: after the base class's SetUp and before its TearDown.
  static void ResetPhysicsState() {
    ResetTrainState();
    ResetWorldState();
    RegisterInstructorEvents();
    ResetViewState();
    ResetCabControls();
    ResetCabIndications();
    ResetResources();
    ResetStageStates();
    ResetSoundSlots();
    ResetAirState();
    ResetCircuitState();
    ResetBreakerState();
    ResetBrakeValveState();
    ResetTractionState();
  }

 private:
  decltype(GetMousePos) SavedMousePos = nullptr;
  decltype(IsLeftMouseButtonPressed) SavedLeft = nullptr;
  TConfig SavedCfg;
  TRunValues SavedRunValues;
};

// Returns a loose volume that is not added to the air tables, so a lookup by id does not find it.
// Vol(8.0f, 5.0f) has Volume 8 and Pressure 5.
inline TAirVolume Vol(float Volume, float Pressure) {
  TAirVolume v;
  v.Volume = Volume;
  v.Pressure = Pressure;
  return v;
}
