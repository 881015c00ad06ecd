// The load tests of the ChS4 family: the model loaded on the no-op engine, every picture and model
// it loads written down with a handle of its own (so shared pictures can be told apart), no sound
// device and a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "base/settings.h"
#include "core/cab_tables.h"
#include "locos/chs4/chs4_state.h"
#include "tests/app/run_fixture.h"

namespace chs4_load_test {

inline std::vector<std::string> Loaded;
inline uint32_t CountingLoad(const char* Name, int32_t, int32_t) {
  Loaded.emplace_back(Name);
  return static_cast<uint32_t>(Loaded.size());
}

inline int32_t TerminalsOnPage(int Page) {
  int32_t n = 0;
  for (const TTerminal& t : Cab.Terminals) n += t.Page == Page ? 1 : 0;
  return n;
}

template <TChs4State* State>
class TFamilyLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ResetEverything();
    run_test::BindNoOpEngine();
    LoadTextureFromFile = CountingLoad;
    LoadModel = CountingLoad;
    Loaded.clear();
    SetSoundBackend(&run_test::NoAudioDevice);
    SetRandomizeFixedSeed(true, 12345);
  }
  void TearDown() override {
    SetRandomLog(false);
    SetRandomizeFixedSeed(false);
    SetSoundBackend(nullptr);
    run_test::UnbindEngine();
    run_test::ResetEverything();
    ResetChs4State(*State);
  }
  static void SetLocNum(const std::string& Value) {
    TSettingRec& r = Settings.Append();
    r.Name = "LocNum";
    r.Value = Value;
  }
};

}  // namespace chs4_load_test
