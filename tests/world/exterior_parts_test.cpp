// The shared exterior parts and cab instruments, from their inputs to the engine calls they make.
// Common model k is handle 200 + k and common texture k handle 300 + k, so a call names its part.
#include "world/exterior_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "tests/world/draw_recorder.h"
#include "world/instructor_events.h"
#include "core/world_state.h"

namespace {

using V = std::vector<std::string>;
using draw_recorder::Calls;
using draw_recorder::Only;

class ExteriorParts : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModelTables();
    ResetWorldState();
    ResetTrainState();
    ResetResources();
    ResetRunState();
    ResetSimState();
    ResetViewState();
    ResetCabControls();
    ResetCabIndications();
    ResetBrakeValveState();
    ResetRecorderState();
    Cfg = TConfig{};
    ResetRunValues();
    RegisterInstructorEvents();
    for (int i = 1; i <= 34; ++i) {
      Res.CommonModels.Append() = static_cast<uint16_t>(200 + i);
      Res.CommonTextures.Append() = static_cast<uint16_t>(300 + i);
    }
    draw_recorder::Bind();
  }
  void TearDown() override {
    draw_recorder::Unbind();
    ResetModelTables();
    ResetWorldState();
  }
  // The calls after the first one equal to Call.
  static V After(const std::string& Call) {
    const auto at = std::find(Calls.begin(), Calls.end(), Call);
    return at == Calls.end() ? V{} : V(at + 1, Calls.end());
  }
};

TEST_F(ExteriorParts, WheelsetShoesPressWithPressureOrHandBrake) {
  AddAirVolume(7, 10, 0);
  TWheelset& w = *Gear.Wheelsets.Append({});
  w.BrakeCylinder = 7;
  w.Angle = 2;
  THandBrake& hand = *Gear.HandBrakes.Append({});
  Gear.WheelsetHandBrake[1] = 1;
  Train.Distance = 1;

  const V released = {"SetTexture 314", "Color3D 0x323232 255", "DrawModel 227 0 1", "RotateZ 180",
                      "Color3D 0x323232 255", "DrawModel 227 0 1", "EndObj3D"};
  const V pressed = {"SetTexture 314", "Position3D 0 -0.075 0", "Color3D 0x323232 255", "DrawModel 227 0 1",
                     "RotateZ 180", "Position3D 0 -0.15 0", "Color3D 0x323232 255", "DrawModel 227 0 1", "EndObj3D"};
  const struct {
    const char* What;
    int Index;
    float Pressure;
    uint8_t HandBrake;
    const V& Shoes;
  } cases[] = {
      {"0.25 bar presses", 1, 0.25f, 0, pressed},
      {"0.2 bar exactly does not", 1, 0.2f, 0, released},
      {"the hand brake presses", 1, 0.0f, 1, pressed},
      {"index 0 never presses", 0, 0.25f, 1, released},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    VolumeById(7).Pressure = c.Pressure;
    hand.Applied = c.HandBrake;
    Calls.clear();
    DrawWheelset(c.Index, 1, 2, 3, 90);
    // The wheel turns with the wheelset's angle (2 x 91.67), or with the distance for index 0.
    const V wheel = {"BeginObj3D", "Position3D 1 2 3", "RotateZ 90", "BeginObj3D",
                     c.Index == 0 ? "RotateX 91.67" : "RotateX 183.34", "SetTexture 331", "DrawModel 226 0 1",
                     "EndObj3D"};
    V all = wheel;
    all.insert(all.end(), c.Shoes.begin(), c.Shoes.end());
    EXPECT_EQ(Calls, all);
  }

  // Brake heat 100 adds 200 to the red byte: 0x323232 + 0xC8 = 0x3232FA.
  w.BrakeHeat = 100;
  Calls.clear();
  DrawWheelset(1, 0, 0, 0, 0);
  EXPECT_EQ(Only("Color3D"), (V{"Color3D 0x3232FA 255", "Color3D 0x3232FA 255"}));
}

TEST_F(ExteriorParts, DieselShoesSitFurtherOut) {
  AddAirVolume(7, 10, 0);
  Gear.Wheelsets.Append({})->BrakeCylinder = 7;
  const struct {
    int Index;
    float Pressure;
    V Offsets;
  } cases[] = {
      {1, 0.0f, {"Position3D 0 -0.15 0", "Position3D 0 -0.3 0"}},
      {1, 0.5f, {"Position3D 0 -0.2 0", "Position3D 0 -0.4 0"}},
      {0, 0.5f, {"Position3D 0 -0.15 0", "Position3D 0 -0.3 0"}},
  };
  for (const auto& c : cases) {
    VolumeById(7).Pressure = c.Pressure;
    Calls.clear();
    DrawWheelsetDiesel(c.Index, 0, 0, 0, 0);
    EXPECT_EQ(Only("Position3D 0 -"), c.Offsets) << c.Index << " " << c.Pressure;
  }
}

TEST_F(ExteriorParts, CabLightOnlyAtNight) {
  SetCabLight(60, 1, 2, 3);
  EXPECT_EQ(Calls, V{});
  World.Night = 1;
  // 60² = 3600: 3600 / 30 = 120 (0x78) in the high byte, 3600 / 20 = 180 (0xB4) in the two others.
  SetCabLight(60, 1, 2, 3);
  SetCabLight(0, 1, 2, 3);
  EXPECT_EQ(Calls, (V{"SetLight 0 1 2 3 0x78B4B4 4 0.1", "SetLight 0 1 2 3 0x0 4 0.1"}));
}

// The recorded pieces of one pantograph: where each stands and how far it is turned.
struct TPiece {
  double Y = 0, Z = 0, Turn = 0;
};

std::vector<TPiece> Pieces() {
  std::vector<TPiece> out;
  for (size_t i = 0; i + 1 < Calls.size(); ++i) {
    if (Calls[i] != "BeginObj3D" || Calls[i + 1].rfind("Position3D 0 ", 0) != 0) continue;
    std::istringstream in(Calls[i + 1].substr(11));
    TPiece p;
    double x = 0;
    in >> x >> p.Y >> p.Z;
    if (i + 2 < Calls.size() && Calls[i + 2].rfind("RotateX ", 0) == 0) p.Turn = std::stod(Calls[i + 2].substr(8));
    out.push_back(p);
  }
  return out;
}

TEST_F(ExteriorParts, PantographArmsMeetAtKneeAndHeadAtEveryHeight) {
  struct Type {
    const char* Name;
    void (*Draw)(float, float, float, float, float, float);
    int FirstModel;
    double Lower, Upper, Divisor, AddedDegrees;
  };
  // Lower arm 1.18 + upper arm 1.79 = 2.97 (the L13u: 1.07 + 1.57 = 2.64, about its 2.65).
  const Type types[] = {{"common", DrawPantograph, 220, 1.18, 1.79, 2.97, 3.0},
                        {"L13u", DrawPantographL13u, 228, 1.07, 1.57, 2.65, 4.0}};
  for (const Type& t : types) {
    for (double height : {0.0, 0.5, 1.5, 2.5, 2.9, 4.0}) {
      SCOPED_TRACE(std::string(t.Name) + " at " + std::to_string(height));
      Calls.clear();
      t.Draw(1, 0, 5, 0, static_cast<float>(height), 1);  // x = 1 keeps the whole part apart
      const V models = Only("DrawModel");
      ASSERT_EQ(models.size(), 6u);
      EXPECT_EQ(models[0], "DrawModel " + std::to_string(t.FirstModel) + " 0 1");
      EXPECT_EQ(models[5], "DrawModel " + std::to_string(t.FirstModel + 5) + " 0 1");
      const std::vector<TPiece> p = Pieces();  // head, lower 1, upper 1, lower 2, upper 2
      ASSERT_EQ(p.size(), 5u);
      // The arm angle: ArcSin of the height over the reach, plus the added angle; beyond the reach
      // the arms stand straight up instead of becoming NaN.
      const double a = (std::asin(std::min(1.0, height / t.Divisor)) * 180 / std::numbers::pi) + t.AddedDegrees;
      EXPECT_NEAR(p[1].Turn, a, 2e-3);
      EXPECT_NEAR(p[2].Turn, -a, 2e-3);
      EXPECT_NEAR(p[3].Turn, -a, 2e-3);
      EXPECT_NEAR(p[4].Turn, a, 2e-3);
      EXPECT_NEAR(p[0].Z, height + 0.515, 2e-3);
      // Each upper arm starts where its lower arm ends: a bar along -Y (arm 1) or +Y (arm 2) turned
      // by RotateX rises to (-/+ cos a, sin a) x length.
      const double r = a * std::numbers::pi / 180;
      EXPECT_NEAR(p[2].Y, p[1].Y - t.Lower * std::cos(r), 2e-3);
      EXPECT_NEAR(p[2].Z, p[1].Z + t.Lower * std::sin(r), 2e-3);
      EXPECT_NEAR(p[4].Y, p[3].Y + t.Lower * std::cos(r), 2e-3);
      EXPECT_NEAR(p[4].Z, p[3].Z + t.Lower * std::sin(r), 2e-3);
      // The upper arms end mirrored about the middle, within 0.2 m under the head while the head is
      // within reach (the added angle lifts the arms a little beyond the height asked for).
      const double end1 = p[2].Y + t.Upper * std::cos(r), end2 = p[4].Y - t.Upper * std::cos(r);
      EXPECT_NEAR(end1, -end2, 2e-3);
      EXPECT_TRUE(std::isfinite(p[2].Z));
      if (height < t.Divisor) {
        EXPECT_NEAR(p[2].Z + t.Upper * std::sin(r), p[0].Z, 0.2);
      }
    }
  }
  // At height 0 the arms lie at the added 3 degrees.
  Calls.clear();
  DrawPantograph(1, 2, 3, 45, 0, 0.5f);
  EXPECT_EQ(V(Calls.begin(), Calls.begin() + 7),
            (V{"BeginObj3D", "Position3D 1 2 3", "RotateZ 45", "Scale3D 0.5", "SetTexture 330", "DrawModel 220 0 1",
               "BeginObj3D"}));
  EXPECT_EQ(Only("RotateX"), (V{"RotateX 3", "RotateX -3", "RotateX -3", "RotateX 3"}));
}

TEST_F(ExteriorParts, EpkAndBrakeValvesTurnTheirKeysCocksAndHandles) {
  DrawEpk(1, 0, 1, 1, 2, 3, 90, 0.5f);
  EXPECT_EQ(Calls, (V{"BeginObj3D", "Position3D 1 2 3", "RotateZ 90", "Scale3D 0.5", "SetTexture 329",
                      "DrawModel 219 1 1",  // the key position is the frame
                      "BeginObj3D", "SetTexture 328", "Position3D -0.154 0.032 -0.588", "RotateY 90", "Scale3D 0.7",
                      "DrawModel 215 0 1", "EndObj3D", "BeginObj3D", "SetTexture 328",
                      "Position3D -0.003 0.041 -0.588", "RotateY 0", "Scale3D 1.5", "DrawModel 215 0 1", "EndObj3D",
                      "EndObj3D"}));

  Calls.clear();
  DrawBrakeValve395(1, 0, 0, 0, 0, 0, 2, 1);
  // Cock 1 open: 0 + 180; cock 2 closed: -90 + 180; the handle at -20 - 12.5 x 2.
  EXPECT_EQ(Only("RotateY"), (V{"RotateY 180", "RotateY 90"}));
  EXPECT_EQ(Only("RotateZ"), (V{"RotateZ 0", "RotateZ -50", "RotateZ -82", "RotateZ -45"}));
  EXPECT_EQ(Calls.back(), "EndObj3D");
  EXPECT_EQ(Calls[Calls.size() - 2], "DrawModel 234 0 1");

  const struct {
    float Handle;
    const char* Turn;
  } handles[] = {{-1, "RotateZ 20"}, {0, "RotateZ 0"}, {2, "RotateZ -90"}};
  for (const auto& h : handles) {
    Calls.clear();
    DrawBrakeValve254(0, 0, 0, 0, 0, h.Handle, 1);
    EXPECT_EQ(After("DrawModel 216 0 1"), (V{"BeginObj3D", h.Turn, "DrawModel 217 0 1", "EndObj3D",
                                              "Position3D -0.065 0.006 -0.342", "RotateZ -75.3", "RotateY 90",
                                              "DrawModel 215 0 1", "EndObj3D"}));
  }
}

TEST_F(ExteriorParts, CabSignalLampsByNumber) {
  const struct {
    int Lamp;
    V Lamps;
  } cases[] = {{0, {}},
               {1, {"DrawModel 210 0 1"}},
               {2, {"DrawModel 211 0 1"}},
               {3, {"DrawModel 212 0 1"}},
               {4, {"DrawModel 213 0 1"}},
               {5, {"DrawModel 214 0 1"}},
               {6, {"DrawModel 210 0 1", "DrawModel 212 0 1"}},
               {7, {}},
               {-1, {}}};
  for (const auto& c : cases) {
    Calls.clear();
    DrawLocoSignal(c.Lamp, 1, 2, 3, 10, 20, 2);
    V expected = {"BeginObj3D", "Position3D 1 2 3", "RotateZ 10", "RotateX -20", "Scale3D 2", "SetTexture 327",
                  "DrawModel 209 0 1", "DeactiveLight -1"};
    expected.insert(expected.end(), c.Lamps.begin(), c.Lamps.end());
    expected.push_back("EndObj3D");
    EXPECT_EQ(Calls, expected) << c.Lamp;
  }
}

// ---------------------------------------------------------------------------------------------
// The speedometer-recorder.

class Recorder_ : public ExteriorParts {
 protected:
  void SetUp() override {
    ExteriorParts::SetUp();
    Gear.Wheelsets.Append({});
    ::Run.TicksPerSecond = 40;
  }
  static void Speed(float Kmh) { Gear.Wheelsets[1].WheelSpeedKmh = Kmh; }
  static void Frame(double TimeOfDay, uint8_t Kind = 0) {
    ::Run.TimeOfDay = TimeOfDay;
    Calls.clear();
    DrawSpeedRecorder(Kind, 0, 0, 0, 0, 0, 1);
  }
};

TEST_F(Recorder_, TargetStepsUpEachSecondAndDownEveryEighth) {
  Cfg.SpeedometerWearFactor = 2;
  Speed(-61);  // the wheel speed counts without its sign
  // 61 / 2 = 30.5 rounds to the even 30: the sample is 60 km/h.
  const struct {
    double Time;  // s; the tenth is what counts
    float Target;
  } cases[] = {
      {36000.0, 62},  // tenth 0 of a second: one step up
      {36000.1, 58},  // tenths 1..7 of every eighth second (360001 mod 80 = 1): one step down
      {36000.7, 58},
      {36000.8, 60},
      {36001.0, 62},
      {36001.3, 60},  // 360013 mod 80 = 13: no step
      {36008.5, 58},  // 360085 mod 80 = 5
  };
  for (const auto& c : cases) {
    Frame(c.Time);
    EXPECT_EQ(Recorder.RecorderSample, 60.0f) << c.Time;
    EXPECT_EQ(Recorder.RecorderTarget, c.Target) << c.Time;
  }
}

TEST_F(Recorder_, NeedleFollowsTheSampleTakenEveryOneAndAHalfSeconds) {
  Cfg.SpeedometerWearFactor = 0;  // counts as 1, never a division by zero
  Speed(40);
  Frame(100.5);
  EXPECT_EQ(Recorder.RecorderSample, 40.0f);
  EXPECT_EQ(Recorder.RecorderSampleTimer, 60);  // 1.5 s x 40 ticks
  // The needle goes 15/40 of the way each frame: 40 x 0.375 = 15.
  EXPECT_DOUBLE_EQ(Recorder.RecorderNeedle, 15.0);
  EXPECT_EQ(Only("RotateY")[0], "RotateY 95.6");  // 119 - 1.56 x 15
  Speed(80);
  for (int frame = 0; frame < 60; ++frame) Frame(100.5);
  EXPECT_EQ(Recorder.RecorderSample, 40.0f);  // still the old sample
  EXPECT_EQ(Recorder.RecorderSampleTimer, 0);
  EXPECT_NEAR(Recorder.RecorderNeedle, 40.0, 1e-6);
  Frame(100.5);
  EXPECT_EQ(Recorder.RecorderSample, 80.0f);
  EXPECT_NEAR(Recorder.RecorderNeedle, 55.0, 1e-6);  // 40 + 40 x 0.375
  // The 225 km/h instrument: its own texture and scale.
  Frame(100.5, 1);
  EXPECT_EQ(Only("SetTexture")[0], "SetTexture 326");
  EXPECT_NEAR(Recorder.RecorderNeedle, 64.375, 1e-6);
  EXPECT_EQ(Only("RotateY")[0], "RotateY 51.406");  // 119 - 1.05 x 64.375

  ResetRecorderState();
  EXPECT_EQ(Recorder.RecorderNeedle, 0.0);
  EXPECT_EQ(Recorder.RecorderSampleTimer, 0);
}

TEST_F(Recorder_, BrokenDriveStopsNeedleAndShafts) {
  Cfg.SpeedometerWearFactor = 1;
  Speed(50);
  Train.Distance = 3;
  Frame(100.5);
  EXPECT_EQ(Only("RotateZ"), (V{"RotateZ 0", "RotateZ 30", "RotateZ 30"}));  // 3 m x 10
  InstructorEventState(EventPrivodSkor) = 1;
  Frame(100.5);
  EXPECT_EQ(Recorder.RecorderTarget, 0.0f);
  EXPECT_EQ(Only("RotateZ"), (V{"RotateZ 0", "RotateZ 0", "RotateZ 0"}));
  EXPECT_LT(Recorder.RecorderNeedle, 18.75);  // 50 x 0.375, and falling back
}

TEST_F(Recorder_, HandsAndPensShowClockPressureAndLamps) {
  RunValues.ClockHour = 10;
  RunValues.ClockMinute = 40;
  Sim.ClockSecond = 30;
  Gear.Sections.Append({})->AirDistributor.BrakePipe.Pressure = 5;
  CabIndications.AlsnLamp = 4;
  Safety.EpkHold = 1;
  Frame(0);
  // Minute hand -(40 + 0.5) x 6; hour hand -(10 + 40/60) x 15.
  EXPECT_EQ(Only("RotateY"), (V{"RotateY 119", "RotateY -243", "RotateY -160"}));
  EXPECT_EQ(Only("Position3D"),
            (V{"Position3D 0 0 0", "Position3D 0 0 0.027", "Position3D 0 0 0.027",
               "Position3D 0.004 0 0.089",    // speed 0
               "Position3D 0.027 0 0.118",    // 0.026 x 5 / 8 + 0.102
               "Position3D -0.012 0 0.138",   // minute 40 -> 10: 10 x 0.029 / 30 + 0.128
               "Position3D -0.025 0 0.132",   // lamp 4
               "Position3D 0.038 0 0.14",     // EPK held
               "Position3D 0.02 0 0.149",     // lamp 3 off
               "Position3D 0.023 0 0.157",    // lamps 1 and 2 off
               "Position3D -0.063 0.087 -0.053", "Position3D -0.063 0.087 -0.183"}));
  CabIndications.AlsnLamp = 2;
  Safety.EpkHold = 0;
  Gear.Sections.Reset();
  Frame(0);
  const V pens = Only("Position3D");
  EXPECT_EQ(V(pens.begin() + 4, pens.begin() + 9),
            (V{"Position3D -0.012 0 0.138", "Position3D -0.025 0 0.135", "Position3D 0.038 0 0.143",
               "Position3D 0.02 0 0.149", "Position3D 0.023 0 0.154"}));
}

}  // namespace
