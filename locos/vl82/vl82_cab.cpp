// The VL82's 3D cab, its running gear outside and its (empty) page overlays. Engine thread, every
// frame: the cab while it is shown, the running gear once per own section. The cab writes nothing
// of the simulation but its display slots 1-6 and 8-21 of `CabLampLevels`; lamp slots fed from
// element states move only while the circuits are ready.
#include <cmath>
#include <cstdint>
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
#include "locos/common/cab_part.h"
#include "locos/common/element_state.h"
#include "locos/vl82/vl82_cab.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_state.h"
#include "world/exterior_parts.h"

namespace {

// Cab models by their slot in the cab-model list.
enum TVl82CabModel : int32_t {
  cmDesk = 1, cmController = 2, cmReverser = 3, cmPressureNeedle = 7, cmToggle = 8, cmFieldHandle = 9,
  cmMeterNeedle = 10, cmLamp = 12, cmToggle2 = 14, cmEptNeedle = 15
};

// Display slots: the three handles, the EPT lamps, the lamp panel 8..21.
constexpr int32_t SlotController = 1, SlotField = 2, SlotReverser = 3, SlotEptFed = 4, SlotEptLap = 5,
                  SlotEptBrake = 6;

double Shown(int32_t Gauge) { return Cab.Gauges.Contains(Gauge) ? Cab.Gauges[Gauge].Shown.Load() : 0.0; }

// The cab light: the cab-lamp element's potential times section 1's battery voltage.
float CabLight() {
  return static_cast<float>(ElementById(150271).Potential * Gear.Sections[1].BatteryVoltage);
}

// A part in texture 1, white and opaque unless told.
TCabPart Part(int32_t Model, uint8_t Lit, double X, double Y, double Z, double RotX, double RotY, double RotZ,
              double Scale = 1.0, uint8_t Alpha = 255, uint32_t Colour = 0xFFFFFF) {
  TCabPart p;
  p.Model = CabModel(Model);
  p.Texture = CabTexture(1);
  p.Lit = Lit;
  p.X = X, p.Y = Y, p.Z = Z;
  p.AngleX = RotX, p.AngleY = RotY, p.AngleZ = RotZ;
  p.Scale = Scale;
  p.Frame = 1;
  p.Alpha = Alpha;
  p.Colour = Colour;
  return p;
}

double ToggleAngle(const TVl82Toggle& T) {
  switch (T.Rule) {
    case Vl82TrControl: return 30.0 - 60.0 * ControlPosition(T.Control);
    case Vl82TrFixedOff: return 30.0;
    case Vl82Tr2234Above0: return ControlPosition(2234) > 0 ? -30.0 : 30.0;
    case Vl82Tr2234At2: return ControlPosition(2234) == 2 ? -30.0 : 30.0;
  }
  return 30.0;
}

// The lamp panel: slot, the element whose return state lights it (0 none: always dark), place and
// colour; RotX 30, RotZ 90.
struct TPanelLamp {
  int32_t Slot;
  int32_t Element;
  double X, Y, Z;
  uint32_t Colour;
};
constexpr uint32_t Blue = 0x9999FF, Green = 0xBBEE33, White = 0xFFFFFF;
constexpr TPanelLamp PanelLamps[] = {
    {8, 131950, 1.054, 0.305, -0.426, Blue},  {9, 131990, 1.054, 0.26, -0.426, Green},
    {10, 131910, 1.054, 0.218, -0.426, Blue}, {11, 131960, 1.029, 0.305, -0.468, Blue},
    {12, 1319100, 1.029, 0.26, -0.468, Blue}, {13, 131920, 1.029, 0.218, -0.468, Blue},
    {14, 131970, 1.004, 0.305, -0.51, Green}, {15, 0, 1.004, 0.26, -0.51, Green},
    {16, 131930, 1.004, 0.218, -0.51, Green}, {17, 131980, 0.98, 0.305, -0.552, White},
    {18, 24101, 0.98, 0.26, -0.552, White},   {19, 131940, 0.98, 0.218, -0.552, White},
    {20, 131914, 0.956, 0.258, -0.595, White}, {21, 1319120, 0.933, 0.258, -0.635, White},
};

// The front of the own locomotive, the desk and the shared instruments, in the cab frame.
void DrawDesk(int32_t ViewYaw, int32_t ViewPitch, float Light) {
  const TSection& section = Gear.Sections[1];
  BeginObj3D();
  SetCabLight(Light, CabLightX, CabLightY, CabLightZ);
  ApplyCabTransform(ViewYaw, ViewPitch);
  BeginObj3D();
  Position3D(-6.1, 0.6, -3.75);
  RotateZ(90);
  Color3D(0xFFFFFFFF, 254, 0, 0);
  SetTexture(static_cast<uint32_t>(section.BodyTexture));
  DrawModel(static_cast<uint32_t>(section.BodyModel), 0, 1);
  DrawPantograph(0, 4.25f, 4.55f, 0, static_cast<float>(1.35 * section.Pantograph1Position), 1.0f);
  EndObj3D();
  RotateZ(90);
  SetCabLight(Light, CabLightX, CabLightY, CabLightZ);
  SetTexture(CabTexture(1));
  DrawModel(CabModel(cmDesk), 0, 1);
  DrawSpeedRecorder(Vl82SpeedRecorderKind, 0.525f, 0.85f, -0.148f, 40, 0, 1.2f);
  DrawBrakeValve254(1, 0.6f, 0.73f, -0.294f, -110, static_cast<float>(Train.Valve254HandleAngle), 1.0f);
  DrawBrakeValve395(1, CockById(31).Position, 0.626f, 0.605f, -0.423f, -90,
                    static_cast<float>(Train.Valve395HandleAngle), 1.0f);
  DrawEpk(ControlPosition(1501), 1, 1, -1.882f, 0.526f, -0.78f, 90, 1.0f);
  DrawLocoSignal(CabIndications.AlsnLamp, -0.6f, 1.1f, -0.25f, 0, 16, 1.1f);
  DeactiveLight(-1);
  EndObj3D();
}

// The controller and field-weakening positions, on the cab view only.
void DrawTexts() {
  Begin2D();
  if (CabControls.CurrentPage == 0) {
    const std::string controller = Vl82ControllerTextPrefix + std::to_string(Vl82ControllerPosition());
    DrawText2D(Res.Font2D, Vl82ControllerTextX, Vl82ControllerTextY, controller.c_str(), 0xFFFFFF, 250, 0.75);
    const int32_t field = ControlPosition(341);
    const std::string weakening = field >= 0 ? "ОП " + std::to_string(field) : std::string("Реостат");
    DrawText2D(Res.Font2D, 260, 2, weakening.c_str(), 0xFFFFFF, 250, 0.75);
  }
  End2D();
}

}  // namespace

void Vl82DrawCab(int32_t ViewYaw, int32_t ViewPitch) {
  const float light = CabLight();
  const double fade = Train.LampFadeRate;
  const auto draw = [&](const TCabPart& P) { DrawCabPart(ViewYaw, ViewPitch, P, light); };
  DrawDesk(ViewYaw, ViewPitch, light);

  // Handles, their angles smoothed and drawn unrounded.
  SmoothToward(CabLampLevel(SlotController), 2.25 * Vl82ControllerPosition(), fade / 2);
  SmoothToward(CabLampLevel(SlotField), 20.0 * ControlPosition(341), fade);
  SmoothToward(CabLampLevel(SlotReverser), 30.0 * (ControlPosition(340) - 1), fade);
  draw(Part(cmController, 1, 0.605, 0.305, -0.514, 0, 0, 90 + CabLampLevel(SlotController)));
  draw(Part(cmFieldHandle, 1, 0.449, 0.223, -0.465, 0, 0, 120 + CabLampLevel(SlotField)));
  draw(Part(cmReverser, 1, 0.464, 0.135, -0.639, 0, 0, 90 - CabLampLevel(SlotReverser)));

  for (const TVl82PressureNeedle& n : Vl82PressureNeedles)
    draw(Part(cmPressureNeedle, 1, Vl82PressureNeedleX, n.Y, Vl82PressureNeedleZ,
              Vl82PressureNeedleBase - n.K * Shown(n.Gauge), Vl82NeedleAngleY, 0, Vl82PressureNeedleScale));
  if (View.DebugMode == 1) {
    // The cars' brake-cylinder pressure as a red half-transparent needle on the first gauge.
    BeginObj3D();
    ApplyCabTransform(ViewYaw, ViewPitch);
    Position3D(Vl82PressureNeedleX, Vl82PressureNeedles[0].Y, Vl82PressureNeedleZ);
    RotateY(Vl82NeedleAngleY);
    RotateX(Vl82PressureNeedleBase - Vl82PressureNeedles[0].K * Air.TrainAirDistributor.BrakeCylinder.Pressure);
    Color3D(0xFF0000, 128, 0, 0);
    DrawModel(CabModel(cmPressureNeedle), 0, 1);
    EndObj3D();
  }
  for (const TVl82MeterNeedle& n : Vl82MeterNeedles)
    draw(Part(cmMeterNeedle, 1, Vl82MeterNeedleX, n.Y, Vl82MeterNeedleZ,
              Vl82MeterNeedleBase - n.K * (n.Gauge > 0 ? Shown(n.Gauge) : 0.0), Vl82NeedleAngleY, 0));
  draw(Part(cmEptNeedle, 1, 1.073, -0.008, -0.361, 40 - 5 * Train.EptCurrent, 0, 0));

  for (const TVl82Toggle& t : Vl82DeskToggles) draw(Part(cmToggle, 1, t.X, t.Y, Vl82DeskToggleZ, 0, ToggleAngle(t), 0));
  for (const TVl82Toggle& t : Vl82DeskToggles2)
    draw(Part(cmToggle2, 1, t.X, t.Y, Vl82DeskToggle2Z, 0, 60.0 * ControlPosition(t.Control) - 30, 0));
  draw(Part(cmToggle2, 1, 1.076, -0.074, -0.334, 0, ControlPosition(8192) > 0 ? 60 : 120, 0));
  draw(Part(cmToggle2, 1, 1.076, -0.16, -0.348, 0, 120, 0));
  draw(Part(cmToggle2, 1, 1.076, -0.217, -0.348, 0, ControlPosition(8192) == 2 ? 60 : 120, 0));

  const bool ready = CircuitsReady();
  if (ready)
    StepEptLampLevels(CabLampLevel(SlotEptFed), CabLampLevel(SlotEptLap), CabLampLevel(SlotEptBrake),
                      ElementById(8963).Potential == 1, CabIndications.EptCommand, fade);
  const auto lamp = [&](double X, double Y, double Z, double RotX, uint8_t Alpha, uint32_t Colour) {
    draw(Part(cmLamp, 0, X, Y, Z, RotX, 0, 90, 1.0, Alpha, Colour));
  };
  lamp(1.073, -0.123, -0.302, 0, LevelAlpha(CabLampLevel(SlotEptFed)), White);
  lamp(1.073, -0.166, -0.302, 0, LevelAlpha(CabLampLevel(SlotEptLap)), White);
  lamp(1.073, -0.209, -0.302, 0, LevelAlpha(CabLampLevel(SlotEptBrake)), White);
  // The vigilance alarm blinks with |cos(6 t)|, t the time of day in seconds.
  if (Safety.VigilanceAlarm == 1)
    lamp(1.074, 0.104, -0.358, 0,
         static_cast<uint8_t>(Round(std::abs(std::cos(6.0 * ::Run.TimeOfDay)) * 255)), White);
  if (Safety.VigilanceLatch == 1) lamp(1.074, -0.375, -0.364, 0, 255, White);
  for (const TPanelLamp& l : PanelLamps) {
    if (ready) {
      SmoothToward(CabLampLevel(l.Slot), l.Element != 0 ? 255.0 * ElementById(l.Element).ReturnState : 0.0, fade);
    }
    lamp(l.X, l.Y, l.Z, 30, LevelAlpha(CabLampLevel(l.Slot)), l.Colour);
  }
  // The engine keeps the last colour: a dark lamp's alpha must not carry over into the next frame.
  Color3D(0xFFFFFF, 255, 0, 0);
  DrawTexts();
}

void Vl82DrawRunningGear(uint8_t Section) {
  if (Section == 1) {
    const float ys[] = {-0.85f, -3.85f, -8.35f, -11.35f};
    for (int32_t k = 0; k < 4; ++k) DrawWheelset(k + 1, 0, ys[k], 0.925f, 0);
    return;
  }
  // Any other section is the second, with its pantograph.
  DrawPantograph(0, -4.25f, 4.55f, 0, static_cast<float>(1.35 * Gear.Sections[2].Pantograph1Position), 1.0f);
  const float ys[] = {5.25f, 2.25f, -2.25f, -5.25f};
  for (int32_t k = 0; k < 4; ++k) DrawWheelset(k + 5, 0, ys[k], 0.925f, 0);
}

// The VL82's pages need nothing drawn beyond what the core draws.
void Vl82DrawPageOverlays() {}
