// A clean locomotive model for each test, whichever model it is: empty tables, the no-op engine
// handing every model and picture it loads a handle of its own (and writing the file down), a sound
// device that writes down every operation, a fixed random seed, and the model's state reset before
// and after. The load fixture is that; the step fixture adds the keys, mouse and button a test
// holds and the panel's inputs. A model's tests describe the model in a small struct:
//
//   struct TChs8 : loco_test::TTestedModel {
//     static void Load() { Chs8Load(); }                  // the model's load hook
//     static void DrawCab(int32_t H, int32_t P) { Chs8DrawCab(H, P); }  // for the cab fixture
//     static void ResetState() { ResetChs8State(); }     // back to the start of a run
//   };
//   using Chs8LoadTest = loco_test::TModelLoadTest<TChs8>;
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/pascal.h"
#include "base/settings.h"
#include "core/cab_tables.h"
#include "core/stage_requests.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/lpt_cab.h"
#include "devices/sound.h"
#include "tests/app/run_fixture.h"
#include "tests/devices/sound_recorder.h"

namespace loco_test {

// How the engine's loads are written down: the file name alone, or labelled as "model <file>",
// "texture <file> <colour key>" and "tga <file>"; the handle of the first file loaded (each later
// one the next); and whether TGA textures are loaded and written down at all (else the engine
// leaves their handles at 0).
struct TLoadLog {
  bool Labelled = false;
  uint32_t FirstHandle = 1;
  bool Tga = true;
};

// What a model's description may leave at these defaults.
struct TTestedModel {
  static constexpr TLoadLog Loads{};
  // The seed every reseed of the model's load starts from (SetRandomizeFixedSeed).
  static constexpr uint32_t Seed = 20261214;
  // Engine calls or model seams the model's tests want bound beyond the fixture's, and undone.
  static void Bind() {}
  static void Unbind() {}
};

// The files the engine was asked to load, in order, as the model's TLoadLog writes them.
inline std::vector<std::string> Loaded;

template <TLoadLog Log>
uint32_t Record(const char* Kind, const char* File, const std::string& Key = "") {
  Loaded.push_back(Log.Labelled ? std::string(Kind) + " " + File + Key : std::string(File));
  return Log.FirstHandle - 1 + static_cast<uint32_t>(Loaded.size());
}

template <TLoadLog Log>
void RecordLoads() {
  LoadModel = [](const char* File, int32_t, int32_t) { return Record<Log>("model", File); };
  LoadTextureFromFile = [](const char* File, int32_t, int32_t Key) {
    return Record<Log>("texture", File, " " + std::to_string(Key));
  };
  if (Log.Tga) {
    LoadTGATexture = [](const char* File, uint32_t* Handle, int32_t) -> int32_t {
      *Handle = Record<Log>("tga", File);
      return 1;
    };
  }
}

// How many terminals the load put on a page.
inline int32_t TerminalsOnPage(int Page) {
  int32_t n = 0;
  for (const TTerminal& t : Cab.Terminals) n += t.Page == Page ? 1 : 0;
  return n;
}

template <class TModel>
class TModelLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    Loaded.clear();
    run_test::BindNoOpEngine();
    RecordLoads<TModel::Loads>();
    TModel::Bind();
    SetSoundBackend(&sound_recorder::Backend);
    InitSound();
    SetRandomizeFixedSeed(true, TModel::Seed);
  }
  void TearDown() override {
    DoneSound();
    SetSoundBackend(nullptr);
    SetRandomLog(false);
    SetRandomizeFixedSeed(false);
    TModel::Unbind();
    run_test::UnbindEngine();
    ResetAll();
  }
  static void ResetAll() {
    run_test::ResetEverything();
    ResetStageRequests();
    ResetLptCab();
    TModel::ResetState();
  }
  // Loads the model (or, where the description takes one, the model given) and forgets what the
  // load itself played.
  template <class... TArgs>
  static void Load(TArgs&&... Args) {
    TModel::Load(std::forward<TArgs>(Args)...);
    sound_recorder::Log.clear();
  }
  static void SetLocNum(const std::string& Value) {
    TSettingRec& r = Settings.Append();
    r.Name = "LocNum";
    r.Value = Value;
  }
  // What the sound device was asked since the last call.
  static std::vector<std::string> TakeSoundLog() { return sound_recorder::TakeLog(); }
  // What the sound device, present, was asked by a load; the device is absent again after it.
  static std::vector<std::string> LoadWithSoundDevice() {
    const bool available = sound_recorder::DeviceAvailable;
    sound_recorder::DeviceAvailable = true;
    SetSoundBackend(&sound_recorder::Backend);
    InitSound();
    sound_recorder::Log.clear();
    TModel::Load();
    std::vector<std::string> log = sound_recorder::TakeLog();
    DoneSound();
    sound_recorder::DeviceAvailable = available;
    SetSoundBackend(&run_test::NoAudioDevice);
    return log;
  }
};

// The keys (virtual-key codes), mouse and left button a step test holds.
inline std::set<int32_t> HeldKeys;
inline int32_t MouseX = 0, MouseY = 0;
inline bool LeftButton = false;

template <class TModel>
class TModelStepTest : public TModelLoadTest<TModel> {
 protected:
  void SetUp() override {
    HeldKeys.clear();
    MouseX = MouseY = 0;
    LeftButton = false;
    TModelLoadTest<TModel>::SetUp();
    IsKeyPressed = [](int32_t Key) -> int32_t { return HeldKeys.count(Key) ? 1 : 0; };
    IsLeftMouseButtonPressed = []() -> int32_t { return LeftButton ? 1 : 0; };
    GetMousePos = [](int32_t* X, int32_t* Y) {
      *X = MouseX;
      *Y = MouseY;
    };
  }
  // Applies what the engine thread posted for the next stage B, as the stage does at its start.
  static void ApplyRequests() { ApplyStageRequests(TStageQueue::B); }
  // The panel in use with the given inputs set, every other input clear.
  static void SetPanelInputs(std::initializer_list<int> Set) {
    CabControls.LptCabActive = 1;
    for (TShared<uint8_t>& in : LptCab.LptInputs) in = 0;
    for (int k : Set) LptCab.LptInputs[static_cast<size_t>(k)] = 1;
  }
};

}  // namespace loco_test
