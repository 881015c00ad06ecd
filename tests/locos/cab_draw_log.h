// Reading the 3D cab's recorded engine calls (tests/world/draw_recorder.h) part by part: the
// frames a model was drawn at, the calls of one part, the last value of one kind of call; and the
// fixture that loads any model for it and draws its cab into the recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/tessaroth_header.h"
#include "core/cab_controls.h"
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

// The cab's 2D texts written down with the 3D calls: "Begin2D", "End2D" and "DrawText2D X Y text".
inline void Bind2D() {
  Begin2D = [] { draw_recorder::Add("Begin2D"); };
  End2D = [] { draw_recorder::Add("End2D"); };
  DrawText2D = [](uint32_t, double X, double Y, const char* Text, uint32_t, int32_t, double) {
    draw_recorder::Add("DrawText2D " + draw_recorder::Num(X) + " " + draw_recorder::Num(Y) + " " + Text);
  };
}
inline void Unbind2D() {
  Begin2D = nullptr;
  End2D = nullptr;
  DrawText2D = nullptr;
}

// The 2D calls among a frame's calls.
inline std::vector<std::string> Texts(const std::vector<std::string>& Calls) {
  std::vector<std::string> out;
  for (const std::string& c : Calls)
    if (c.rfind("DrawText2D", 0) == 0 || c == "Begin2D" || c == "End2D") out.push_back(c);
  return out;
}

// What a running-gear hook draws for one section, in order: each wheelset as its place and the
// turn it is drawn with ("Position3D 0 -0.85 0.925 wheelset 1" for a turn of 91.67 x 1, so a test
// that turns wheelset k by k reads its number), the pantograph as its place and the height its head
// is raised to ("pantograph head at 1.08").
inline std::vector<std::string> RunningGear(void (*Hook)(uint8_t), uint8_t Section) {
  draw_recorder::Calls.clear();
  Hook(Section);
  std::vector<std::string> gear;
  const std::vector<std::string>& calls = draw_recorder::Calls;
  for (size_t k = 0; k + 3 < calls.size(); ++k) {
    if (calls[k].rfind("Position3D 0 ", 0) != 0) continue;
    if (calls[k].find(" 0.925") != std::string::npos && calls[k + 3].rfind("RotateX ", 0) == 0)
      gear.push_back(calls[k] + " wheelset " + draw_recorder::Num(std::stod(calls[k + 3].substr(8)) / 91.67));
    else if (calls[k].find(" 4.55") != std::string::npos)
      gear.push_back(calls[k] + " pantograph");
    else if (calls[k].rfind("Position3D 0 0 ", 0) == 0)  // the head, 0.515 above the arms' reach
      gear.push_back("pantograph head at " + draw_recorder::Num(std::stod(calls[k].substr(15)) - 0.515));
  }
  return gear;
}

// The pages, of those given, on which a page-overlay hook drew anything.
inline std::vector<int32_t> PagesDrawnOn(void (*Hook)(), std::initializer_list<int32_t> Pages) {
  std::vector<int32_t> drawn;
  for (int32_t page : Pages) {
    CabControls.CurrentPage = page;
    draw_recorder::Calls.clear();
    Hook();
    if (!draw_recorder::Calls.empty()) drawn.push_back(page);
  }
  return drawn;
}

}  // namespace cab_draw_log
