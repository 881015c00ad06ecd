// Reading the 3D cab's recorded engine calls (tests/world/draw_recorder.h) part by part: the
// frames a model was drawn at, the calls of one part, the last value of one kind of call; and the
// fixture that loads a model of the ChS4 family for it. Shared by the family's cab tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "locos/chs4/chs4_state.h"
#include "tests/app/run_fixture.h"
#include "tests/world/draw_recorder.h"

namespace cab_draw_log {

// A model loaded on the no-op engine (every model and picture a handle of its own), its cab drawn
// into the recorder; the lamps and needles reach their targets in one frame.
template <void (*LoadHook)(), void (*DrawHook)(int32_t, int32_t), TChs4State* State>
class TFamilyCabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ResetEverything();
    run_test::BindNoOpEngine();
    LoadModel = CountingLoad;
    LoadTextureFromFile = CountingLoad;
    SetSoundBackend(&run_test::NoAudioDevice);
    SetRandomizeFixedSeed(true, 5);
    LoadHook();
    draw_recorder::Bind();
    ::Run.TicksPerSecond = 40;
    Train.LampFadeRate = 40;  // factor 1: every smoothed value reaches its target in one frame
  }
  void TearDown() override {
    SetRandomizeFixedSeed(false);
    draw_recorder::Unbind();
    SetSoundBackend(nullptr);
    run_test::UnbindEngine();
    run_test::ResetEverything();
    ResetChs4State(*State);
  }
  static std::vector<std::string> Frame() {
    draw_recorder::Calls.clear();
    DrawHook(0, 0);
    return draw_recorder::Calls;
  }

 private:
  static inline uint32_t NextHandle = 0;
  static uint32_t CountingLoad(const char*, int32_t, int32_t) { return ++NextHandle; }
};

inline std::string Model(uint32_t Handle) { return "DrawModel " + std::to_string(Handle) + " "; }

// The frames drawn of a model, in order.
inline std::vector<int> Frames(const std::vector<std::string>& Calls, uint32_t Handle) {
  std::vector<int> frames;
  for (const std::string& c : Calls)
    if (c.rfind(Model(Handle), 0) == 0) frames.push_back(std::stoi(c.substr(Model(Handle).size())));
  return frames;
}

// The calls of the Nth part (from 0) drawing the model: from its bracket's start to the model.
inline std::vector<std::string> Part(const std::vector<std::string>& Calls, uint32_t Handle, int N) {
  for (size_t i = 0; i < Calls.size(); ++i) {
    if (Calls[i].rfind(Model(Handle), 0) != 0 || N-- > 0) continue;
    size_t b = i;
    while (b > 0 && Calls[b] != "BeginObj3D") --b;
    return {Calls.begin() + static_cast<long>(b), Calls.begin() + static_cast<long>(i) + 1};
  }
  return {};
}

// The value of the last call of Kind (as "RotateX") in a part.
inline double Last(const std::vector<std::string>& PartCalls, const std::string& Kind) {
  double v = 1e9;
  for (const std::string& c : PartCalls)
    if (c.rfind(Kind + " ", 0) == 0) v = std::stod(c.substr(Kind.size() + 1));
  return v;
}

}  // namespace cab_draw_log
