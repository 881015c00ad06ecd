/*
 * Draws the parts common to the locomotives by nesting objects: a draw call opens one with
 * BeginObj3D, moves and turns it to the caller's place, and draws common models inside it, so the
 * offsets below are in the part's own frame. Pieces that move by themselves get an inner object,
 * or come last, because a turn stays in force until the matching EndObj3D. Nearly everything is
 * read from the running state and drawn as it stands. The exception is the speed recorder, whose
 * needle value is kept in Recorder and advanced by the drawing itself.
 */
#include "world/exterior_parts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/gear_tables.h"
#include "base/pascal.h"
#include "core/resources.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "world/instructor_events.h"
#include "core/world_state.h"

// One needle for whichever recorder is drawn: each DrawSpeedRecorder call advances it, so two
// calls in a frame would run its timer and smoothing twice as fast.
TRecorderState Recorder;

void ResetRecorderState() { Recorder = TRecorderState{}; }

namespace {

// Indexes into the common models.
constexpr int32_t ModelRecorder = 2, ModelRecorderNeedle = 3, ModelClockHand = 4, ModelPen = 5,
                  ModelLamp4Pen = 6, ModelShaft1 = 7, ModelShaft2 = 8, ModelLocoSignal = 9,
                  ModelIsolatingCock = 15, ModelValve254 = 16, ModelValve254Handle = 17,
                  ModelValve395 = 18, ModelEpk = 19, ModelWheelset = 26, ModelShoe = 27,
                  ModelValve395Handle = Valve395HandleModel;
// The cab-signal lamps 1..5: ls_b, ls_k, ls_kzh, ls_zh, ls_z.
constexpr int32_t ModelLocoSignalLamp[] = {0, 10, 11, 12, 13, 14};

// Indexes into the common textures.
constexpr int32_t TexShoe = 14, TexRecorder150 = 25, TexRecorder225 = 26, TexLocoSignal = 27,
                  TexValves = 28, TexEpk = 29, TexPantograph = 30, TexWheelset = 31;

constexpr float ShoePressedPressure = 0.2f;  // bar in the brake cylinder, compared as stored

void Model(int32_t Index, int32_t Frame = 0) { DrawModel(Res.CommonModels[Index], Frame, 1); }
void Texture(int32_t Index) { SetTexture(Res.CommonTextures[Index]); }

// The move comes before the turn, so the part turns about its own origin instead of swinging round
// the caller's.
void Place(float X, float Y, float Z, float Angle) {
  Position3D(X, Y, Z);
  RotateZ(Angle);
}

// Shoe offsets along -Y: first and second shoe, released and pressed.
struct TShoePlaces {
  // The second offset is applied from the first shoe's place after a half turn, so it counts back
  // across the axle. Pressed electric shoes stand at -0.075 and -0.075 + 0.15 = +0.075; released
  // diesel ones at -0.15 and +0.15. Keeping the second value at twice the first keeps the pair
  // symmetrical.
  double FirstReleased, FirstPressed, SecondReleased, SecondPressed;
};

constexpr TShoePlaces ElectricShoes{0.0, 0.075, 0.0, 0.15};
constexpr TShoePlaces DieselShoes{0.15, 0.2, 0.3, 0.4};

// Either the cylinder pressure or an applied hand brake is enough. A wheelset whose hand brake
// number is 0 has none, and index 0 or below is no wheelset, so its shoes stay released.
bool ShoesPressed(int32_t Index) {
  if (Index <= 0) return false;
  const TWheelset& w = Gear.Wheelsets[Index];
  const int32_t handBrake = Gear.WheelsetHandBrake[Index];
  return VolumeById(w.BrakeCylinder).Pressure > ShoePressedPressure ||
         (handBrake > 0 && Gear.HandBrakes[handBrake].Applied == 1);
}

void ShoeAt(double Offset) {
  if (Offset != 0.0) Position3D(0, -Offset, 0);
}

void DrawWheelsetWith(const TShoePlaces& Shoes, int32_t Index, float X, float Y, float Z, float Angle) {
  // Without a wheelset this binds to element 0 only to have a valid reference; its angle and heat
  // are not used.
  const TWheelset& w = Gear.Wheelsets[Index > 0 ? Index : 0];
  BeginObj3D();
  Place(X, Y, Z, Angle);
  // The wheel turns in an object of its own, so that its rotation does not carry the shoes round
  // with it.
  BeginObj3D();
  RotateX(91.67 * (Index > 0 ? w.Angle : Train.Distance.Load()));
  Texture(TexWheelset);
  Model(ModelWheelset);
  EndObj3D();

  Texture(TexShoe);
  const bool pressed = ShoesPressed(Index);
  // Heat 50 gives 0x323232 + 100 = 0x323296: the low byte is red. With no wheelset the heat is 0
  // and the shoes stay plain grey.
  const double heat = Index > 0 ? static_cast<double>(w.BrakeHeat) : 0.0;
  // The red part of the shoes' grey rises with the brake heat.
  const auto colour = static_cast<uint32_t>(0x323232 + Round(2.0 * heat));
  ShoeAt(pressed ? Shoes.FirstPressed : Shoes.FirstReleased);
  Color3D(colour, 255, 0, 0);
  Model(ModelShoe);
  RotateZ(180);
  ShoeAt(pressed ? Shoes.SecondPressed : Shoes.SecondReleased);
  Color3D(colour, 255, 0, 0);
  Model(ModelShoe);
  EndObj3D();
}

// The two pantograph types: a base, a head and two scissor arms of a lower and an upper half.
struct TPantographType {
  int32_t FirstModel;  // base; then head, lower arm 1, upper arm 1, lower arm 2, upper arm 2
  double HeightDivisor;
  double AddedAngle;  // radians
  double LowerArmY;
  // Used as the distance from a lower arm's pivot to its knee, where the upper arm starts.
  double UpperArmLength;
  // Must equal LowerArmY + UpperArmLength (0.61 + 1.18 = 1.79, and 0.5 + 1.07 = 1.57), or the
  // upper arms part from the ends of the lower ones as the pantograph rises.
  double UpperArmOffset;
};

constexpr TPantographType Pantograph{20, 2.97, std::numbers::pi / 60, 0.61, 1.18, 1.79};
constexpr TPantographType PantographL13u{28, 2.65, 0.0698, 0.5, 1.07, 1.57};
constexpr double HeadOffset = 0.515, ArmBaseHeight = 0.312;

void DrawPantographOf(const TPantographType& T, float X, float Y, float Z, float Angle, float Height,
                      float Scale) {
  BeginObj3D();
  Place(X, Y, Z, Angle);
  Scale3D(Scale);
  Texture(TexPantograph);
  Model(T.FirstModel);
  // A height beyond the arms' reach keeps them straight instead of giving no angle at all.
  const double ratio = std::clamp(Height / T.HeightDivisor, -1.0, 1.0);
  // Height 1.485 on the first type gives asin(0.5) = 30 degrees plus the added 3, so the arms
  // stand at 33 degrees. The knee is then at Z 1.18 x sin 33 + 0.312 = 0.955 and Y -1.60, and the
  // head at Z 2.0.
  const auto a = static_cast<float>(std::asin(ratio) + T.AddedAngle);
  const double A = a * 180.0 / std::numbers::pi;
  const double l = T.UpperArmLength, knee = l * std::sin(a) + ArmBaseHeight;
  // The order must match the models after FirstModel: with 20 as the base, these five are models
  // 21 to 25. The second arm pair mirrors the first in Y and in turn.
  const struct {
    double Y, Z, Turn;
  } pieces[] = {
      {0.0, Height + HeadOffset, 0.0},
      {-T.LowerArmY, ArmBaseHeight, A},
      {l - l * std::cos(a) - T.UpperArmOffset, knee, -A},
      {T.LowerArmY, ArmBaseHeight, -A},
      {T.UpperArmOffset - (l - l * std::cos(a)), knee, A},
  };
  for (int32_t k = 0; k < 5; ++k) {
    BeginObj3D();
    Position3D(0, pieces[k].Y, pieces[k].Z);
    // The head, piece 0, only rises and is not tilted with the arms.
    if (k > 0) RotateX(pieces[k].Turn);
    Model(T.FirstModel + 1 + k);
    EndObj3D();
  }
  EndObj3D();
}

// Has its own object, so the caller's place, turn and scale are unchanged afterwards; its position
// and scale count inside the caller's.
void IsolatingCock(double X, double Y, double Z, double TurnZ, double TurnY, double Scale) {
  BeginObj3D();
  Texture(TexValves);
  Position3D(X, Y, Z);
  if (TurnZ != 0.0) RotateZ(TurnZ);
  RotateY(TurnY);
  if (Scale != 1.0) Scale3D(Scale);
  Model(ModelIsolatingCock);
  EndObj3D();
}

// The recorder's needle value: a sample every 1.5 s, a step up in the first tenth of each second,
// a step down in tenths 1 to 7 of every eighth second, followed smoothly.
void StepRecorderNeedle() {
  TRecorderState& r = Recorder;
  const int64_t t = Round(Run.TimeOfDay * 10);
  const double v = std::fabs(Gear.Wheelsets[1].WheelSpeedKmh);
  // A wear factor of 0 or below would divide by zero: it counts as no wear.
  const double f = Cfg.SpeedometerWearFactor > 0 ? Cfg.SpeedometerWearFactor : 1;
  // The timer counts calls, not time: at 20 ticks per second it is set to 30, falls to 0 over 30
  // calls, and the next call samples.
  if (r.RecorderSampleTimer <= 0) {
    r.RecorderSampleTimer = static_cast<int32_t>(Round(1.5 * Run.TicksPerSecond));
    // The speed is rounded to a whole number of wear steps: 61.3 km/h with a factor of 2 gives
    // Round(30.65) x 2 = 62.
    r.RecorderSample = static_cast<float>(static_cast<double>(Round(v / f)) * f);
  } else {
    --r.RecorderSampleTimer;
  }
  // Adding 80 keeps the remainder within 0 to 79 even for a negative time: -3 becomes 77.
  const int64_t tenth = ((t % 80) + 80) % 80;
  // The two steps cannot meet, since a multiple of ten is never in tenths 1 to 7. Both need a
  // sample large enough against the factor, so a standing locomotive's needle does not twitch and
  // the step down cannot go below 0.
  if (t % 10 == 0 && v >= r.RecorderSample && f <= r.RecorderSample) {
    r.RecorderTarget = static_cast<float>(r.RecorderSample + f);
  } else if (tenth >= 1 && tenth <= 7 && f < r.RecorderSample) {
    r.RecorderTarget = static_cast<float>(r.RecorderSample - f);
  } else {
    r.RecorderTarget = r.RecorderSample;
  }
  // Event state 1 makes the target 0, so the needle sinks smoothly to zero instead of jumping
  // there.
  r.RecorderTarget *= static_cast<float>(1 - InstructorEventState(EventPrivodSkor));
  // Each call closes 15 / TicksPerSecond of the gap: at 60 ticks a gap of 8 km/h shrinks by 2.
  if (r.RecorderNeedle < r.RecorderTarget)
    r.RecorderNeedle += (r.RecorderTarget - r.RecorderNeedle) * 15 / Run.TicksPerSecond;
  // Tested against the needle just moved, so below 15 ticks per second, where the step up
  // overshoots, this pulls it back in the same call.
  if (r.RecorderNeedle > r.RecorderTarget)
    r.RecorderNeedle += (r.RecorderTarget - r.RecorderNeedle) * 15 / Run.TicksPerSecond;
}

void Pen(int32_t PenModel, double X, double Z) {
  BeginObj3D();
  Texture(TexRecorder150);
  Position3D(X, 0, Z);
  Model(PenModel);
  EndObj3D();
}

}  // namespace

void DrawWheelset(int32_t Index, float X, float Y, float Z, float Angle) {
  DrawWheelsetWith(ElectricShoes, Index, X, Y, Z, Angle);
}

void DrawWheelsetDiesel(int32_t Index, float X, float Y, float Z, float Angle) {
  DrawWheelsetWith(DieselShoes, Index, X, Y, Z, Angle);
}

void SetCabLight(float Brightness, float X, float Y, float Z) {
  // By day light 0 is left as it was, not switched off.
  if (World.Night != 1) return;
  // The light grows with the square of the brightness: 60 gives 3600, so blue is 120 and green and
  // red 180, a yellowish 0x78B4B4. Above about 71 green and red no longer fit their bytes and
  // would spill into the next channel.
  const double b = static_cast<double>(Brightness) * Brightness;
  const int64_t colour = Round(b / 30) * 65536 + Round(b / 20) * 256 + Round(b / 20);
  SetLight(0, X, Y, Z, static_cast<uint32_t>(colour < 0 ? 0 : colour), 4.0, 0, 0.1);
}

void DrawPantograph(float X, float Y, float Z, float Angle, float Height, float Scale) {
  DrawPantographOf(Pantograph, X, Y, Z, Angle, Height, Scale);
}

void DrawPantographL13u(float X, float Y, float Z, float Angle, float Height, float Scale) {
  DrawPantographOf(PantographL13u, X, Y, Z, Angle, Height, Scale);
}

void DrawEpk(int32_t KeyState, int32_t Cock1, int32_t Cock2, float X, float Y, float Z, float Angle,
             float Scale) {
  BeginObj3D();
  Place(X, Y, Z, Angle);
  Scale3D(Scale);
  Texture(TexEpk);
  Model(ModelEpk, KeyState);
  // A cock value of 1 gives no turn and 0 a quarter turn.
  IsolatingCock(-0.154, 0.032, -0.588, 0.0, (1 - Cock1) * 90.0, 0.7);
  IsolatingCock(-0.003, 0.041, -0.588, 0.0, (1 - Cock2) * 90.0, 1.5);
  EndObj3D();
}

void DrawBrakeValve395(int32_t Cock1, int32_t Cock2, float X, float Y, float Z, float Angle,
                       float HandleAngle, float Scale) {
  BeginObj3D();
  Place(X, Y, Z, Angle);
  Scale3D(Scale);
  Texture(TexValves);
  Model(ModelValve395);
  // Open cocks both stand at 180 degrees; closed, the first goes to 270 and the second to 90,
  // since their terms have opposite signs.
  IsolatingCock(0.014, 0.046, -0.517, -50.0, (1 - Cock1) * 90.0 + 180, 1.5);
  IsolatingCock(-0.073, -0.027, -0.5, -82.0, (Cock2 - 1) * 90.0 + 180, 1.5);
  // The handle has no object of its own, so it must be drawn after the cocks or they would turn
  // with it.
  RotateZ(-20 - 12.5 * HandleAngle);
  Model(ModelValve395Handle);
  EndObj3D();
}

void DrawBrakeValve254(int32_t Cock, float X, float Y, float Z, float Angle, float HandleAngle,
                       float Scale) {
  BeginObj3D();
  Place(X, Y, Z, Angle);
  Scale3D(Scale);
  Texture(TexValves);
  Model(ModelValve254);
  BeginObj3D();
  // The two sides of zero have different steps: -1 turns the handle by +20 degrees, 2 by -90.
  RotateZ(HandleAngle < 0 ? -20.0 * HandleAngle : -45.0 * HandleAngle);
  Model(ModelValve254Handle);
  EndObj3D();
  // The handle's object is closed by now, so the cock stays put when the handle turns. These moves
  // are not undone before the end, so anything added after them would hang from the cock.
  Position3D(-0.065, 0.006, -0.342);
  RotateZ(-75.3);
  RotateY((1 - Cock) * 90.0);
  Model(ModelIsolatingCock);
  EndObj3D();
}

void DrawSpeedRecorder(uint8_t Kind, float X, float Y, float Z, float Angle, float Tilt, float Scale) {
  const double fullScale = RecorderFullScale[RecorderKindIndex(Kind)];
  BeginObj3D();
  Place(X, Y, Z, Angle);
  Texture(Kind == 0 ? TexRecorder150 : TexRecorder225);
  Scale3D(Scale);
  Model(ModelRecorder);

  // Must run before the needle and the speed pen are drawn, as both use the value it leaves.
  StepRecorderNeedle();
  const double needle = Recorder.RecorderNeedle;
  BeginObj3D();
  RotateY(RecorderNeedleBase - RecorderNeedlePerKmh[RecorderKindIndex(Kind)] * needle);
  Model(ModelRecorderNeedle);
  EndObj3D();

  const double hour = RunValues.ClockHour, minute = RunValues.ClockMinute, second = Sim.ClockSecond;
  // Both hands are the same model at two sizes. The hour hand turns 15 degrees an hour, once round
  // in 24 hours: at 6:30 it stands at -97.5 degrees and the minute hand at -180.
  const struct {
    double Scale, Turn;
  } hands[] = {{0.9, -(minute + second / 60) * 6}, {0.7, -(hour + minute / 60) * 15}};
  for (const auto& h : hands) {
    BeginObj3D();
    Position3D(0, 0, 0.027);
    Scale3D(h.Scale);
    RotateY(h.Turn);
    Texture(TexRecorder150);
    Model(ModelClockHand);
    EndObj3D();
  }

  const int16_t lamp = CabIndications.AlsnLamp;
  const int32_t clockMinute = RunValues.ClockMinute;
  // The clock pen climbs for half an hour and starts again: minute 45 counts as 15 and puts it at
  // 0.1425.
  const int32_t m = clockMinute < 30 ? clockMinute : clockMinute - 30;
  // The pen's travel is scaled to the instrument's full range: 75 km/h on the 150 dial is half of
  // 0.039, at 0.1085.
  Pen(ModelPen, 0.004, 0.039 * needle / fullScale + 0.089);
  // The brake pipe pen needs section 1, so it is left out when there are no sections.
  if (Gear.Sections.Count() > 0)
    Pen(ModelPen, 0.027, 0.026 * Gear.Sections[1].AirDistributor.BrakePipe.Pressure / 8 + 0.102);
  Pen(ModelPen, -0.012, m * 0.029 / 30 + 0.128);
  // The signal pens have two positions, 0.003 lower while their state holds. Lamps 1 and 2 share a
  // pen, and lamps 0 and 5 move none.
  Pen(ModelLamp4Pen, -0.025, lamp == 4 ? 0.132 : 0.135);
  Pen(ModelPen, 0.038, Safety.EpkHold == 1 ? 0.14 : 0.143);
  Pen(ModelPen, 0.02, lamp == 3 ? 0.146 : 0.149);
  Pen(ModelPen, 0.023, lamp == 1 || lamp == 2 ? 0.154 : 0.157);

  // The drive shafts stop with a broken drive.
  const double r = Train.Distance * 10 * (1 - InstructorEventState(EventPrivodSkor));
  BeginObj3D();
  Texture(TexRecorder150);
  Position3D(-0.063, 0.087, -0.053);
  RotateZ(r);
  Model(ModelShaft1);
  EndObj3D();
  BeginObj3D();
  Texture(TexRecorder150);
  Position3D(-0.063, 0.087, -0.183);
  // The tilt comes before the spin, so the shaft spins about its own tilted axis.
  RotateX(-Tilt);
  RotateZ(r);
  Model(ModelShaft2);
  EndObj3D();
  EndObj3D();
}

void DrawLocoSignal(int32_t Lamp, float X, float Y, float Z, float Angle, float Tilt, float Scale) {
  BeginObj3D();
  Place(X, Y, Z, Angle);
  RotateX(-Tilt);
  Scale3D(Scale);
  Texture(TexLocoSignal);
  Model(ModelLocoSignal);
  DeactiveLight(-1);
  // The lamp number indexes the table directly, its entry 0 being a filler; 0 or a number above 6
  // leaves just the housing.
  if (Lamp >= 1 && Lamp <= 5) Model(ModelLocoSignalLamp[Lamp]);
  if (Lamp == 6) {
    Model(ModelLocoSignalLamp[1]);
    Model(ModelLocoSignalLamp[3]);
  }
  EndObj3D();
}
