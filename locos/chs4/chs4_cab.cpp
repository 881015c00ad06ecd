// The ChS4's 3D cab: the body, walls, console and its switches, the shared instruments, then the
// needles, meters and lamps one part at a time. Runs on the engine thread every frame the cab is
// shown; element states are read only while the solver is not running.
#include <algorithm>
#include <cmath>

#include "base/run_state.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "locos/chs4/chs4_family.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4/chs4_state.h"
#include "locos/common/cab_part.h"
#include "world/exterior_parts.h"

namespace {

// Where the needles and meters stand on the panel; each turns about X.
constexpr double NeedleX = Chs4NeedleX, PointerX = Chs4PointerX, NeedleZ = Chs4NeedleZ, NeedleAngleY = Chs4NeedleAngleY;

// Cab lamp levels: 1 the controller handle's angle, 2..20 the lamps.
constexpr int32_t LevelController = 1;

// Lamp levels that light with an element's return state.
struct TReturnLamp {
  int32_t Level;
  int32_t Element;
};
// Level 13 is the slow-rotation lamp that only the ChS4KVR has (its relay coil 8740).
constexpr TReturnLamp ReturnLamps[] = {{5, 8890},  {6, 8880},  {8, 4860},  {9, 4870},
                                       {10, 4850}, {11, 3490}, {12, 4240}, {13, 8740},
                                       {14, 3380}, {15, 3810}, {16, 8040}, {17, 4600}};

// Moves the level a lamp part shows, right before its first part.
void MoveLampLevel(int32_t K, double Rate) {
  // Levels that follow circuit elements move only while the circuits are ready; otherwise they
  // keep their last value, so a lamp does not flicker when a frame meets a running solver. Levels
  // 19 and 20 come from Safety and move either way.
  const bool ready = CircuitsReady();
  // One call for level 2 steps levels 2, 3 and 4 together. Calls for 3 and 4 match no case here
  // and no row of ReturnLamps, so they change nothing: a lamp list that shows those two needs a
  // level 2 part ahead of them.
  if (K == 2) {
    if (ready)
      StepEptLampLevels(CabLampLevel(2), CabLampLevel(3), CabLampLevel(4), ElementById(8963).Potential == 1,
                        CabIndications.EptCommand, Rate);
    return;
  }
  if (K == 7) {
    // With element 822 at potential 1 the target is 255 * (1 - 0) * 1 = 255 while 151612 is open,
    // and 0 once it closes.
    if (ready)
      SmoothToward(CabLampLevel(7),
                   255.0 * (1 - ElementById(151612).Closed) * ElementById(822).Potential, Rate);
    return;
  }
  if (K == 18) {
    if (ready) SmoothToward(CabLampLevel(18), 255.0 * ElementById(698).Potential, Rate);
    return;
  }
  if (K == 19) return SmoothToward(CabLampLevel(19), 255.0 * Safety.VigilanceAlarm, Rate);
  if (K == 20) return SmoothToward(CabLampLevel(20), 255.0 * Safety.VigilanceLatch, Rate);
  for (const TReturnLamp& r : ReturnLamps)
    if (r.Level == K && ready) SmoothToward(CabLampLevel(K), 255.0 * ElementById(r.Element).ReturnState, Rate);
}

double GaugeShown(int32_t Gauge) { return Cab.Gauges[Gauge].Shown; }

// Outside the inner BeginObj3D pairs each offset counts from the place before it, so the order of
// the calls is the layout. From switch 368 at the origin, 396 lands at (0, 0.12, 0), 402 at
// (-0.16, 0.12, -0.015), and the next step of +0.16, +0.12, +0.015 brings 420 to (0, 0.24, 0).
// Switches 456 and 608 are side steps undone by EndObj3D.
void DrawConsoleSwitches(const TChs4CabModels& h) {
  const uint32_t model = h.PacketSwitch;
  auto position = [](int32_t Id) { return static_cast<int32_t>(SwitchById(Id).Position); };
  BeginObj3D();
  Position3D(-0.16, 0, -0.015);
  const int32_t p456 = position(456);
  // Shifts the frame back by one with wrap-around: position 0 shows frame 7, position 1 frame 0,
  // position 3 frame 2.
  DrawModel(model, p456 == 0 ? 7 : p456 - 1, 1);
  EndObj3D();
  Position3D(0, 0.12, 0);
  DrawModel(model, position(396), 1);
  Position3D(-0.16, 0, -0.015);
  DrawModel(model, position(402), 1);
  BeginObj3D();
  Position3D(-0.12, 0, -0.012);
  DrawModel(model, position(608), 1);
  EndObj3D();
  Position3D(0.16, 0.12, 0.015);
  DrawModel(model, position(420), 1);
  Position3D(-0.16, 0, -0.015);
  DrawModel(model, position(418), 1);
  Position3D(0.16, 0.12, 0.015);
  DrawModel(model, position(8192), 1);
  Position3D(-0.16, 0, -0.015);
  DrawModel(model, position(414), 1);
  Position3D(0, 0.12, 0);
  // This switch turns two frames of the shared model per position: positions 0 to 3 show frames 0,
  // 2, 4 and 6.
  DrawModel(model, 2 * position(331), 1);
}

// The outer BeginObj3D pair carries the cab transform for what is drawn here. The body has a pair
// of its own, so its offset and quarter turn do not reach the walls and instruments.
void DrawCabBody(const TChs4CabFigures& F, const TChs4CabModels& h, int32_t ViewYaw, int32_t ViewPitch) {
  const TSection& section = Gear.Sections[1];
  BeginObj3D();
  ApplyCabTransform(ViewYaw, ViewPitch);
  SetCabLight(static_cast<float>(Cab.CabLampLevels[0]), CabLightX, CabLightY, CabLightZ);
  BeginObj3D();
  Position3D(-7.8, F.BodyY, -3.45);
  RotateZ(90);
  SetTexture(h.BodyTexture);
  DrawModel(h.Body, 0, 1);
  EndObj3D();
  // Wheelsets are numbered from 1, hence k + 1. An empty list, as in the Chs4 variant, draws none.
  for (size_t k = 0; k < F.WheelsetXs.size(); ++k)
    DrawWheelset(static_cast<int32_t>(k + 1), static_cast<float>(F.WheelsetXs[k]),
                 static_cast<float>(F.WheelsetY), static_cast<float>(F.WheelsetZ), 90);
  DrawSpeedRecorder(Chs4SpeedRecorderKind, 0.8f, -0.5f, -0.275f, 130, 0, 1.15f);
  SetTexture(h.InsideTexture);
  DrawModel(h.Walls, 0, 1);
  const float y = static_cast<float>(F.PantographY);
  DrawPantograph(-2.9f, y, 1.01f, 90, static_cast<float>(1.15 * section.Pantograph1Position), 1.0f);
  DrawPantograph(-12.7f, y, 1.01f, 90, static_cast<float>(1.15 * section.Pantograph2Position), 1.0f);
  DrawBrakeValve254(CockById(9811).Position, 0.573f, -0.653f, -0.352f, 0,
                    static_cast<float>(Train.Valve254HandleAngle), 1.0f);
  DrawBrakeValve395(CockById(9781).Position, CockById(9721).Position, 0.495f, -0.458f, -0.488f, 0,
                    static_cast<float>(Train.Valve395HandleAngle), 1.0f);
  DrawEpk(SwitchById(1505).Position, CockById(10011).Position, CockById(9771).Position, -0.07f,
          -0.75f, -0.9f, 0, 1.0f);
  DrawLocoSignal(CabIndications.AlsnLamp, F.SignalX, F.SignalY, F.SignalZ, 90, F.SignalTilt, F.SignalScale);
  Color3D(0xFFFFFFFF, 254, 0, 0);
  SetTexture(h.ConsoleTexture);
  if (F.LightOffBeforeConsole) DeactiveLight(-1);
  SetCabLight(static_cast<float>(Cab.CabLampLevels[0]), CabLightX, CabLightY, CabLightZ);
  DrawModel(h.PacketSwitch, SwitchById(368).Position, 1);
  DrawModel(h.ReverserHandle, SwitchById(3401).Position, 1);
  DrawModel(h.Console, 1, 1);
  if (F.TapScale) DrawModel(h.TapScale, 0, 1);
  DrawConsoleSwitches(h);
  // Ends the cab light with the body; the parts drawn afterwards pass their own Lit value instead.
  DeactiveLight(-1);
  EndObj3D();
}

// Needles share the console texture, the tilt about Y and, by default, the panel's X and Z, so a
// caller normally gives just the height and the angle.
TCabPart Needle(const TChs4CabModels& h, uint32_t Model, uint8_t Lit, double Y, double AngleX,
                double X = NeedleX, double Z = NeedleZ) {
  TCabPart p;
  p.Model = Model;
  p.Texture = h.ConsoleTexture;
  p.Lit = Lit;
  p.X = X;
  p.Y = Y;
  p.Z = Z;
  p.AngleY = NeedleAngleY;
  p.AngleX = AngleX;
  p.Frame = 1;
  return p;
}

}  // namespace

// Draws the body first and then the moving parts. Each call also advances the smoothed angles and
// lamp levels, so a second call in one frame would make them move faster.
void Chs4FamilyDrawCab(const TChs4Model& M, int32_t ViewYaw, int32_t ViewPitch) {
  TChs4State& state = M.State;
  const TChs4CabFigures& F = M.Variant.Cab;
  const TChs4CabModels& h = state.CabModels;
  const double fade = Train.LampFadeRate;
  auto part = [&](const TCabPart& P) { DrawCabPart(ViewYaw, ViewPitch, P); };
  DrawCabBody(F, h, ViewYaw, ViewPitch);

  // The controller handle: one part per range of positions, its angle smoothed.
  const int32_t controller = SwitchById(34021).Position;
  const bool low = controller < 5;
  // Position -2 aims at 15 * -2 - 30 = -60 degrees and 2 at 0; in the upper range 5 aims at 10 * 1
  // - 30 = -20 and 9 at 20. Both ranges share one level, so the handle swings on smoothly when the
  // range changes.
  SmoothToward(CabLampLevel(LevelController), low ? 15.0 * controller - 30 : 10.0 * (controller - 4) - 30,
               fade);
  TCabPart handle;
  handle.Model = h.ControllerHandle;
  handle.Texture = h.ConsoleTexture;
  handle.Lit = 1;
  handle.X = 0.727;
  handle.Y = 0.057;
  handle.Z = low ? -0.585 : -0.62;
  handle.AngleZ = std::trunc(CabLampLevel(LevelController));
  handle.Frame = low ? 0 : 1;
  part(handle);

  TCabPart dial;
  dial.Model = h.MainSwitchDial;
  dial.Texture = h.ConsoleTexture;
  dial.Lit = 1;
  dial.X = Chs4MainSwitchDialX;
  dial.Y = Chs4MainSwitchDialY;
  dial.Z = Chs4MainSwitchDialZ;
  dial.Frame = state.MainSwitchDialFrame;
  part(dial);

  for (const TChs4PressureNeedle& n : Chs4PressureNeedles) {
    part(Needle(h, h.GaugeNeedle, n.Lit, n.Y, Chs4GaugeBase - n.PerBar * GaugeShown(n.Gauge)));
    // Gauge 2 is the second gauge added in Chs4LoadPneumatics, on volume 9111. The extra needle is
    // drawn in debug mode alone.
    if (n.Gauge != 2 || View.DebugMode != 1) continue;
    // The cars' brake-cylinder pressure as a red half-transparent needle on the same gauge.
    BeginObj3D();
    ApplyCabTransform(ViewYaw, ViewPitch);
    // These transforms repeat the placement given by Needle, so that the two needles turn on one
    // pivot; change both together.
    Position3D(NeedleX, n.Y, NeedleZ);
    RotateY(NeedleAngleY);
    RotateX(Chs4GaugeBase - n.PerBar * Air.TrainAirDistributor.BrakeCylinder.Pressure);
    Color3D(0xFF0000, 128, 0, 0);
    DrawModel(h.GaugeNeedle, 0, 1);
    EndObj3D();
  }

  // While the circuits are not ready the pointer holds its last value. Without potential on both
  // elements it drifts to 4 instead of following the tap changer.
  if (CircuitsReady()) {
    if (ElementById(205).Potential == 1 && ElementById(3550).Potential == 1)
      SmoothToward(state.TapPointerValue, Gear.Sections[1].TapPosition, 15);
    else
      SmoothToward(state.TapPointerValue, 4, 8);
  }
  part(Needle(h, h.TapPointer, 1, F.PointerY, Chs4PointerBase - Chs4PointerPerPosition * state.TapPointerValue, PointerX));

  for (const TChs4Meter& m : F.Meters) {
    double value = 0;
    switch (m.Value) {
      case mvGauge8: value = GaugeShown(8); break;
      case mvGauge9: value = GaugeShown(9); break;
      case mvGauge10: value = GaugeShown(10); break;
      case mvMotorVoltage:
        // The last known feed is kept in the state, so the voltmeter does not drop to zero in
        // frames where the elements cannot be read.
        if (CircuitsReady()) state.MotorVoltmeterFed = ElementById(50).Potential;
        value = state.MotorVoltmeterFed * GaugeShown(7);
        break;
      case mvAmmeter: value = state.AmmeterValue; break;
      case mvBattery: {
        // The battery ammeter stops at its rest on discharge.
        const double angle = m.Factor * Gear.Sections[1].BatteryCurrentShown;
        part(Needle(h, h.AmmeterNeedle, 1, m.Y, angle < m.Base ? angle : m.Base, NeedleX, m.Z));
        continue;
      }
      case mvControlVoltage: value = Train.ControlVoltmeter; break;
      case mvBatteryVoltage: value = Gear.Sections[1].BatteryVoltageShown; break;
      case mvEptCurrent: value = Train.EptCurrent; break;
    }
    // A larger value turns the needle to a smaller angle: with base 115 and factor 2.4, a control
    // voltage of 50 gives 115 - 120 = -5 degrees.
    part(Needle(h, h.AmmeterNeedle, 1, m.Y, m.Base - m.Factor * value, NeedleX, m.Z));
  }

  // Remembers the level moved last, so neighbouring parts with one level, such as the two of level
  // 18, advance it once per frame. Parts sharing a level must therefore stand side by side.
  int32_t moved = 0;
  // Texture -2 stands for the last entry of the variant's list, whatever its length. The index is
  // not checked below, so the list must fit the handle array.
  const size_t lastLamp = M.Variant.LampTextures.empty() ? 0 : M.Variant.LampTextures.size() - 1;
  for (const std::span<const TChs4LampPart> block : F.LampParts)
  for (const TChs4LampPart& l : block) {
    if (l.Level != moved) MoveLampLevel(l.Level, fade);
    moved = l.Level;
    TCabPart p;
    p.Model = l.Model == lmLamp ? h.Lamp : l.Model == lmScaleLight ? h.TapScaleLight : Res.CabModels[1];
    p.Texture = l.Texture == -1 ? h.ConsoleTexture
                                : h.LampTextures[l.Texture == -2 ? lastLamp : static_cast<size_t>(l.Texture)];
    p.X = l.X;
    p.Y = l.Y;
    p.Z = l.Z;
    p.AngleY = l.AngleY;
    p.Frame = 1;
    p.Alpha = LevelAlpha(CabLampLevel(l.Level));
    part(p);
  }
  // The engine keeps the last colour until changed: a dark lamp's alpha must not carry over into
  // whatever is drawn next (the next frame's sky).
  Color3D(0xFFFFFF, 255, 0, 0);
}

void Chs4DrawCab(int32_t ViewYaw, int32_t ViewPitch) { Chs4FamilyDrawCab(Chs4Model(), ViewYaw, ViewPitch); }
