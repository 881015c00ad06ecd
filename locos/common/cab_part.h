// The cab drawing every model shares: the cab transform (view angles, eye, sway), one cab part in
// its own bracket, the smoothing rule of the needles, handles and lamps, and the EPT lamp levels.
// Called by the models' cab-drawing hooks on the engine thread, every frame the cab is shown.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"
#include "core/cab_tables.h"

// The cab's loaded model and texture of entry K of the model's load (0 where it has no such
// entry), and cab lamp level K, as the cab drawings look them up.
uint32_t CabModel(int32_t K);
uint32_t CabTexture(int32_t K);
inline TShared<double>& CabLampLevel(int32_t K) { return Cab.CabLampLevels[static_cast<size_t>(K)]; }

// Whether the element states may be read for drawing: no solve is under way.
bool CircuitsReady();

// RotateX(pitch), RotateZ(45 - yaw), the eye, then the sway.
void ApplyCabTransform(int32_t ViewYaw, int32_t ViewPitch);

struct TCabPart {
  uint32_t Model = 0;
  uint32_t Texture = 0;
  uint8_t Lit = 0;  // 1: the cab light shines on it
  double X = 0, Y = 0, Z = 0;
  double AngleX = 0, AngleY = 0, AngleZ = 0;
  double Scale = 1.0;
  int32_t Frame = 0;
  uint8_t Alpha = 255;
  uint32_t Colour = 0xFFFFFF;
};

// Where the cab light stands for every lit part.
inline constexpr float CabLightX = 0.7f, CabLightY = -0.4f, CabLightZ = -0.307f;

// One part: bracket, light, cab transform, its place and turn, texture, colour, model. The cab
// light of a lit part is cab lamp level 0, or the level given by a model that computes its own.
void DrawCabPart(int32_t ViewYaw, int32_t ViewPitch, const TCabPart& Part);
void DrawCabPart(int32_t ViewYaw, int32_t ViewPitch, const TCabPart& Part, float CabLight);

// V fades toward Target at Rate per second, once per frame: by (Target - V) x Rate / ticks per
// second, the factor never above 1 so a value never overshoots; equal values stay.
void SmoothToward(double& V, double Target, double Rate);
inline void SmoothToward(TShared<double>& V, double Target, double Rate) {
  double v = V;
  SmoothToward(v, Target, Rate);
  V = v;
}

// The EPT lamps' levels 0..255 (first: fed, then release/lap, then brake): while fed the first
// lights and the other two follow the command (1 and 2); unfed all three go dark.
void StepEptLampLevels(double& Fed, double& Lap, double& Brake, bool Powered, int8_t Command,
                       double Rate);
inline void StepEptLampLevels(TShared<double>& Fed, TShared<double>& Lap, TShared<double>& Brake,
                              bool Powered, int8_t Command, double Rate) {
  double fed = Fed, lap = Lap, brake = Brake;
  StepEptLampLevels(fed, lap, brake, Powered, Command, Rate);
  Fed = fed, Lap = lap, Brake = brake;
}

// Trunc of a level as an alpha byte (its low 8 bits).
uint8_t LevelAlpha(double Level);
