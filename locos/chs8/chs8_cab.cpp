// The ChS8's 3D cab and running gear: the body ahead with its pantograph, the walls, desk and shared
// instruments, then the handles, dials, toggles, needles, tap-position readouts and lamps one part
// at a time; the wheelsets of each section. Engine thread, every frame; element states are read for
// what the cab keeps (its smoothed slots, the brake-cylinder lamp) only while no solve runs.
#include <cmath>
#include <span>
#include <string>

#include "base/pascal.h"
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
#include "locos/chs8/chs8_cab.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_state.h"
#include "locos/common/cab_part.h"
#include "locos/common/element_state.h"
#include "world/exterior_parts.h"

namespace {

using namespace chs8_cab;

// --- Tables -----------------------------------------------------------------------------------

constexpr int32_t BrakeCylinders[] = {91212, 91234, 91256, 91278};

// --- Drawing ----------------------------------------------------------------------------------

TCabPart Part(int32_t Model, int32_t Texture, uint8_t Lit, double X, double Y, double Z) {
  // Fields not set here keep TCabPart's own defaults, and callers then change only what a part
  // needs. Model and Texture come in as places in the load's lists.
  TCabPart p;
  p.Model = CabModel(Model);
  p.Texture = CabTexture(Texture);
  p.Lit = Lit;
  p.X = X;
  p.Y = Y;
  p.Z = Z;
  return p;
}

// The body ahead, the walls, the desk and the shared instruments, all in one bracket.
void DrawCabBody(int32_t ViewYaw, int32_t ViewPitch) {
  const float light = static_cast<float>(CabLampLevel(0));
  BeginObj3D();
  SetCabLight(light, CabLightX, CabLightY, CabLightZ);
  ApplyCabTransform(ViewYaw, ViewPitch);
  // Section 1's pantograph position serves twice: rounded it picks the body model's frame, and
  // times 1.1 it is passed to the pantograph's drawing.
  const double pantograph = Gear.Sections[1].Pantograph1Position;
  // The inner bracket keeps the body's offset and quarter turn away from the walls and desk, which
  // are placed by the cab transform alone.
  BeginObj3D();
  Position3D(-6.5, 0.6, -3.75);
  RotateZ(90);
  SetTexture(CabTexture(txBody));
  DrawModel(CabModel(mdBody), static_cast<int32_t>(Round(pantograph)), 1);
  DrawPantograph(0, 3.15f, 4.76f, 0, static_cast<float>(1.1 * pantograph), 1.0f);
  EndObj3D();
  SetTexture(CabTexture(txWalls));
  DrawModel(CabModel(mdWalls), 0, 1);
  Color3D(0xFFFFFFFF, 254, 0, 0);
  SetTexture(CabTexture(txDesk));
  // The vigilance models are drawn with the light off, so the cab light's level does not dim them.
  // The SetCabLight after them must stay, or the desk and instruments would lose their light.
  DeactiveLight(-1);
  if (Safety.VigilanceAlarm == 1) DrawModel(CabModel(mdVigilanceAlarm), 0, 1);
  if (Safety.VigilanceLatch == 1) DrawModel(CabModel(mdVigilanceLatch), 0, 1);
  SetCabLight(light, CabLightX, CabLightY, CabLightZ);
  DrawModel(CabModel(mdDesk), 0, 1);
  DrawModel(CabModel(mdDeskToggle), ControlPosition(3471), 1);
  DrawSpeedRecorder(chs8_cab::SpeedRecorderKind, 0.82f, -0.56f, -0.025f, 140, 20, 1.2f);
  DrawBrakeValve254(CockById(9921).Position, 0.573f, -0.653f, -0.352f, 0,
                    static_cast<float>(Train.Valve254HandleAngle), 1.0f);
  DrawBrakeValve395(CockById(9881).Position, CockById(9841).Position, 0.495f, -0.458f, -0.488f, 0,
                    static_cast<float>(Train.Valve395HandleAngle), 1.0f);
  DrawEpk(ControlPosition(1505), CockById(10091).Position, CockById(9891).Position, -0.07f, -0.75f, -0.9f, 0,
          1.0f);
  DrawLocoSignal(CabIndications.AlsnLamp, 1.31f, 0.595f, -0.1f, 90, 30.5f, 1.1f);
  EndObj3D();
}

// The controller handle's angle by position (254 and 255, held, read as -2 and -1).
double ControllerAngle(int32_t P) { return P < 5 ? 15.0 * P - 30 : 10.0 * (P - 4) - 30; }

// A main-switch dial: 90 while the first element is fed, else 0 while the second is, else 45.
double DialTarget(int32_t On, int32_t Off) {
  return PotentialOf(On) == 1 ? MainSwitchDialOn : PotentialOf(Off) == 1 ? 0 : 45;
}

// Smoothed parts are drawn from their display slots, which move a step toward the target in each
// frame, so a handle or dial glides instead of jumping. The toggles, rheostat handle and reverser
// take their frame straight from the control's position.
void DrawHandles(int32_t ViewYaw, int32_t ViewPitch) {
  const double fade = Train.LampFadeRate;
  const auto part = [&](const TCabPart& P) { DrawCabPart(ViewYaw, ViewPitch, P); };
  // The cast turns the stored bytes 254 and 255 into -2 and -1, which ControllerAngle expects.
  // Position -2 then gives -60 degrees, 0 gives -30 and 2 gives 0; the second range starts at -20
  // for 5 and reaches 20 at 9.
  const int32_t controller = static_cast<int8_t>(ControlPosition(340211));
  SmoothToward(CabLampLevel(slController), ControllerAngle(controller), fade);
  // Frame and depth follow the control at once while the angle still glides: going from 2 to 5
  // swaps the frame immediately and then turns from 0 to -20.
  const bool low = controller < 5;
  TCabPart handle = Part(mdController, txDesk, 1, 0.77, 0.04, low ? -0.541 : -0.57);
  handle.Frame = low ? 0 : 1;
  handle.AngleZ = std::trunc(CabLampLevel(slController));
  part(handle);
  TCabPart rheostat = Part(mdRheostatHandle, txDesk, 1, 0.81, -0.228, -0.566);
  rheostat.Frame = ControlPosition(3241);
  part(rheostat);
  TCabPart reverser = Part(mdReverser, txDesk, 1, 0, 0, 0);
  reverser.Frame = ControlPosition(34031);
  part(reverser);
  // Potentials are read only between solves. In other frames the slots keep their last levels and
  // the dials below are still drawn from them.
  if (CircuitsReady()) {
    SmoothToward(CabLampLevel(slMainSwitch1), DialTarget(460, 459), 3 * fade);
    SmoothToward(CabLampLevel(slMainSwitch2), DialTarget(458, 457), 3 * fade);
    SmoothToward(CabLampLevel(slHeating1), 255.0 * PotentialOf(558), fade);
    SmoothToward(CabLampLevel(slHeating2), 255.0 * PotentialOf(560), fade);
  }
  for (const auto& [y, slot] :
       {std::pair{MainSwitchDialYs[0], slMainSwitch1}, std::pair{MainSwitchDialYs[1], slMainSwitch2}}) {
    TCabPart dial = Part(mdMainSwitchDial, txDesk, 1, MainSwitchDialX, y, MainSwitchDialZ);
    dial.Frame = 1;
    dial.AngleZ = std::trunc(CabLampLevel(slot));
    part(dial);
  }
  for (const auto& [y, slot] : {std::pair{0.0, slHeating1}, std::pair{-0.16, slHeating2}}) {
    TCabPart dial = Part(mdHeatingDial, txDesk, 1, 0, y, 0);
    dial.Frame = 1;
    // Here the slot is an opacity, not an angle: a fed element brings the dial up toward 255 and a
    // dead one fades it out.
    dial.Alpha = LevelAlpha(CabLampLevel(slot));
    part(dial);
  }
  for (const TToggleRow& row : Toggles)
    for (const TToggle& t : row.Toggles) {
      TCabPart toggle = Part(mdToggle, txDesk, 1, row.X, t.Y, row.Z);
      toggle.Scale = 1.2;
      // Control 0 marks a toggle that no control moves; it counts as position 0 without a lookup.
      const int32_t p = t.Control > 0 ? ControlPosition(t.Control) : 0;
      // For positions 0, 1 and 2, tfDouble gives frames 0, 2 and 4, while tfShifted gives 7, 0 and
      // 1.
      switch (t.Frame) {
        case tfPosition: toggle.Frame = p; break;
        case tfFixed: toggle.Frame = 0; break;
        case tfDouble: toggle.Frame = 2 * p; break;
        case tfShifted: toggle.Frame = p > 0 ? p - 1 : 7; break;
      }
      part(toggle);
    }
}

void DrawNeedles(int32_t ViewYaw, int32_t ViewPitch) {
  const auto part = [&](const TCabPart& P) { DrawCabPart(ViewYaw, ViewPitch, P); };
  for (const TGaugeNeedle& n : GaugeNeedles) {
    TCabPart needle = Part(mdGaugeNeedle, txDesk, 0, n.X, n.Y, n.Z);
    needle.Scale = n.Scale;
    needle.AngleY = -17;
    needle.AngleZ = 14;
    // A higher value turns the needle to a smaller angle: with K 25.5, a shown value of 4 gives
    // 130 - 102 = 28 degrees.
    needle.AngleX = GaugeNeedleBase - n.K * Cab.Gauges[n.Gauge].Shown;
    needle.Frame = 1;
    needle.Alpha = 160;
    part(needle);
  }
  if (View.DebugMode == 1) {
    // The cars' brake-cylinder pressure, blue and half-transparent over the fourth needle.
    BeginObj3D();
    ApplyCabTransform(ViewYaw, ViewPitch);
    Position3D(0.97, -0.527, -0.523);
    RotateZ(14);
    RotateY(-17);
    // Base, factor and tilt match the fourth row of GaugeNeedles, so the angle between the two
    // needles is the difference between that gauge's shown value and this pressure. A change to
    // that row has to be repeated here.
    RotateX(130 - 25.5 * Air.TrainAirDistributor.BrakeCylinder.Pressure);
    Color3D(0xFF0000, 128, 0, 0);
    DrawModel(CabModel(mdGaugeNeedle), 0, 1);
    EndObj3D();
  }
  const TSection& section = Gear.Sections[1];
  for (const TMeter& m : Meters) {
    double value = 0;
    switch (m.Value) {
      case mvControlVoltage: value = Train.ControlVoltmeter; break;
      case mvEptCurrent: value = Train.EptCurrent; break;
      case mvGauge: value = Cab.Gauges[m.Gauge].Shown; break;
      case mvBatteryCurrent: value = section.BatteryCurrentShown; break;
      case mvLoadSum: value = Chs8LoadSumShown; break;
      // The potential acts as a switch: with the element dead the product is 0 and the needle
      // rests at its base of 115. Fed, a shown voltage of 50 gives 115 - 2.3 x 50 = 0 degrees.
      case mvBatteryVoltage: value = PotentialOf(87101) * section.BatteryVoltageShown; break;
      case mvRest: break;
    }
    TCabPart needle = Part(mdMeterNeedle, txDesk, 1, MeterNeedleX, m.Y, m.Z);
    needle.Scale = m.Scale;
    needle.AngleY = -20;
    needle.AngleX = m.Base - m.Factor * value;
    needle.Frame = 1;
    needle.Alpha = 160;
    part(needle);
  }
}

// The tap positions of both sections as digits beside the desk, without the cab light.
void DrawTapReadouts(int32_t ViewYaw, int32_t ViewPitch) {
  // Both readouts share this slot, so it is stepped once, outside the loop. Its target of 200
  // leaves the digits slightly transparent even when fully lit.
  if (CircuitsReady()) SmoothToward(CabLampLevel(slDigits), 200.0 * PotentialOf(11201), Train.LampFadeRate);
  for (int32_t s = 1; s <= 2; ++s) {
    BeginObj3D();
    ApplyCabTransform(ViewYaw, ViewPitch);
    Position3D(TapReadoutX, TapReadoutYs[s - 1], TapReadoutZ);
    RotateX(-90);
    RotateY(90);
    Scale3D(0.025);
    Color3D(0x0000FF, LevelAlpha(CabLampLevel(slDigits)), 0, 0);
    Write3D(Res.Font2D, std::to_string(Round(Gear.Sections[s].TapPosition)).c_str());
    EndObj3D();
  }
}

// One pass over the table: a lamp's source decides how its slot moves, and the slot's level
// becomes its alpha. Dark lamps are drawn too, except the brake-cylinder lamp, which is skipped.
void DrawLamps(int32_t ViewYaw, int32_t ViewPitch) {
  const double fade = Train.LampFadeRate;
  const bool ready = CircuitsReady();
  // The three EPT rows share one call that steps all three slots. Without this flag it would run
  // once per row and the lamps would fade three times as fast.
  bool eptMoved = false;
  for (const TLamp& l : Lamps) {
    TCabPart lamp = Part(l.Model, l.Texture, 0, l.X, l.Y, l.Z);
    lamp.Scale = l.Scale;
    lamp.Frame = 1;
    lamp.Colour = l.Colour;
    switch (l.Source) {
      case lsReturnState:
        if (ready) SmoothToward(CabLampLevel(l.Slot), 255.0 * ElementById(l.Element).ReturnState, fade);
        break;
      case lsPotential:
        if (ready) SmoothToward(CabLampLevel(l.Slot), 255.0 * PotentialOf(l.Element), fade);
        break;
      case lsEpt:
        if (ready && !eptMoved)
          StepEptLampLevels(CabLampLevel(slEptFed), CabLampLevel(slEptLap), CabLampLevel(slEptBrake),
                            PotentialOf(l.Element) == 1, CabIndications.EptCommand, fade);
        eptMoved = true;
        break;
      case lsBrakeCylinder: {
        if (ready) {
          bool pressed = false;
          for (int32_t id : BrakeCylinders) pressed = pressed || VolumeById(id).Pressure > 0.5f;
          // Needs the feed and at least one of the four cylinders above 0.5. The result is kept in
          // the state so that frames drawn during a solve repeat the last answer instead of
          // flickering.
          Chs8State.BrakeCylinderLampLit = PotentialOf(l.Element) == 1 && pressed;
        }
        if (!Chs8State.BrakeCylinderLampLit) continue;
        lamp.Alpha = 255;
        DrawCabPart(ViewYaw, ViewPitch, lamp);
        // Must not reach the shared alpha line below: this lamp's slot is 0, which holds the cab
        // light's level.
        continue;
      }
    }
    lamp.Alpha = LevelAlpha(CabLampLevel(l.Slot));
    DrawCabPart(ViewYaw, ViewPitch, lamp);
  }
}

}  // namespace

// The body and desk come first so that the partly transparent needles, digits and lamps blend over
// them.
void Chs8DrawCab(int32_t ViewYaw, int32_t ViewPitch) {
  DrawCabBody(ViewYaw, ViewPitch);
  DrawHandles(ViewYaw, ViewPitch);
  DrawNeedles(ViewYaw, ViewPitch);
  DrawTapReadouts(ViewYaw, ViewPitch);
  DrawLamps(ViewYaw, ViewPitch);
  // The engine keeps the last colour: a dark lamp's alpha must not carry over into the next frame.
  Color3D(0xFFFFFF, 255, 0, 0);
}

void Chs8DrawRunningGear(uint8_t Section) {
  constexpr float FirstYs[] = {-0.9f, -3.85f, -8.9f, -11.85f};
  // The same spacing as FirstYs, shifted by 6.25: -0.9 becomes 5.35 and -11.85 becomes -5.6.
  constexpr float SecondYs[] = {5.35f, 2.4f, -2.65f, -5.6f};
  // Section 1 draws no pantograph here, since DrawCabBody draws it with the body ahead. Any other
  // section number is handled as section 2, whose wheelsets continue the numbering at 5.
  if (Section == 1) {
    for (int32_t k = 0; k < 4; ++k) DrawWheelset(k + 1, 0, FirstYs[k], 0.925f, 0);
    return;
  }
  const double pantograph = Gear.Sections[2].Pantograph1Position;
  DrawPantograph(0, -3.15f, 4.76f, 0, static_cast<float>(1.1 * pantograph), 1.0f);
  for (int32_t k = 0; k < 4; ++k) DrawWheelset(k + 5, 0, SecondYs[k], 0.925f, 0);
}
