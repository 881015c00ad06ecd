// A clean M62 for each test: empty tables, an engine that writes down what is loaded and answers
// the keys a test holds, a sound device that writes down every operation, a fixed random seed,
// and the panel's lamp writes recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/air.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "core/stage_requests.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/world_state.h"
#include "devices/lpt_cab.h"
#include "devices/sound.h"
#include "locos/m62/m62_controls.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_load.h"
#include "locos/m62/m62_state.h"
#include "tests/devices/sound_recorder.h"

namespace m62_test {

inline std::vector<std::string> Loaded;  // "model <file>", "texture <file> <key>", "tga <file>"
inline std::set<int32_t> HeldKeys;
inline std::vector<std::pair<int32_t, int32_t>> LampWrites;

class M62Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    Loaded.clear();
    HeldKeys.clear();
    LampWrites.clear();
    LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t {
      Loaded.push_back(std::string("model ") + File);
      return static_cast<uint32_t>(100 + Loaded.size());
    };
    LoadTextureFromFile = [](const char* File, int32_t, int32_t Key) -> uint32_t {
      Loaded.push_back(std::string("texture ") + File + " " + std::to_string(Key));
      return static_cast<uint32_t>(100 + Loaded.size());
    };
    LoadTGATexture = [](const char* File, uint32_t* Handle, int32_t) -> int32_t {
      Loaded.push_back(std::string("tga ") + File);
      *Handle = static_cast<uint32_t>(100 + Loaded.size());
      return 1;
    };
    GetTextureInfo = [](TTextureInfo* Info, uint32_t) {
      *Info = TTextureInfo{};
      Info->Width = 64;
      Info->Height = 64;
    };
    IsKeyPressed = [](int32_t Key) -> int32_t { return HeldKeys.count(Key) ? 1 : 0; };
    M62LampOutput = [](int32_t Line, int32_t State) { LampWrites.emplace_back(Line, State); };
    SetSoundBackend(&sound_recorder::Backend);
    InitSound();
    SetRandomizeFixedSeed(true, 20261214);
  }
  void TearDown() override {
    DoneSound();
    SetSoundBackend(nullptr);
    SetRandomizeFixedSeed(false);
    LoadModel = nullptr;
    LoadTextureFromFile = nullptr;
    LoadTGATexture = nullptr;
    GetTextureInfo = nullptr;
    IsKeyPressed = nullptr;
    M62LampOutput = SetLptOutput;
    ResetAll();
  }
  static void ResetAll() {
    ResetModelTables();
    ResetViewState();
    ResetTrainState();
    ResetWorldState();
    ResetResources();
    ResetSoundSlots();
    ResetStageRequests();
    ResetStageStates();
    ResetBrakeValveState();
    ResetAirState();
    ResetLptCab();
    ResetM62State();
    Settings.Reset();
    ClearLoadErrors();
  }
  static void SetLocNum(const std::string& Value) {
    TSettingRec& r = Settings.Append();
    r.Name = "LocNum";
    r.Value = Value;
  }
  // Loads the M62 and forgets what the load itself played and loaded.
  static void Load() {
    M62Load();
    sound_recorder::Log.clear();
  }
  // What the sound device was asked since the last call.
  static std::vector<std::string> TakeSoundLog() { return sound_recorder::TakeLog(); }
  static void ApplyRequests() { ApplyStageRequests(TStageQueue::B); }
};

}  // namespace m62_test
