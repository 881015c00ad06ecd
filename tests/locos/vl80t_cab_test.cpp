// The VL80t's 3D cab on the recorded engine calls: the cab transform with the sway, the parts of a
// frame in their order, the three labels, the handles' smoothing, the toggle levers, the lamps with
// the solver running or not and on the return side, the needles and the debug needle; the running
// gear of each section and the empty page-overlay hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/common/cab_sway.h"
#include "locos/common/load_files.h"
#include "locos/vl80t/vl80t_cab.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "tests/locos/cab_draw_log.h"
#include "tests/locos/model_fixture.h"
#include "tests/world/draw_recorder.h"

namespace vl80t_cab_test {
namespace {

using cab_draw_log::Frames;
using cab_draw_log::Last;
using cab_draw_log::Part;
using cab_draw_log::RunningGear;
using cab_draw_log::Texts;
using draw_recorder::Num;
using loco_test::Loaded;

// The load, with the records the cab reads that it may not register yet (the cab files, the two
// sections with their bodies, the controls and gauges the cab shows), each only where the load has
// not: once the load registers them all this is Vl80tLoad() alone.
void LoadWithCabRecords() {
  Vl80tLoad();
  const std::string folder = CabDataFolder(Vl80tCabFolderWord);
  if (Res.CabModels.Count() == 0) {
    for (const char* file : Vl80tCabModelFiles) LoadCabModel(folder + file);
    for (const char* file : Vl80tCabTextureFiles) LoadCabTexture(folder + file, -1);
  }
  while (Gear.Sections.Count() < 2) {
    const int32_t s = Gear.Sections.Count();
    TSection& section = AddSection(2, 41 + s, 1501 + s, 181111 + s, 5'760'000, 0, 0);
    section.BodyModel = static_cast<int32_t>(LoadModelChecked(folder + Vl80tBodyModelFiles[s]));
    section.BodyTexture = s == 0 ? static_cast<int32_t>(LoadTextureAuto(folder + Vl80tBodyTextureFile, 0, -1))
                                 : Gear.Sections[1].BodyTexture;
  }
  for (int32_t id : {1212, 1214, 1501, 2231, 2233, 2235, 2237, 2239, 2241, 2243, 2245, 2247, 2249, 22311, 22315,
                     22411, 22413})
    if (Cab.SwitchIndex[id] == 0) AddSwitch(id, 0, 0, 9, 0, 0, 0, 1.0f);
  while (Cab.Gauges.Count() < 7) AddGauge(nullptr, 0, 0, 0, 0, 0, 0);
}

struct TVl80t : loco_test::TTestedModel {
  static void Load() { LoadWithCabRecords(); }
  static void DrawCab(int32_t Yaw, int32_t Pitch) { Vl80tDrawCab(Yaw, Pitch); }
  static void ResetState() {}
};

uint32_t M(int32_t K) { return Res.CabModels[K]; }

constexpr int32_t LampElements[] = {30101, 30201, 30601, 30501, 311001, 312001, 31501, 30901, 31001, 31901, 313001};

// The cab with the 2D calls written down too. The handles move half way and the lamps all the way
// to their targets in one frame unless a test says otherwise.
class Vl80tCabTest : public cab_draw_log::TModelCabTest<TVl80t> {
 protected:
  void SetUp() override {
    cab_draw_log::TModelCabTest<TVl80t>::SetUp();
    ::Run.TicksPerSecond = 40;
    Train.LampFadeRate = 40;
    Cfg.LocomotiveType = LocoVl80t;
    Stages.CircuitsReady.store(1);
    cab_draw_log::Bind2D();
  }
  void TearDown() override {
    cab_draw_log::Unbind2D();
    cab_draw_log::TModelCabTest<TVl80t>::TearDown();
  }
  // The alpha the Nth part drawing cab model K was coloured with.
  static int Alpha(const std::vector<std::string>& Calls, int32_t K, int N) {
    int alpha = -1;
    for (const std::string& c : Part(Calls, M(K), N))
      if (c.rfind("Color3D ", 0) == 0) alpha = std::stoi(c.substr(c.rfind(' ') + 1));
    return alpha;
  }
  // The alphas of the 17 grid lamps, the last 17 lamp parts of the frame.
  static std::vector<int> GridAlphas(const std::vector<std::string>& Calls) {
    const int lamps = static_cast<int>(Frames(Calls, M(Vl80tLampModel)).size());
    std::vector<int> alphas;
    for (int n = lamps - 17; n < lamps; ++n) alphas.push_back(Alpha(Calls, Vl80tLampModel, n));
    return alphas;
  }
  // N frames without keeping their calls.
  static void RunFrames(int N) {
    for (int f = 0; f < N; ++f) {
      draw_recorder::Calls.clear();
      Vl80tDrawCab(0, 0);
    }
  }
  static double AngleOf(const std::vector<std::string>& Calls, int32_t K, int N, const char* Kind) {
    return Last(Part(Calls, M(K), N), Kind);
  }
};

TEST_F(Vl80tCabTest, TheLoadedRecordsTheCabReads) {
  for (int32_t id : LampElements) EXPECT_TRUE(ElementExists(id)) << id;
  // Each handle is the file of its place in the cab's lists (the engine here hands out handles 1, 2,
  // ... in load order).
  const auto file = [](uint32_t Handle) { return Handle > 0 && Handle <= Loaded.size() ? Loaded[Handle - 1] : ""; };
  const std::string folder = "data\\vl80t\\001";
  for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(file(M(k)), folder + Vl80tCabModelFiles[static_cast<size_t>(k - 1)]) << k;
  for (int32_t k = 1; k <= 2; ++k)
    EXPECT_EQ(file(Res.CabTextures[k]), folder + Vl80tCabTextureFiles[static_cast<size_t>(k - 1)]) << k;
  for (int32_t s = 1; s <= 2; ++s)
    EXPECT_EQ(file(static_cast<uint32_t>(Gear.Sections[s].BodyModel)), folder + Vl80tBodyModelFiles[s - 1]) << s;
  EXPECT_EQ(file(static_cast<uint32_t>(Gear.Sections[2].BodyTexture)), folder + Vl80tBodyTextureFile);
}

// The frame opens with the cab light and the cab transform: pitch, yaw, the eye and the sway's three
// rotations; the body follows in its own bracket. Every part repeats the transform and the sway in
// its own bracket before its place and turns (Z, Y, X) and its scale.
TEST_F(Vl80tCabTest, TheCabTransformWithTheSway) {
  View.EyeX = 0.1;
  View.EyeY = 0.2;
  View.EyeZ = 0.3;
  Train.Distance = 30;
  Train.SpeedMs = 10;
  draw_recorder::Calls.clear();
  Vl80tDrawCab(10, 5);
  const std::vector<std::string> calls = draw_recorder::Calls;
  draw_recorder::Calls.clear();
  SwayCab(LocoVl80t, 30, 10);
  const std::vector<std::string> sway = draw_recorder::Calls;
  ASSERT_EQ(sway.size(), 3u);
  EXPECT_EQ(sway[0].rfind("RotateZ ", 0), 0u);
  EXPECT_EQ(sway[1].rfind("RotateY ", 0), 0u);
  EXPECT_EQ(sway[2].rfind("RotateX ", 0), 0u);
  EXPECT_NE(sway[2], "RotateX 0");

  std::vector<std::string> transform = {"RotateX 5", "RotateZ 35", "Position3D 0.2 -0.1 0.3"};
  transform.insert(transform.end(), sway.begin(), sway.end());
  std::vector<std::string> opening = {"BeginObj3D"};
  opening.insert(opening.end(), transform.begin(), transform.end());
  const std::vector<std::string> body = {
      "BeginObj3D", "Position3D -6.1 0.6 -3.75", "RotateZ 90", "Color3D 0xFFFFFFFF 254",
      "SetTexture " + std::to_string(Gear.Sections[1].BodyTexture),
      "DrawModel " + std::to_string(Gear.Sections[1].BodyModel) + " 0 1", "BeginObj3D", "Position3D 0 4.25 4.55"};
  opening.insert(opening.end(), body.begin(), body.end());
  ASSERT_GE(calls.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(opening.size())), opening);

  // The desk: turned by 90 after the body's bracket, in the desk texture.
  const auto desk = std::find(calls.begin(), calls.end(), "DrawModel " + std::to_string(M(Vl80tDeskModel)) + " 0 1");
  ASSERT_NE(desk, calls.end());
  EXPECT_EQ(*(desk - 1), "SetTexture " + std::to_string(Res.CabTextures[Vl80tDeskTexture]));
  EXPECT_EQ(*(desk - 2), "RotateZ 90");
  EXPECT_EQ(*(desk - 3), "EndObj3D");

  const std::vector<std::string> handle = Part(calls, M(Vl80tControllerModel), 0);
  std::vector<std::string> expected = {"BeginObj3D"};
  expected.insert(expected.end(), transform.begin(), transform.end());
  for (const char* c : {"Position3D 0.559 0.238 -0.742", "RotateZ 50", "RotateY 0", "RotateX 0"}) expected.push_back(c);
  expected.push_back("SetTexture " + std::to_string(Res.CabTextures[Vl80tDeskTexture]));
  expected.push_back("Color3D 0xFFFFFF 255");
  expected.push_back("DrawModel " + std::to_string(M(Vl80tControllerModel)) + " 1 1");
  expected.push_back("DeactiveLight -1");
  expected.push_back("EndObj3D");
  EXPECT_EQ(handle, expected);
  // A needle scales itself; the lamps have no cab light.
  const std::vector<std::string> needle = Part(calls, M(Vl80tPressureNeedleModel), 0);
  EXPECT_NE(std::find(needle.begin(), needle.end(), "Scale3D 0.9"), needle.end());
  const std::vector<std::string> lamp = Part(calls, M(Vl80tLampModel), 0);
  EXPECT_EQ(std::count(lamp.begin(), lamp.end(), "DeactiveLight -1"), 0);
  EXPECT_EQ(lamp.back(), "EndObj3D");
  // Every bracket closes.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BeginObj3D"), std::count(calls.begin(), calls.end(), "EndObj3D"));
}

// At night the cab light (cab lamp level 0, at 0.7, -0.4, -0.307) shines on the body, desk and
// windows and on each handle, needle and lever, each switching it off after itself; not on the lamps
// or the debug needle.
TEST_F(Vl80tCabTest, TheCabLightAtNight) {
  World.Night = 1;
  Cab.CabLampLevels[0] = 100;
  View.DebugMode = 1;
  Safety.VigilanceLatch = 1;
  const std::vector<std::string> calls = Frame();
  const auto lit = [](const std::vector<std::string>& Calls) {
    return std::count_if(Calls.begin(), Calls.end(),
                         [](const std::string& c) { return c.rfind("SetLight 0 0.7 -0.4 -0.307 ", 0) == 0; });
  };
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(lit({calls[1]}), 1);
  // The frame's bracket: at its start, before the desk and before the windows.
  const auto desk = std::find(calls.begin(), calls.end(), "DrawModel " + std::to_string(M(Vl80tDeskModel)) + " 0 1");
  EXPECT_EQ(lit(std::vector<std::string>(calls.begin(), desk)), 2);
  for (int32_t model : {Vl80tControllerModel, Vl80tReverserModel, Vl80tToggleModel, Vl80tMeterNeedleModel}) {
    const std::vector<std::string> part = Part(calls, M(model), 0);
    EXPECT_EQ(lit(part), 1) << model;
    EXPECT_EQ(part[part.size() - 2], "DeactiveLight -1") << model;
  }
  EXPECT_EQ(lit(Part(calls, M(Vl80tPressureNeedleModel), 0)), 1);
  EXPECT_EQ(lit(Part(calls, M(Vl80tPressureNeedleModel), 4)), 0);  // the debug needle
  for (int n : {0, 1, 17}) EXPECT_EQ(lit(Part(calls, M(Vl80tLampModel), n)), 0) << n;
}

// The cab's own models in the order a frame draws them, with their frames: body, desk, windows,
// then the movable parts; the debug needle, the alarm and latch lamps only when on.
TEST_F(Vl80tCabTest, PartsOfAFrameInTheirOrder) {
  const std::map<uint32_t, std::string> names = {
      {static_cast<uint32_t>(Gear.Sections[1].BodyModel), "body"},
      {M(Vl80tDeskModel), "desk"},
      {M(Vl80tWindowsModel), "windows"},
      {M(Vl80tControllerModel), "controller"},
      {M(Vl80tReverserModel), "reverser"},
      {M(Vl80tToggleModel), "toggle"},
      {M(Vl80tMeterNeedleModel), "meter"},
      {M(Vl80tPressureNeedleModel), "pressure"},
      {M(Vl80tLampModel), "lamp"}};
  const auto parts = [&] {
    std::vector<std::string> out;
    for (const std::string& c : Frame()) {
      if (c.rfind("DrawModel ", 0) != 0) continue;
      const size_t space = c.find(' ', 10);
      const auto name = names.find(static_cast<uint32_t>(std::stoul(c.substr(10, space - 10))));
      if (name != names.end()) out.push_back(name->second + " " + c.substr(space + 1, c.rfind(' ') - space - 1));
    }
    return out;
  };
  const auto expected = [](bool Debug, bool Alarm, bool Latch) {
    std::vector<std::string> out = {"body 0", "desk 0", "windows 0", "controller 1", "reverser 1"};
    out.insert(out.end(), 4, "pressure 1");
    if (Debug) out.push_back("pressure 0");
    out.insert(out.end(), 7, "meter 1");
    out.insert(out.end(), 18, "toggle 1");
    if (Alarm) out.push_back("lamp 1");
    if (Latch) out.push_back("lamp 1");
    out.insert(out.end(), 17, "lamp 1");
    return out;
  };
  const struct {
    int32_t Debug;
    int16_t Alarm, Latch;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {2, 2, 2}};
  for (const auto& c : cases) {
    View.DebugMode = c.Debug;
    Safety.VigilanceAlarm = c.Alarm;
    Safety.VigilanceLatch = c.Latch;
    EXPECT_EQ(parts(), expected(c.Debug == 1, c.Alarm == 1, c.Latch == 1)) << c.Debug << c.Alarm << c.Latch;
  }
  // The alarm lamp stands before the latch lamp.
  Safety.VigilanceAlarm = 1;
  Safety.VigilanceLatch = 1;
  const std::vector<std::string> calls = Frame();
  const std::vector<std::string> alarm = Part(calls, M(Vl80tLampModel), 0);
  const std::vector<std::string> latch = Part(calls, M(Vl80tLampModel), 1);
  EXPECT_NE(std::find(alarm.begin(), alarm.end(), "Position3D 0.945 0.1 -0.412"), alarm.end());
  EXPECT_NE(std::find(latch.begin(), latch.end(), "Position3D 0.945 -0.38 -0.418"), latch.end());
  EXPECT_EQ(Alpha(calls, Vl80tLampModel, 1), 255);
}

TEST_F(Vl80tCabTest, LabelsOfControllerReverserAndTapPosition) {
  const auto texts = [&](int8_t Controller, int8_t Reverser, float Tap) {
    SwitchById(1214).Position = Controller;
    SwitchById(1212).Position = Reverser;
    Gear.Sections[1].TapPosition = Tap;
    return Texts(Frame());
  };
  const auto expect = [](std::vector<std::string> Labels) {
    Labels.insert(Labels.begin(), "Begin2D");
    Labels.push_back("End2D");
    return Labels;
  };
  const char* controller[] = {"КМЭ БВ", "КМЭ 0", "КМЭ АВ", "КМЭ РВ", "КМЭ ФВ", "КМЭ ФП", "КМЭ РП", "КМЭ АП"};
  const char* reverser[] = {"НЗ ПП", "0", "ВП ПП", "ВП ОП1", "ВП ОП2", "ВП ОП3"};
  for (int8_t p = -1; p <= 6; ++p)
    EXPECT_EQ(texts(p, 0, 0), expect({std::string("DrawText2D 280 2 ") + controller[p + 1], "DrawText2D 200 2 0",
                                      "DrawText2D 370 2 0.000 0"}))
        << +p;
  for (int8_t p = -1; p <= 4; ++p)
    EXPECT_EQ(texts(0, p, 0), expect({"DrawText2D 280 2 КМЭ 0", std::string("DrawText2D 200 2 ") + reverser[p + 1],
                                      "DrawText2D 370 2 0.000 0"}))
        << +p;
  // A position outside the ranges draws no label.
  for (int8_t p : {-2, 7, 9})
    EXPECT_EQ(texts(p, p, 0), expect({"DrawText2D 370 2 0.000 0"})) << +p;
  EXPECT_EQ(texts(0, 5, 0), expect({"DrawText2D 280 2 КМЭ 0", "DrawText2D 370 2 0.000 0"}));
  // Tap position with three decimals, then the running position rounded halves to even.
  const struct {
    float Tap;
    const char* Text;
  } taps[] = {{0, "0.000 0"},       {12.4f, "12.400 11"}, {20, "20.000 17"},   {18.5f, "18.500 17"},
              {23.5f, "23.500 18"}, {24.5f, "24.500 20"}, {0.4f, "0.400 -1"},  {0.5f, "0.500 0"},
              {0.8f, "0.800 0"},    {1.5f, "1.500 0"},    {2.5f, "2.500 2"},   {38, "38.000 33"}};
  for (const auto& t : taps)
    EXPECT_EQ(texts(6, 4, t.Tap), expect({"DrawText2D 280 2 КМЭ АП", "DrawText2D 200 2 ВП ОП3",
                                          std::string("DrawText2D 370 2 ") + t.Text}))
        << t.Tap;
  // On a walk page and outside: the 2D bracket only, while the cab is still drawn.
  for (int32_t page : {-1, 3}) {
    CabControls.CurrentPage = page;
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(Texts(calls), expect({})) << page;
    EXPECT_EQ(Frames(calls, M(Vl80tDeskModel)).size(), 1u);
  }
}

// The labels show where the keys put the controller and the reverser, on the controls hook run
// tick by tick as the cab's input step runs it (the countdown first).
TEST_F(Vl80tCabTest, LabelsFollowTheHandlesTheKeysMove) {
  IsKeyPressed = [](int32_t Key) -> int32_t { return loco_test::HeldKeys.count(Key) ? 1 : 0; };
  const struct {
    std::set<int32_t> Keys;
    int Ticks;
    const char *Controller, *Reverser;
  } rows[] = {
      {{}, 1, "КМЭ 0", "0"},          {{'D'}, 1, "КМЭ БВ", "0"},         {{}, 1, "КМЭ 0", "0"},
      {{'W'}, 11, "КМЭ 0", "ВП ОП1"}, {{'A'}, 10, "КМЭ АВ", "ВП ОП1"},   {{'A'}, 40, "КМЭ АП", "ВП ОП1"},
      {{}, 1, "КМЭ РП", "ВП ОП1"},    {{'S'}, 20, "КМЭ РП", "0"},        {{'S'}, 10, "КМЭ РП", "НЗ ПП"},
      {{'W'}, 50, "КМЭ РП", "ВП ОП3"}, {{'D'}, 23, "КМЭ РВ", "ВП ОП3"},
  };
  for (const auto& r : rows) {
    loco_test::HeldKeys = r.Keys;
    for (int t = 0; t < r.Ticks; ++t) {
      if (CabControls.ControlRepeatDelay > 0) --CabControls.ControlRepeatDelay;
      Vl80tProcessControls();
    }
    EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"Begin2D", std::string("DrawText2D 280 2 ") + r.Controller,
                                                         std::string("DrawText2D 200 2 ") + r.Reverser,
                                                         "DrawText2D 370 2 0.000 0", "End2D"}))
        << r.Controller << " " << r.Reverser;
  }
  loco_test::HeldKeys.clear();
}

// The handles approach their rest angles without reaching them: a level rising to a positive
// target (or falling to a negative one) stops a degree short, one coming down to a positive target
// rests on it.
TEST_F(Vl80tCabTest, HandleRestAnglesFromBelowAndAbove) {
  Train.LampFadeRate = 8;  // a tenth of the way per frame
  const auto settle = [&](int8_t Controller, int8_t Reverser) {
    SwitchById(1214).Position = Controller;
    SwitchById(1212).Position = Reverser;
    RunFrames(500);
    const std::vector<std::string> calls = Frame();
    return std::pair{AngleOf(calls, Vl80tControllerModel, 0, "RotateZ"), AngleOf(calls, Vl80tReverserModel, 0, "RotateZ")};
  };
  EXPECT_EQ(settle(6, 4), std::pair(187.0, 36.0));  // up from 0: 138 and 80 from below
  EXPECT_LT(Cab.CabLampLevels[Vl80tControllerLevel], 138.0);
  EXPECT_EQ(settle(1, 1), std::pair(73.0, 95.0));   // down to 23 and 20 from above: on them
  EXPECT_EQ(settle(-1, -1), std::pair(28.0, 134.0));  // down to -23 and -20: a degree short
  EXPECT_EQ(settle(0, 0), std::pair(50.0, 115.0));    // up to 0 from below: on 0
  // A jump from -1 to 6 never overshoots, frame by frame.
  Cab.CabLampLevels[Vl80tControllerLevel] = -23;
  SwitchById(1214).Position = 6;
  double last = Cab.CabLampLevels[Vl80tControllerLevel];
  for (int f = 0; f < 200; ++f) {
    RunFrames(1);
    const double now = Cab.CabLampLevels[Vl80tControllerLevel];
    EXPECT_GE(now, last);
    EXPECT_LT(now, 138.0);
    last = now;
  }
  // The first frame after the start: half way at the default half rate.
  Train.LampFadeRate = 40;
  Cab.CabLampLevels[Vl80tControllerLevel] = 0;
  SwitchById(1214).Position = 2;
  EXPECT_EQ(AngleOf(Frame(), Vl80tControllerModel, 0, "RotateZ"), 50 + 23);
}

// Lamps follow their elements' return states while the circuits are ready and hold their levels
// while a solve runs, as the handles and needles go on moving. A lit lamp settles at 254.
TEST_F(Vl80tCabTest, LampsFollowTheirElementsAndFreezeWhileASolveRuns) {
  const auto light = [](uint8_t State) {
    Circuit.Elements[0].ReturnState = State;  // the lamps without an element stay dark all the same
    for (int32_t id : LampElements) ElementById(id).ReturnState = State;
  };
  light(1);
  const std::vector<int> lit = {255, 0, 255, 0, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 255};
  EXPECT_EQ(GridAlphas(Frame()), lit);
  // One lamp each, to its place in the grid.
  light(0);
  Frame();
  const struct {
    int32_t Element;
    int Lamp;
    const char* Place;
  } single[] = {{30101, 0, "0.926 0.408 -0.491"},  {30201, 2, "0.926 0.5 -0.491"},
                {30601, 4, "0.904 0.453 -0.541"},  {30501, 5, "0.904 0.5 -0.541"},
                {311001, 6, "0.882 0.408 -0.59"},  {312001, 8, "0.882 0.5 -0.59"},
                {31501, 10, "0.861 0.453 -0.638"}, {30901, 12, "0.839 0.408 -0.688"},
                {31001, 14, "0.839 0.5 -0.688"},   {31901, 15, "0.817 0.408 -0.736"},
                {313001, 16, "0.817 0.453 -0.736"}};
  for (const auto& s : single) {
    ElementById(s.Element).ReturnState = 1;
    const std::vector<std::string> calls = Frame();
    const std::vector<int> alphas = GridAlphas(calls);
    for (int k = 0; k < 17; ++k) EXPECT_EQ(alphas[static_cast<size_t>(k)], k == s.Lamp ? 255 : 0) << s.Element << " " << k;
    const std::vector<std::string> part = Part(calls, M(Vl80tLampModel), s.Lamp);
    EXPECT_NE(std::find(part.begin(), part.end(), std::string("Position3D ") + s.Place), part.end()) << s.Element;
    EXPECT_EQ(Last(part, "RotateX"), 24);
    EXPECT_EQ(Last(part, "RotateZ"), 90);
    ElementById(s.Element).ReturnState = 0;
  }
  // Colours by the grid: blue, green and white.
  const std::vector<std::string> calls = Frame();
  const std::vector<std::string> green = Part(calls, M(Vl80tLampModel), 6);
  EXPECT_NE(std::find(green.begin(), green.end(), "Color3D 0xBBEE33 0"), green.end());
  const std::vector<std::string> white = Part(calls, M(Vl80tLampModel), 15);
  EXPECT_NE(std::find(white.begin(), white.end(), "Color3D 0xFFFFFF 0"), white.end());

  // Frozen while a solve runs; the handle and a needle move on.
  light(1);
  Frame();
  Stages.CircuitsReady.store(0);
  light(0);
  SwitchById(1214).Position = 4;
  Cab.Gauges[5].Shown = 100;
  for (int f = 0; f < 3; ++f) {
    const std::vector<std::string> frozen = Frame();
    EXPECT_EQ(GridAlphas(frozen), lit) << f;
    EXPECT_GT(AngleOf(frozen, Vl80tControllerModel, 0, "RotateZ"), 50) << f;
    EXPECT_NEAR(AngleOf(frozen, Vl80tMeterNeedleModel, 2, "RotateX"), 115 - 15.5, 1e-3);
  }
  Stages.CircuitsReady.store(1);
  EXPECT_EQ(GridAlphas(Frame()), std::vector<int>(17, 0));

  // At a tenth of the way per frame a lit lamp stops short of 255 and shows 254.
  Train.LampFadeRate = 4;
  ElementById(30101).ReturnState = 1;
  RunFrames(400);
  EXPECT_EQ(GridAlphas(Frame())[0], 254);
}

// An element on the return side (state 2, an earth fault on the lamp's id) lights its lamp fully,
// no more: the level stays at 255 and the alpha byte does not wrap; a level out of range left over
// shows saturated.
TEST_F(Vl80tCabTest, LampOnTheReturnSideIsClampedToFull) {
  ElementById(30101).ReturnState = 2;
  ElementById(31901).ReturnState = 2;
  std::vector<int> alphas = GridAlphas(Frame());
  EXPECT_EQ(alphas[0], 255);
  EXPECT_EQ(alphas[15], 255);
  EXPECT_EQ(Cab.CabLampLevels[Vl80tFirstLampLevel], 255.0);
  Train.LampFadeRate = 4;
  RunFrames(50);
  EXPECT_LE(Cab.CabLampLevels[Vl80tFirstLampLevel], 255.0);
  EXPECT_EQ(GridAlphas(Frame())[0], 255);
  Stages.CircuitsReady.store(0);
  Cab.CabLampLevels[Vl80tFirstLampLevel] = 510;
  Cab.CabLampLevels[Vl80tFirstLampLevel + 1] = -3;
  alphas = GridAlphas(Frame());
  EXPECT_EQ(alphas[0], 255);
  EXPECT_EQ(alphas[1], 0);
}

// The toggle levers in row A then row B, nine each: a control's position throws its lever; 22315
// shows on row A's last two, the others stand fixed.
TEST_F(Vl80tCabTest, ToggleLeversFollowTheirControls) {
  const auto angles = [&] {
    const std::vector<std::string> calls = Frame();
    std::vector<double> out;
    for (int n = 0; n < 18; ++n) out.push_back(AngleOf(calls, Vl80tToggleModel, n, "RotateY"));
    EXPECT_EQ(Frames(calls, M(Vl80tToggleModel)).size(), 18u);
    return out;
  };
  const struct {
    int8_t Position;
    double Eighth, Ninth;
  } cases[] = {{0, 30, 30}, {1, -30, 30}, {2, -30, -30}};
  for (const auto& c : cases) {
    SwitchById(22315).Position = c.Position;
    const std::vector<double> a = angles();
    EXPECT_EQ(a[7], c.Eighth) << +c.Position;
    EXPECT_EQ(a[8], c.Ninth) << +c.Position;
    EXPECT_EQ(a[6], 30);
    EXPECT_EQ(a[16], 30);
    EXPECT_EQ(a[17], 30);
  }
  SwitchById(22315).Position = 0;
  const int32_t rowA[] = {2231, 2233, 2235, 2237, 2239, 22311};
  const int32_t rowB[] = {2241, 2243, 2245, 2247, 2249, 22411, 22413};
  for (size_t k = 0; k < std::size(rowA) + std::size(rowB); ++k) {
    const int32_t id = k < std::size(rowA) ? rowA[k] : rowB[k - std::size(rowA)];
    const size_t lever = k < std::size(rowA) ? k : 9 + (k - std::size(rowA));
    SwitchById(id).Position = 1;
    std::vector<double> expected(18, 30.0);
    expected[lever] = -30;
    EXPECT_EQ(angles(), expected) << id;
    SwitchById(id).Position = 0;
  }
  // Places: row A at X 0.75, row B at 0.676, both at Z -0.801.
  const std::vector<std::string> calls = Frame();
  const std::vector<std::string> first = Part(calls, M(Vl80tToggleModel), 0);
  const std::vector<std::string> last = Part(calls, M(Vl80tToggleModel), 17);
  EXPECT_NE(std::find(first.begin(), first.end(), "Position3D 0.75 -0.396 -0.801"), first.end());
  EXPECT_NE(std::find(last.begin(), last.end(), "Position3D 0.676 -0.026 -0.801"), last.end());
}

TEST_F(Vl80tCabTest, NeedlesAndTheDebugNeedle) {
  const float shown[] = {1, 2, 3, 4, 200, 400, 10};  // gauges 1..7
  for (int32_t k = 1; k <= 7; ++k) Cab.Gauges[k].Shown = shown[k - 1];
  Gear.Sections[1].TapPosition = 10;
  std::vector<std::string> calls = Frame();
  const double pressure[] = {136 - 26.7 * 4, 136 - 16.9 * 3, 136 - 26.7 * 2, 136 - 26.7 * 1};
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(AngleOf(calls, Vl80tPressureNeedleModel, n, "RotateX"), pressure[n], 1e-3) << n;
    EXPECT_EQ(AngleOf(calls, Vl80tPressureNeedleModel, n, "RotateY"), -24);
    EXPECT_EQ(Alpha(calls, Vl80tPressureNeedleModel, n), 255);
  }
  const double meters[] = {115, -89, 115 - 31, 115 - 62, 115, 115, 115 - 72};
  for (int n = 0; n < 7; ++n) {
    EXPECT_NEAR(AngleOf(calls, Vl80tMeterNeedleModel, n, "RotateX"), meters[n], 1e-3) << n;
    EXPECT_EQ(AngleOf(calls, Vl80tMeterNeedleModel, n, "Scale3D"), 1.13);
    EXPECT_EQ(Alpha(calls, Vl80tMeterNeedleModel, n), 200);
  }
  const std::vector<std::string> voltmeter = Part(calls, M(Vl80tMeterNeedleModel), 6);
  EXPECT_NE(std::find(voltmeter.begin(), voltmeter.end(), "Position3D 0.851 0.303 -0.66"), voltmeter.end());

  // The debug needle: only the first eye offset, no cab light, no texture or scale of its own.
  View.DebugMode = 1;
  View.EyeX = 0.1;
  View.EyeY = 0.2;
  View.EyeZ = 0.3;
  Air.TrainAirDistributor.BrakeCylinder.Pressure = 2.0f;
  draw_recorder::Calls.clear();
  Vl80tDrawCab(10, 5);
  calls = draw_recorder::Calls;
  ASSERT_EQ(Frames(calls, M(Vl80tPressureNeedleModel)), (std::vector<int>{1, 1, 1, 1, 0}));
  const std::vector<std::string> debug = Part(calls, M(Vl80tPressureNeedleModel), 4);
  draw_recorder::Calls.clear();
  SwayCab(LocoVl80t, Train.Distance, Train.SpeedMs);
  std::vector<std::string> expected = {"BeginObj3D", "RotateX 5", "RotateZ 35", "Position3D 0 -0.1 0"};
  expected.insert(expected.end(), draw_recorder::Calls.begin(), draw_recorder::Calls.end());
  for (const std::string& c : std::vector<std::string>{"Position3D 0.85 0.17 -0.663", "RotateY -24", "RotateX " + Num(136 - 26.7 * 2),
                              "Color3D 0xFF0000 128",
                              "DrawModel " + std::to_string(M(Vl80tPressureNeedleModel)) + " 0 1", "EndObj3D"})
    expected.push_back(c);
  EXPECT_EQ(debug, expected);
  // It comes right after the fourth pressure needle, before the first electrical one.
  const std::vector<std::string> fourth = Part(calls, M(Vl80tPressureNeedleModel), 3);
  const auto after = std::search(calls.begin(), calls.end(), fourth.begin(), fourth.end()) + static_cast<long>(fourth.size());
  EXPECT_TRUE(std::equal(debug.begin(), debug.end(), after));
}

TEST_F(Vl80tCabTest, TheVigilanceLampPulsesWithTheClock) {
  Safety.VigilanceAlarm = 1;
  const double pi = std::acos(-1.0);
  const struct {
    double Time;
    int Alpha;
  } cases[] = {{0, 255}, {pi / 6, 255}, {pi / 12, 0}, {pi / 24, 180}, {0.1, 210}};
  for (const auto& c : cases) {
    ::Run.TimeOfDay = c.Time;
    EXPECT_EQ(Alpha(Frame(), Vl80tLampModel, 0), c.Alpha) << c.Time;
  }
}

// The running gear: section 1's four wheelsets; any other section the second's pantograph, then
// its four wheelsets, each wheelset told by its turn (wheelset k turned k).
TEST_F(Vl80tCabTest, RunningGearOfEachSection) {
  for (int32_t k = 1; k <= 8; ++k) Gear.Wheelsets[k].Angle = k;
  Gear.Sections[1].Pantograph1Position = 0.3;
  const std::vector<std::string> first = {
      "Position3D 0 -0.85 0.925 wheelset 1", "Position3D 0 -3.85 0.925 wheelset 2",
      "Position3D 0 -8.35 0.925 wheelset 3", "Position3D 0 -11.35 0.925 wheelset 4"};
  EXPECT_EQ(RunningGear(Vl80tDrawRunningGear, 1), first);
  for (double raised : {0.0, 1.0, 0.8}) {
    Gear.Sections[2].Pantograph1Position = raised;
    const std::vector<std::string> second{"Position3D 0 -4.25 4.55 pantograph",
                                          "pantograph head at " + Num(1.35 * raised),
                                          "Position3D 0 5.25 0.925 wheelset 5", "Position3D 0 2.25 0.925 wheelset 6",
                                          "Position3D 0 -2.25 0.925 wheelset 7", "Position3D 0 -5.25 0.925 wheelset 8"};
    EXPECT_EQ(RunningGear(Vl80tDrawRunningGear, 2), second) << raised;
    EXPECT_EQ(RunningGear(Vl80tDrawRunningGear, 3), second) << raised;
    EXPECT_EQ(RunningGear(Vl80tDrawRunningGear, 0), second) << raised;
  }
  // The page-overlay hook draws nothing on any page.
  EXPECT_EQ(cab_draw_log::PagesDrawnOn(Vl80tDrawPageOverlays, {0, 1, 4, 17}), std::vector<int32_t>{});
}

}  // namespace
}  // namespace vl80t_cab_test
