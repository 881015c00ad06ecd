/*
 * Builds the cab picture from engine matrix calls and computes the fading levels shown in it. Each
 * part applies the shared cab transform before its own place and turn, so all parts move with the
 * view and sway as one body. The level functions work on plain doubles; the header's overloads
 * copy shared values in and out around them.
 */
#include "locos/common/cab_part.h"

#include <algorithm>

#include "base/run_state.h"
#include "base/tessaroth_header.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "locos/common/cab_sway.h"
#include "base/settings.h"
#include "world/exterior_parts.h"

uint32_t CabModel(int32_t K) { return Res.CabModels.Contains(K) ? Res.CabModels[K] : 0; }
uint32_t CabTexture(int32_t K) { return Res.CabTextures.Contains(K) ? Res.CabTextures[K] : 0; }
bool CircuitsReady() { return Stages.CircuitsReady.load(std::memory_order_acquire) != 0; }

void ApplyCabTransform(int32_t ViewYaw, int32_t ViewPitch) {
  RotateX(ViewPitch);
  RotateZ(45 - ViewYaw);
  Position3D(View.EyeY, -View.EyeX, View.EyeZ);
  SwayCab(Cfg.LocomotiveType, Train.Distance, Train.SpeedMs);
}

void DrawCabPart(int32_t ViewYaw, int32_t ViewPitch, const TCabPart& Part) {
  DrawCabPart(ViewYaw, ViewPitch, Part, static_cast<float>(Cab.CabLampLevels[0]));
}

void DrawCabPart(int32_t ViewYaw, int32_t ViewPitch, const TCabPart& Part, float CabLight) {
  BeginObj3D();
  if (Part.Lit == 1) SetCabLight(CabLight, CabLightX, CabLightY, CabLightZ);
  ApplyCabTransform(ViewYaw, ViewPitch);
  Position3D(Part.X, Part.Y, Part.Z);
  RotateZ(Part.AngleZ);
  RotateY(Part.AngleY);
  RotateX(Part.AngleX);
  if (Part.Scale != 1.0) Scale3D(Part.Scale);
  SetTexture(Part.Texture);
  Color3D(Part.Colour, Part.Alpha, 0, 0);
  DrawModel(Part.Model, Part.Frame, 1);
  if (Part.Lit == 1) DeactiveLight(-1);
  EndObj3D();
}

// With V 0, Target 255, Rate 3 and 60 ticks per second the factor is 0.05, so V becomes 12.75. A
// tick rate of zero leaves V alone instead of dividing by it.
void SmoothToward(double& V, double Target, double Rate) {
  if (V == Target || Run.TicksPerSecond <= 0) return;
  const double factor = std::clamp(Rate / Run.TicksPerSecond, 0.0, 1.0);
  V += (Target - V) * factor;
}

void StepEptLampLevels(double& Fed, double& Lap, double& Brake, bool Powered, int8_t Command,
                       double Rate) {
  SmoothToward(Fed, Powered ? 255.0 : 0.0, Rate);
  SmoothToward(Lap, Powered && Command == 1 ? 255.0 : 0.0, Rate);
  SmoothToward(Brake, Powered && Command == 2 ? 255.0 : 0.0, Rate);
}

// 254.9 gives 254, but 256 wraps to 0, so levels should stay within 0..255.
uint8_t LevelAlpha(double Level) {
  return static_cast<uint8_t>(static_cast<int64_t>(Level) & 0xFF);
}
