// The wayside signals as the engine receives them: recorded 3D calls of mast, plates, texts and
// lamps by distance, route, Kind, aspect and the instructor's signal events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "core/world_state.h"
#include "tests/world/draw_recorder.h"
#include "world/instructor_events.h"
#include "world/objects.h"
#include "world/signals.h"
#include "world/world_draw.h"

namespace {

using ::testing::ElementsAre;
using V = std::vector<std::string>;
using draw_recorder::Calls;
using draw_recorder::Only;

// Handles: the signal texture and the four mast models, the plate kind, the lamp model and its
// textures (red, yellow, green, white).
constexpr int32_t SignalTex = 70, LineModel = 72, PredModel = 73, EnterModel = 74, ExitModel = 75;
constexpr int32_t PlateModel = 80, PlateTex = 81, LampModel = 90;

class SignalDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetTrainState();
    ResetGearTables();
    ResetResources();
    ResetSimState();
    ResetRunState();
    ResetSignalState();
    Cfg = TConfig{};
    ResetRunValues();
    ClearLoadErrors();
    RegisterInstructorEvents();
    draw_recorder::Bind();
    Cfg.Route = 1;
    Res.Font3D = 9;
    Res.SignalLampModel = LampModel;
    Res.SignalLampTextures = {0, 91, 92, 93, 94};
    Signalling.SignalTexture = SignalTex;
    Signalling.SignalLineModel = LineModel;
    Signalling.SignalPredModel = PredModel;
    Signalling.SignalEnterModel = EnterModel;
    Signalling.SignalExitModel = ExitModel;
    TObjectType& plate = World.ObjectTypes.Append();
    plate.Name = "plate";
    plate.Model = PlateModel;
    plate.Texture = PlateTex;
    Gear.Sections.Append({});  // the head at the origin
  }
  void TearDown() override {
    draw_recorder::Unbind();
    ResetSignalState();
    ResetGearTables();
    ResetWorldState();
  }

  // A signal on track 1 (or, with Track2, after the track-1 signals) X metres ahead of the head.
  static TSvetofor& Signal(double X, const char* Kind = "abcl", int32_t State = AspectRed,
                           const char* Plate = "") {
    const int32_t n = ++Signalling.SignalCount;
    TSvetofor& s = Signalling.Signals[static_cast<size_t>(n)];
    s.X = X;
    s.Kind = Kind;
    s.State = State;
    s.PlateText = Plate;
    return s;
  }
  static V Frame() {
    Calls.clear();
    DrawSignals();
    return Calls;
  }
  // Each lamp drawn as "colour height alpha".
  static V Lamps() {
    static const char* const Colour[] = {"?", "red", "yellow", "green", "white"};
    V out;
    for (size_t i = 4; i < Calls.size(); ++i) {
      if (Calls[i] != "DrawModel 90 0 1") continue;
      const int tex = std::stoi(Calls[i - 4].substr(11)) - 90;  // "SetTexture 9n"
      const std::string height = Calls[i - 3].substr(std::string("Position3D 0 0 ").size());
      const std::string alpha = Calls[i - 1].substr(std::string("Color3D 0xFFFFFF ").size());
      out.push_back(std::string(Colour[tex]) + " " + height + " " + alpha);
    }
    return out;
  }
};

TEST_F(SignalDraw, NearSignalWithCyrillicPlatesAndARedLamp) {
  TSvetofor& s = Signal(120, "abcl", AspectRed, "Н2");  // two characters: one Cyrillic letter, one digit
  s.Z = 0.5;
  s.Yaw = 90;
  s.Pitch = 1;
  Signalling.Track1SignalCount = 1;
  const V plate = {"SetTexture 81", "DrawModel 80 0 0", "Position3D 0 0 -0.35"};
  V expected = {"BeginObj3D", "Position3D 120 0 0.5", "RotateZ 90", "RotateX 1", "RotateY 0",
                "Color3D 0xFFFFFFFF 254", "SetTexture 70", "DrawModel 72 0 0",
                "BeginObj3D", "Position3D 0 0.07 3.25"};
  expected.insert(expected.end(), plate.begin(), plate.end());
  expected.insert(expected.end(), plate.begin(), plate.end());
  const V text = {"EndObj3D",   "BeginObj3D",  "Color3D 0x0 255", "Position3D 0 0 3.25", "RotateX -90",
                  "BeginObj3D", "Scale3D 0.3", "Write3D 9 Н",     "EndObj3D",            "Position3D 0 -0.35 0",
                  "BeginObj3D", "Scale3D 0.3", "Write3D 9 2",     "EndObj3D",            "Position3D 0 -0.35 0",
                  "EndObj3D",   "DeactiveLight -1"};
  expected.insert(expected.end(), text.begin(), text.end());
  // The red lamp 5.13 m up, scaled sqrt(120 / 12) = 3.162.
  const V lamp = {"BeginObj3D", "SetTexture 91", "Position3D 0 0 5.13", "Scale3D 3.162", "Color3D 0xFFFFFF 255",
                  "DrawModel 90 0 1", "EndObj3D", "EndObj3D"};
  expected.insert(expected.end(), lamp.begin(), lamp.end());
  EXPECT_EQ(Frame(), expected);

  // At night the head's lamp lights the mast; with WeakComputer the plates carry no letters.
  World.Night = 1;
  Train.HeadlightLevel = 0.5;
  Cfg.WeakComputer = true;
  const V night = Frame();
  EXPECT_EQ(night[1], "SetLight 0 0 0 3 0xFFFFFF 250 0.1");  // range 500 x 0.5
  EXPECT_TRUE(Only("Write3D").empty());
  EXPECT_EQ(Only("DrawModel 80").size(), 2u);
}

TEST_F(SignalDraw, MastWithin300MetresLampsWithin1000) {
  struct {
    double X;
    size_t Masts;
    V Scales;
  } const cases[] = {
      {299, 1, {"Scale3D 4.992"}},  // sqrt(299 / 12)
      {300, 0, {"Scale3D 5"}},      // sqrt(300 / 12): lamp only
      {500, 0, {"Scale3D 6.455"}},  // sqrt(500 / 12)
      {999, 0, {"Scale3D 9.124"}},  // sqrt(999 / 12)
      {1000, 0, {}},                // nothing at all
  };
  for (const auto& c : cases) {
    Signalling.SignalCount = 0;
    Signal(c.X);
    Signalling.Track1SignalCount = 1;
    const V calls = Frame();
    EXPECT_EQ(Only("DrawModel 72").size(), c.Masts) << c.X;
    EXPECT_EQ(Only("Scale3D"), c.Scales) << c.X;
    if (c.X >= 1000) { EXPECT_TRUE(calls.empty()); }
  }
}

TEST_F(SignalDraw, LampsOnlyForTheOwnRoutesSignals) {
  Signal(200);  // track 1
  Signal(250);  // track 2
  Signalling.Track1SignalCount = 1;
  for (const int32_t route : {1, 2}) {
    Cfg.Route = route;
    Frame();
    EXPECT_EQ(Only("DrawModel 72").size(), 2u) << "both masts on route " << route;
    // sqrt(200 / 12) = 4.082 for track 1's signal, sqrt(250 / 12) = 4.564 for track 2's.
    EXPECT_EQ(Only("Scale3D"), V{route == 1 ? "Scale3D 4.082" : "Scale3D 4.564"});
  }
}

TEST_F(SignalDraw, MastModelByKind) {
  struct {
    const char* Kind;
    const char* Plate;
    V Models;
  } const cases[] = {
      {"abcl", "1", {"DrawModel 73 0 0"}}, {"abcl", "2", {"DrawModel 73 0 0"}},
      {"abcl", "3", {"DrawModel 72 0 0"}}, {"abcen", "", {"DrawModel 74 0 0"}},
      {"abcrx", "", {"DrawModel 75 0 0"}}, {"abc_o", "", {"DrawModel 75 0 0"}},
      {"abc", "", {}},
  };
  for (const auto& c : cases) {
    Signalling.SignalCount = 0;
    Signal(100, c.Kind, AspectDark, c.Plate);
    Frame();
    EXPECT_EQ(Only("DrawModel 7"), c.Models) << c.Kind << " " << c.Plate;
  }
}

// TimeOfDay 10 s: |cos(30)| x 255 = 0.15425 x 255 = 39.3, a flashing lamp's alpha 39.
TEST_F(SignalDraw, LampsByAspectKindAndEvents) {
  struct {
    const char* Kind;
    int32_t State;
    const char* RouteLetter;
    int8_t Abnormal, Invitation;
    V Lamps;
  } const cases[] = {
      {"abcd", AspectDark, "", 0, 0, {}},
      {"abcd", AspectRed, "", 0, 0, {"red 5.13 255"}},
      {"abcd", AspectYellow, "", 0, 0, {"yellow 5.47 255"}},
      {"abcd", AspectGreenYellow, "", 0, 0, {"green 4.78 255"}},
      {"abcd", AspectGreenYellow, "4", 0, 0, {"green 4.78 255", "yellow 5.47 255"}},
      {"abcd", AspectGreen, "4", 0, 0, {"green 4.78 255"}},
      {"abcd", AspectTwoYellows, "", 0, 0, {"yellow 5.47 255", "yellow 5.14 255"}},
      {"abcd", AspectUpperFlashing, "", 0, 0, {"yellow 5.47 39", "yellow 5.14 255"}},
      {"abcd", AspectYellowFlashing, "", 0, 0, {"yellow 5.47 39"}},
      // Tall kinds (fourth character "e" or "r"); the lower yellow stays at 5.14.
      {"abcen", AspectRed, "", 0, 0, {"red 6.4 255"}},
      {"abcrx", AspectTwoYellows, "", 0, 0, {"yellow 6.7 255", "yellow 5.14 255"}},
      {"abcex", AspectGreen, "", 0, 0, {"green 5.5 255"}},
      // Event 59: red and green besides the aspect; event 66 only on an entry signal (fifth "n").
      {"abcd", AspectYellow, "", 1, 0, {"red 5.13 255", "green 4.78 255", "yellow 5.47 255"}},
      {"abc_n", AspectRed, "", 0, 1, {"white 4.4 39", "red 5.13 255"}},
      {"abc_x", AspectRed, "", 0, 1, {"red 5.13 255"}},
      {"abcen", AspectDark, "", 1, 1, {"red 6.4 255", "green 5.5 255", "white 4.4 39"}},
  };
  ::Run.TimeOfDay = 10;
  for (const auto& c : cases) {
    Signalling.SignalCount = 0;
    Signal(100, c.Kind, c.State).RouteLetter = c.RouteLetter;
    Signalling.Track1SignalCount = 1;
    InstructorEventState(59) = c.Abnormal;
    InstructorEventState(66) = c.Invitation;
    Frame();
    EXPECT_EQ(Lamps(), c.Lamps) << c.Kind << " state " << c.State;
  }
}

TEST_F(SignalDraw, FlashingFollowsTheClock) {
  Signal(100, "abcd", AspectYellowFlashing);
  Signalling.Track1SignalCount = 1;
  struct {
    double Time;
    const char* Lamp;
  } const cases[] = {
      {0, "yellow 5.47 255"},                       // |cos 0| = 1
      {10, "yellow 5.47 39"},                       // |cos 30| = 0.154
      {std::numbers::pi / 6, "yellow 5.47 0"},      // |cos(pi / 2)| = 0
      {std::numbers::pi / 3, "yellow 5.47 255"},    // |cos pi| = 1
  };
  for (const auto& c : cases) {
    ::Run.TimeOfDay = c.Time;
    Frame();
    EXPECT_EQ(Lamps(), V{c.Lamp}) << c.Time;
  }
}

TEST_F(SignalDraw, MissingPlateReportedOnceAndTheWorldDrawsSignals) {
  ResetWorldState();  // no "plate" kind
  RegisterInstructorEvents();
  Signal(100, "abcd", AspectRed, "12");
  Signalling.Track1SignalCount = 1;
  Frame();
  Frame();
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель plate"));

  Calls.clear();
  DrawWorld();
  EXPECT_EQ(Only("DrawModel 90").size(), 1u);
}

}  // namespace
