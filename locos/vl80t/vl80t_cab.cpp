// The VL80t's 3D cab, its running gear outside and its (empty) page overlays. Engine thread, every
// frame: the cab while it is shown, the running gear once per section. The cab writes nothing of
// the simulation but its display entries 1-19 of `CabLampLevels`; the lamps' entries move only
// while the circuits are ready, since the solver rewrites the element states meanwhile.
#include "locos/vl80t/vl80t_cab.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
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
#include "core/vl80t_running.h"
#include "locos/common/cab_part.h"
#include "locos/common/cab_sway.h"
#include "locos/common/element_state.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "world/exterior_parts.h"

namespace {

double Shown(int32_t Gauge) {
  if (!Cab.Gauges.Contains(Gauge)) return 0.0;
  return Cab.Gauges[Gauge].Shown;
}
float CabLight() { return static_cast<float>(CabLampLevel(0)); }

// A movable part in the desk's texture, white, frame 1, opaque unless told.
TCabPart Part(int32_t Model, uint8_t Lit, const TVl80tPlace& At, double AngleX, double AngleY, double AngleZ) {
  TCabPart p;
  p.Model = CabModel(Model);
  p.Texture = CabTexture(Vl80tDeskTexture);
  p.Lit = Lit;
  p.X = At.X, p.Y = At.Y, p.Z = At.Z;
  p.AngleX = AngleX, p.AngleY = AngleY, p.AngleZ = AngleZ;
  p.Frame = 1;
  return p;
}

// Section 1's body with its pantograph, the desk, the shared instruments and the windows, in one
// bracket of the cab transform.
void DrawBodyAndDesk(int32_t ViewYaw, int32_t ViewPitch) {
  const TSection& section = Gear.Sections[1];
  BeginObj3D();
  SetCabLight(CabLight(), CabLightX, CabLightY, CabLightZ);
  ApplyCabTransform(ViewYaw, ViewPitch);
  BeginObj3D();
  Position3D(Vl80tBodyPlace.X, Vl80tBodyPlace.Y, Vl80tBodyPlace.Z);
  RotateZ(90);
  Color3D(0xFFFFFFFF, 254, 0, 0);
  SetTexture(static_cast<uint32_t>(section.BodyTexture));
  DrawModel(static_cast<uint32_t>(section.BodyModel), 0, 1);
  DrawPantographL13u(static_cast<float>(Vl80tPantographPlace.X), static_cast<float>(Vl80tPantographPlace.Y),
                     static_cast<float>(Vl80tPantographPlace.Z), 0,
                     static_cast<float>(Vl80tPantographLift * section.Pantograph1Position), 1.0f);
  EndObj3D();
  RotateZ(90);
  SetCabLight(CabLight(), CabLightX, CabLightY, CabLightZ);
  SetTexture(CabTexture(Vl80tDeskTexture));
  DrawModel(CabModel(Vl80tDeskModel), 0, 1);
  DrawSpeedRecorder(Vl80tSpeedRecorderKind, 0.525f, 0.85f, -0.148f, 40, 0, 1.2f);
  DrawBrakeValve254(1, 0.6f, 0.73f, -0.294f, -110, static_cast<float>(Train.Valve254HandleAngle), 1.0f);
  DrawBrakeValve395(1, 1, 0.626f, 0.605f, -0.423f, -90, static_cast<float>(Train.Valve395HandleAngle), 1.0f);
  DrawEpk(ControlPosition(1501), 1, 1, 0.55f, -0.15f, -0.78f, 0, 1.0f);
  DrawLocoSignal(CabIndications.AlsnLamp, -0.6f, 1.15f, -0.25f, 0, 16, 1.1f);
  Color3D(0xFFFFFFFF, 254, 0, 0);
  SetCabLight(CabLight(), CabLightX, CabLightY, CabLightZ);
  SetTexture(CabTexture(Vl80tWindowsTexture));
  DrawModel(CabModel(Vl80tWindowsModel), 0, 1);
  DeactiveLight(-1);
  EndObj3D();
}

// The train's brake-cylinder pressure, blue and half-transparent over the first pressure needle.
// It takes only the first eye offset, no cab light and the texture the last part left.
void DrawDebugNeedle(int32_t ViewYaw, int32_t ViewPitch) {
  BeginObj3D();
  RotateX(ViewPitch);
  RotateZ(45 - ViewYaw);
  Position3D(0, -View.EyeX, 0);
  SwayCab(Cfg.LocomotiveType, Train.Distance, Train.SpeedMs);
  Position3D(Vl80tDebugNeedlePlace.X, Vl80tDebugNeedlePlace.Y, Vl80tDebugNeedlePlace.Z);
  RotateY(-24);
  RotateX(136 - 26.7 * Air.TrainAirDistributor.BrakeCylinder.Pressure);
  Color3D(0xFF0000, 128, 0, 0);
  DrawModel(CabModel(Vl80tPressureNeedleModel), 0, 1);
  EndObj3D();
}

double ToggleAngle(const TVl80tToggle& T) {
  switch (T.Rule) {
    case TVl80tToggleRule::Control: return Vl80tToggleOff - Vl80tTogglePerPosition * ControlPosition(T.Control);
    case TVl80tToggleRule::Fixed: return 30.0;
    case TVl80tToggleRule::Above0: return ControlPosition(T.Control) > 0 ? -30.0 : 30.0;
    case TVl80tToggleRule::At2: return ControlPosition(T.Control) == 2 ? -30.0 : 30.0;
  }
  return 30.0;
}

// A lamp's brightness target: 255 while its element carries load current. An element on the return
// side (state 2, an instructor's earth fault on its id) would ask for 510, beyond what the alpha
// byte carries: the target stays within 0..255.
double LampTarget(int32_t Element) {
  if (Element == 0) return 0.0;
  return std::clamp(255.0 * ElementById(Element).ReturnState, 0.0, 255.0);
}

// The three labels on the cab view: controller, reverser, tap and running position.
const char* ControllerLabel(int32_t P) {
  static constexpr const char* Labels[] = {"КМЭ БВ", "КМЭ 0",  "КМЭ АВ", "КМЭ РВ",
                                           "КМЭ ФВ", "КМЭ ФП", "КМЭ РП", "КМЭ АП"};
  return P >= -1 && P <= 6 ? Labels[P + 1] : nullptr;
}
const char* ReverserLabel(int32_t P) {
  static constexpr const char* Labels[] = {"НЗ ПП", "0", "ВП ПП", "ВП ОП1", "ВП ОП2", "ВП ОП3"};
  return P >= -1 && P <= 4 ? Labels[P + 1] : nullptr;
}
std::string TapLabel(float Tap) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f %lld", static_cast<double>(Tap),
                static_cast<long long>(Round(Vl80tRunningPosition(Tap))));
  return text;
}

void DrawLabels() {
  Begin2D();
  if (CabControls.CurrentPage == 0) {
    constexpr uint32_t White = 0xFFFFFF;
    if (const char* text = ControllerLabel(ControlPosition(Vl80tControllerId)))
      DrawText2D(Res.Font2D, 280, 2, text, White, 250, 0.75);
    if (const char* text = ReverserLabel(ControlPosition(Vl80tReverserId)))
      DrawText2D(Res.Font2D, 200, 2, text, White, 250, 0.75);
    DrawText2D(Res.Font2D, 370, 2, TapLabel(Gear.Sections[1].TapPosition).c_str(), White, 250, 0.75);
  }
  End2D();
}

}  // namespace

void Vl80tDrawCab(int32_t ViewYaw, int32_t ViewPitch) {
  const auto draw = [&](const TCabPart& P) { DrawCabPart(ViewYaw, ViewPitch, P); };
  const double fade = Train.LampFadeRate;
  DrawBodyAndDesk(ViewYaw, ViewPitch);

  // Handles, their angles smoothed at half the lamps' rate and drawn in whole degrees.
  SmoothToward(CabLampLevel(Vl80tControllerLevel), Vl80tControllerDegrees * ControlPosition(Vl80tControllerId), fade / 2);
  draw(Part(Vl80tControllerModel, 1, Vl80tControllerPlace, 0, 0,
            Vl80tControllerRest + std::trunc(CabLampLevel(Vl80tControllerLevel))));
  SmoothToward(CabLampLevel(Vl80tReverserLevel), Vl80tReverserDegrees * ControlPosition(Vl80tReverserId), fade / 2);
  draw(Part(Vl80tReverserModel, 1, Vl80tReverserPlace, 0, 0,
            Vl80tReverserRest - std::trunc(CabLampLevel(Vl80tReverserLevel))));

  for (const TVl80tPressureNeedle& n : Vl80tPressureNeedles) {
    TCabPart needle = Part(Vl80tPressureNeedleModel, 1, {Vl80tPressureNeedleX, n.Y, Vl80tPressureNeedleZ},
                           Vl80tPressureNeedleBase - n.Factor * Shown(n.Gauge), -24, 0);
    needle.Scale = 0.9;
    draw(needle);
  }
  if (View.DebugMode == 1) DrawDebugNeedle(ViewYaw, ViewPitch);
  for (const TVl80tMeterNeedle& n : Vl80tMeterNeedles) {
    double value = 0;
    switch (n.Value) {
      case TVl80tMeterValue::AtRest: break;
      case TVl80tMeterValue::TapPosition: value = Gear.Sections[1].TapPosition; break;
      case TVl80tMeterValue::Gauge: value = Shown(n.Gauge); break;
    }
    TCabPart needle = Part(Vl80tMeterNeedleModel, 1, n.Place, n.Base - n.Factor * value, -24, 0);
    needle.Scale = 1.13;
    needle.Alpha = 200;
    draw(needle);
  }

  for (const auto& [x, row] : {std::pair{Vl80tToggleRowAX, &Vl80tToggleRowA}, std::pair{Vl80tToggleRowBX, &Vl80tToggleRowB}})
    for (size_t c = 0; c < row->size(); ++c)
      draw(Part(Vl80tToggleModel, 1, {x, Vl80tToggleColumns[c], Vl80tToggleZ}, 0, ToggleAngle((*row)[c]), 0));

  const auto lamp = [&](const TVl80tPlace& At, double AngleX, uint8_t Alpha, uint32_t Colour) {
    TCabPart p = Part(Vl80tLampModel, 0, At, AngleX, 0, 90);
    p.Alpha = Alpha;
    p.Colour = Colour;
    draw(p);
  };
  // The vigilance alarm pulses with |cos(6 t)|, t the time of day in seconds.
  if (Safety.VigilanceAlarm == 1)
    lamp(Vl80tAlarmLampPlace, 0, static_cast<uint8_t>(Round(std::fabs(std::cos(6.0 * ::Run.TimeOfDay)) * 255)),
         0xFFFFFF);
  if (Safety.VigilanceLatch == 1) lamp(Vl80tLatchLampPlace, 0, 255, 0xFFFFFF);
  const bool ready = CircuitsReady();
  for (size_t k = 0; k < Vl80tGridLamps.size(); ++k) {
    const TVl80tGridLamp& l = Vl80tGridLamps[k];
    TShared<double>& level = CabLampLevel(Vl80tFirstLampLevel + static_cast<int32_t>(k));
    if (ready) SmoothToward(level, LampTarget(l.Element), fade);
    const TVl80tGridRow& row = Vl80tLampRows[static_cast<size_t>(l.Row - 1)];
    lamp({row.X, Vl80tLampColumns[static_cast<size_t>(l.Column - 1)], row.Z}, Vl80tLampTilt,
         SatCast<uint8_t>(level), l.Colour);
  }
  DrawLabels();
}

void Vl80tDrawRunningGear(uint8_t Section) {
  if (Section == 1) {
    constexpr float Ys[] = {-0.85f, -3.85f, -8.35f, -11.35f};
    for (int32_t k = 0; k < 4; ++k) DrawWheelset(k + 1, 0, Ys[k], 0.925f, 0);
    return;
  }
  // Any other section is the second, with its pantograph.
  DrawPantographL13u(0, -4.25f, 4.55f, 0, static_cast<float>(Vl80tPantographLift * Gear.Sections[2].Pantograph1Position),
                     1.0f);
  constexpr float Ys[] = {5.25f, 2.25f, -2.25f, -5.25f};
  for (int32_t k = 0; k < 4; ++k) DrawWheelset(k + 5, 0, Ys[k], 0.925f, 0);
}

// The VL80t's pages need nothing drawn beyond what the core draws.
void Vl80tDrawPageOverlays() {}
