// The M62's 3D cab, every frame while the cab is shown (engine thread): the diesel wheelsets below
// it, the desk and body (swaying as the train runs), the shared instruments, the handles, the
// fuel-pump toggle, four needles and the two vigilance lamps, moving parts smoothed frame by frame
// in `CabLampLevels` 1..4.
#include <cstdint>
#include <string>

#include "base/pascal.h"
#include "base/run_state.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "locos/common/cab_part.h"
#include "locos/m62/m62_cab.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"
#include "world/exterior_parts.h"

namespace {

// Lamp position of the cab light for the lit parts.
constexpr float LightX = 1.0f, LightY = 7.5f, LightZ = 3.2f;

// The shared smoothing rule of the cab's handles and lamps.
void Smooth(int32_t Entry, double Target) { SmoothToward(CabLampLevel(Entry), Target, Train.LampFadeRate); }

double Shown(int32_t Gauge) { return Cab.Gauges.Contains(Gauge) ? Cab.Gauges[Gauge].Shown.Load() : 0.0; }

struct TWheelsetPlace {
  float X;
};
constexpr TWheelsetPlace WheelsetPlaces[] = {{6.59f}, {4.36f}, {2.19f}, {-2.14f}, {-4.37f}, {-6.54f}};

// The controller's position as the model writes it.
std::string PositionText() { return "Позиция=" + std::to_string(Round(Gear.Sections[1].TapPosition)); }

}  // namespace

void M62DrawCabPart(uint32_t Model, uint32_t Texture, bool Lit, double X, double Y, double Z, double RotX,
                    double RotY, double RotZ, double Scale, int32_t Frame, uint8_t Alpha, int32_t Color) {
  BeginObj3D();
  if (Lit) SetCabLight(static_cast<float>(CabLampLevel(0)), LightX, LightY, LightZ);
  Position3D(X, Y, Z);
  RotateX(RotX);
  RotateY(RotY);
  RotateZ(RotZ);
  if (Scale != 1) Scale3D(Scale);
  SetTexture(Texture);
  Color3D(static_cast<uint32_t>(Color), Alpha, 0, 0);
  DrawModel(Model, Frame, 1);
  if (Lit) DeactiveLight(-1);
  EndObj3D();
}

void M62DrawCab(float ViewYaw, float ViewPitch) {
  BeginObj3D();
  // The view angles arrive in whole degrees.
  ApplyCabTransform(static_cast<int32_t>(ViewYaw), static_cast<int32_t>(ViewPitch));
  BeginObj3D();
  DeactiveLight(-1);
  SetCabLight(static_cast<float>(CabLampLevel(0)), 0, 0, 0);
  Position3D(-6.67, 0.6, -3.45);
  for (int32_t i = 0; i < 6; ++i) DrawWheelsetDiesel(i + 1, WheelsetPlaces[i].X, 0, 0.81f, 90);
  RotateZ(90);
  DeactiveLight(-1);
  SetCabLight(static_cast<float>(CabLampLevel(0)), LightX, LightY, LightZ);

  Color3D(0xFFFFFFFFu, 254, 0, 0);
  SetTexture(CabTexture(1));
  DrawModel(CabModel(1), 0, 1);
  SetTexture(CabTexture(2));
  DrawModel(CabModel(2), 0, 1);

  DrawSpeedRecorder(M62SpeedRecorderKind, 0.35f, 7.8f, 2.9f, -30, 0, 1.2f);
  DrawBrakeValve254(1, 1.25f, 7.771f, 3.1f, 235, static_cast<float>(Train.Valve254HandleAngle), 1.0f);
  DrawBrakeValve395(1, CockById(1).Position, 1.193f, 7.55f, 2.95f, 260,
                    static_cast<float>(Train.Valve395HandleAngle), 1.0f);
  DrawLocoSignal(CabIndications.AlsnLamp, 0, 7.988f, 3.419f, 0, 16, 1.1f);

  Smooth(1, M62ControllerHandle.PerStep * Gear.Sections[1].TapPosition);
  Smooth(2, M62ReverserHandle.PerStep * Gear.Bogies[1].Direction);
  if (Stages.CircuitsReady.load(std::memory_order_acquire) != 0) {
    Smooth(3, 255.0 * Safety.VigilanceAlarm);
    Smooth(4, 255.0 * Safety.VigilanceLatch);
  }
  struct TPart {
    int32_t Model;
    double X, Y, Z, RotX, RotY, RotZ;
    uint8_t Alpha;
    bool Lit;
  };
  const auto draw = [](const TPart& P) {
    M62DrawCabPart(CabModel(P.Model), CabTexture(1), P.Lit, P.X, P.Y, P.Z, P.RotX, P.RotY, P.RotZ, 1.0, 1, P.Alpha,
                   0xFFFFFF);
  };
  const TPart handles[] = {
      {M62ControllerHandle.Model, M62ControllerHandle.X, M62ControllerHandle.Y, M62ControllerHandle.Z, M62HandleTilt,
       0, CabLampLevel(1), 255, true},
      {M62ReverserHandle.Model, M62ReverserHandle.X, M62ReverserHandle.Y, M62ReverserHandle.Z, M62HandleTilt, 0,
       CabLampLevel(2), 255, true},
      {M62FuelPumpToggle.Model, M62FuelPumpToggle.X, M62FuelPumpToggle.Y, M62FuelPumpToggle.Z,
       M62FuelPumpToggle.PerStep * SwitchById(1).Position + M62FuelPumpOff, 0, 0, 255, true},
  };
  for (const TPart& p : handles) draw(p);
  for (const TM62Needle& n : M62Needles)
    draw({n.Model, n.X, n.Y, n.Z, M62NeedleTilt, n.Base - n.PerBar * Shown(n.Gauge), 0, 255, true});
  const TPart lamps[] = {
      {8, 0.69, 7.814, 2.799, 20.5, 0, 0, static_cast<uint8_t>(SatCast<uint8_t>(CabLampLevel(3))), false},
      {8, 0.845, 7.814, 2.799, 20.5, 0, 0, static_cast<uint8_t>(SatCast<uint8_t>(CabLampLevel(4))), false},
  };
  for (const TPart& p : lamps) draw(p);
  EndObj3D();
  EndObj3D();
  // The controller's position at the top of the cab view, as the VL82 and the VL80t write theirs:
  // the desk's handwheel turns with it, but a position is too small a turn to read from the seat.
  if (CabControls.CurrentPage == 0) {
    Begin2D();
    DrawText2D(Res.Font2D, M62PositionTextX, M62PositionTextY, PositionText().c_str(), 0xFFFFFF, 250, 0.75);
    End2D();
  }
}

void M62DrawPageOverlays() {
  // Kept as the model has it: drawn only on the cab view, which the frame never asks it for.
  if (CabControls.CurrentPage != 0) return;
  DrawText2D(Res.Font2D, 10, 10, PositionText().c_str(), 0xFFFFFF, 255, 0.5);
}
