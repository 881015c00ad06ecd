// A clean ChS4-family locomotive for each test: empty tables, the no-op engine answering the keys,
// mouse and button a test holds, a sound device that writes down every operation, a fixed random
// seed, and the model loaded into the shared tables. The step tests of both family models run on
// it, so the same set-up can be run on the ChS4 and the ChS4KVR side by side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/circuit_tables.h"
#include "core/stage_requests.h"
#include "devices/lpt_cab.h"
#include "devices/sound.h"
#include "locos/chs4/chs4_family.h"
#include "tests/app/run_fixture.h"
#include "tests/devices/sound_recorder.h"

namespace chs4_test {

inline std::set<int32_t> HeldKeys;  // virtual-key codes
inline int32_t MouseX = 0, MouseY = 0;
inline bool LeftButton = false;

class Chs4Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    HeldKeys.clear();
    MouseX = MouseY = 0;
    LeftButton = false;
    run_test::BindNoOpEngine();
    IsKeyPressed = [](int32_t Key) -> int32_t { return HeldKeys.count(Key) ? 1 : 0; };
    IsLeftMouseButtonPressed = []() -> int32_t { return LeftButton ? 1 : 0; };
    GetMousePos = [](int32_t* X, int32_t* Y) {
      *X = MouseX;
      *Y = MouseY;
    };
    SetSoundBackend(&sound_recorder::Backend);
    InitSound();
    SetRandomizeFixedSeed(true, 20261214);
  }
  void TearDown() override {
    DoneSound();
    SetSoundBackend(nullptr);
    SetRandomizeFixedSeed(false);
    run_test::UnbindEngine();
    ResetAll();
  }
  static void ResetAll() {
    run_test::ResetEverything();
    ResetStageRequests();
    ResetLptCab();
    ResetChs4State(Chs4State);
  }
  // Loads the model and forgets what the load itself played.
  static void Load(const TChs4Model& M = Chs4Model()) {
    Chs4LoadModel(M);
    sound_recorder::Log.clear();
  }
  // What the sound device was asked since the last call.
  static std::vector<std::string> TakeSoundLog() { return sound_recorder::TakeLog(); }
  // Applies what the engine thread posted for the next stage B, as the stage does at its start.
  static void ApplyRequests() { ApplyStageRequests(TStageQueue::B); }
  // The panel in use with the given inputs set, every other input clear.
  static void SetPanelInputs(std::initializer_list<int> Set) {
    View.LptCabActive = 1;
    for (TShared<uint8_t>& in : LptCab.LptInputs) in = 0;
    for (int k : Set) LptCab.LptInputs[static_cast<size_t>(k)] = 1;
  }
};

}  // namespace chs4_test
