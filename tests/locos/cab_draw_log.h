// Reading the 3D cab's recorded engine calls (tests/world/draw_recorder.h) part by part: the
// frames a model was drawn at, the calls of one part, the last value of one kind of call; and the
// fixture that loads any model for it and draws its cab into the recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/locos/model_fixture.h"
#include "tests/world/draw_recorder.h"

namespace cab_draw_log {

// The model (tests/locos/model_fixture.h, with its DrawCab) loaded from the sample world's first
// locomotive, every model and picture a handle of its own, its cab drawn into the recorder.
template <class TModel>
class TModelCabTest : public loco_test::TModelLoadTest<TModel> {
 protected:
  using Base = loco_test::TModelLoadTest<TModel>;
  void SetUp() override {
    Base::SetUp();
    Base::SetLocNum("001");
    Base::Load();
    draw_recorder::Bind();
  }
  void TearDown() override {
    draw_recorder::Unbind();
    Base::TearDown();
  }
  // One frame of the cab: the calls it made.
  static std::vector<std::string> Frame() {
    draw_recorder::Calls.clear();
    TModel::DrawCab(0, 0);
    return draw_recorder::Calls;
  }
};

inline std::string Model(uint32_t Handle) { return "DrawModel " + std::to_string(Handle) + " "; }

// The frames drawn of a model, in order.
inline std::vector<int> Frames(const std::vector<std::string>& Calls, uint32_t Handle) {
  std::vector<int> frames;
  for (const std::string& c : Calls)
    if (c.rfind(Model(Handle), 0) == 0) frames.push_back(std::stoi(c.substr(Model(Handle).size())));
  return frames;
}

// The calls of the Nth part (from 0) drawing the model: from its bracket's start to the first
// bracket end after the model (the whole part when it is drawn last in its bracket).
inline std::vector<std::string> Part(const std::vector<std::string>& Calls, uint32_t Handle, int N) {
  for (size_t i = 0; i < Calls.size(); ++i) {
    if (Calls[i].rfind(Model(Handle), 0) != 0 || N-- > 0) continue;
    size_t b = i;
    while (b > 0 && Calls[b] != "BeginObj3D") --b;
    size_t e = i;
    while (e + 1 < Calls.size() && Calls[e] != "EndObj3D") ++e;
    return {Calls.begin() + static_cast<long>(b), Calls.begin() + static_cast<long>(e) + 1};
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
