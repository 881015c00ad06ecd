// The VL80t's 3D cab as data: its cab files in the order the load lists them, where every movable
// part stands in the cab and what turns or lights it, and the display entries of `CabLampLevels`
// the cab keeps (engine thread only). The cab drawing walks these rows every frame; the sample-data
// generator builds the desk around the same places.
//
// Part places are in the cab frame every part is drawn in: X ahead, Y to the left, Z up, the eye
// near the origin. The body, desk and windows are drawn turned by 90 degrees about Z, so a point
// (x, y, z) of their models stands at (y, -x, z) in that frame.
#pragma once

#include <array>
#include <cstdint>

#include "locos/vl80t/vl80t_load.h"

// The speed recorder of the cab: the 150 km/h instrument (kind 0 of DrawSpeedRecorder).
inline constexpr uint8_t Vl80tSpeedRecorderKind = 0;

// --- Cab files -------------------------------------------------------------------------------

// The cab folder, the cab models' and textures' files: the load's (vl80t_load.h).

// Cab models 1..8 and textures 1..2, by their place in the load's lists.
inline constexpr int32_t Vl80tDeskModel = 1, Vl80tWindowsModel = 2, Vl80tControllerModel = 3,
                          Vl80tReverserModel = 4, Vl80tToggleModel = 5, Vl80tMeterNeedleModel = 6,
                          Vl80tPressureNeedleModel = 7, Vl80tLampModel = 8;
inline constexpr int32_t Vl80tDeskTexture = 1, Vl80tWindowsTexture = 2;

// The sections' bodies (section 1's seen from its cab, section 2's drawn by the world); the body
// texture both take is the load's.
inline constexpr const char* Vl80tBodyModelFiles[2] = {"\\vl80t_a.dmd", "\\vl80t_b.dmd"};

// --- Display entries of CabLampLevels ---------------------------------------------------------

inline constexpr int32_t Vl80tControllerLevel = 1;  // controller handle angle, degrees
inline constexpr int32_t Vl80tReverserLevel = 2;    // reverser handle angle, degrees
inline constexpr int32_t Vl80tFirstLampLevel = 3;   // lamp k of the grid (from 0): entry 3 + k

// --- Places ------------------------------------------------------------------------------------

struct TVl80tPlace {
  double X, Y, Z;
};

// Section 1's body, in the cab frame before the desk's turn, and its pantograph in the body's frame.
inline constexpr TVl80tPlace Vl80tBodyPlace{-6.1, 0.6, -3.75};
inline constexpr TVl80tPlace Vl80tPantographPlace{0, 4.25, 4.55};
inline constexpr double Vl80tPantographLift = 1.35;  // height per unit of the pantograph's position

// Controller (control 1214) and reverser (control 1212): 23 and 20 degrees a position.
inline constexpr int32_t Vl80tControllerId = 1214, Vl80tReverserId = 1212;
inline constexpr TVl80tPlace Vl80tControllerPlace{0.559, 0.238, -0.742};
inline constexpr TVl80tPlace Vl80tReverserPlace{0.559, 0.238, -0.779};
inline constexpr double Vl80tControllerDegrees = 23, Vl80tControllerRest = 50;
inline constexpr double Vl80tReverserDegrees = 20, Vl80tReverserRest = 115;

// Pressure needles at X 0.85, Z -0.662, turned -24 about Y: AngleX = 136 - Factor x the gauge shown.
struct TVl80tPressureNeedle {
  double Y;
  int32_t Gauge;
  double Factor;
};
inline constexpr double Vl80tPressureNeedleX = 0.85, Vl80tPressureNeedleZ = -0.662;
inline constexpr double Vl80tPressureNeedleBase = 136;
inline constexpr std::array<TVl80tPressureNeedle, 4> Vl80tPressureNeedles{{
    {0.17, 4, 26.7}, {0.034, 3, 16.9}, {-0.101, 2, 26.7}, {-0.235, 1, 26.7}}};
// The train's brake cylinder, over the first needle while debugging.
inline constexpr TVl80tPlace Vl80tDebugNeedlePlace{0.85, 0.17, -0.663};

// Electrical needles, turned -24 about Y: AngleX = Base - Factor x what they show.
enum class TVl80tMeterValue : uint8_t { AtRest, TapPosition, Gauge };
struct TVl80tMeterNeedle {
  TVl80tPlace Place;
  TVl80tMeterValue Value;
  int32_t Gauge;
  double Base, Factor;
};
inline constexpr std::array<TVl80tMeterNeedle, 7> Vl80tMeterNeedles{{
    {{0.904, -0.363, -0.539}, TVl80tMeterValue::AtRest, 0, 115, 0},
    {{0.904, -0.232, -0.539}, TVl80tMeterValue::TapPosition, 0, 0, 8.9},
    {{0.904, -0.098, -0.539}, TVl80tMeterValue::Gauge, 5, 115, 0.155},  // motor current of wheelset 1
    {{0.904, 0.034, -0.539}, TVl80tMeterValue::Gauge, 6, 115, 0.155},   // motor current of wheelset 8
    {{0.904, 0.174, -0.539}, TVl80tMeterValue::AtRest, 0, 115, 0},
    {{0.904, 0.303, -0.539}, TVl80tMeterValue::AtRest, 0, 115, 0},
    {{0.851, 0.303, -0.66}, TVl80tMeterValue::Gauge, 7, 115, 7.2},  // line voltage
}};

// Two rows of toggle levers at Z -0.801 on the same nine columns: AngleY = 30 - 60 x the position
// of a control, +30 for a fixed lever, and the three-position switch 22315 on two levers: the
// first thrown above 0, the second at 2.
enum class TVl80tToggleRule : uint8_t { Control, Fixed, Above0, At2 };
struct TVl80tToggle {
  TVl80tToggleRule Rule;
  int32_t Control;
};
inline constexpr double Vl80tToggleOff = 30, Vl80tTogglePerPosition = 60;  // AngleY at 0, and per position
inline constexpr double Vl80tToggleZ = -0.801, Vl80tToggleRowAX = 0.75, Vl80tToggleRowBX = 0.676;
inline constexpr std::array<double, 9> Vl80tToggleColumns{-0.396, -0.349, -0.303, -0.258, -0.212,
                                                          -0.164, -0.118, -0.073, -0.026};
inline constexpr std::array<TVl80tToggle, 9> Vl80tToggleRowA{{
    {TVl80tToggleRule::Control, 2231},  {TVl80tToggleRule::Control, 2233},
    {TVl80tToggleRule::Control, 2235},  {TVl80tToggleRule::Control, 2237},
    {TVl80tToggleRule::Control, 2239},  {TVl80tToggleRule::Control, 22311},
    {TVl80tToggleRule::Fixed, 0},       {TVl80tToggleRule::Above0, 22315},
    {TVl80tToggleRule::At2, 22315}}};
inline constexpr std::array<TVl80tToggle, 9> Vl80tToggleRowB{{
    {TVl80tToggleRule::Control, 2241},  {TVl80tToggleRule::Control, 2243},
    {TVl80tToggleRule::Control, 2245},  {TVl80tToggleRule::Control, 2247},
    {TVl80tToggleRule::Control, 2249},  {TVl80tToggleRule::Control, 22411},
    {TVl80tToggleRule::Control, 22413}, {TVl80tToggleRule::Fixed, 0},
    {TVl80tToggleRule::Fixed, 0}}};

// The safety device's lamps: the vigilance alarm (pulsing) and the late acknowledgement.
inline constexpr TVl80tPlace Vl80tAlarmLampPlace{0.945, 0.1, -0.412};
inline constexpr TVl80tPlace Vl80tLatchLampPlace{0.945, -0.38, -0.418};

// The lamp grid: six rows of three (the sixth of two), each lamp lit by its element's return
// state (0: never lit) in its colour.
struct TVl80tGridLamp {
  int32_t Row, Column;  // from 1
  int32_t Element;
  uint32_t Colour;
};
struct TVl80tGridRow {
  double X, Z;
};
inline constexpr std::array<TVl80tGridRow, 6> Vl80tLampRows{{
    {0.926, -0.491}, {0.904, -0.541}, {0.882, -0.59}, {0.861, -0.638}, {0.839, -0.688}, {0.817, -0.736}}};
inline constexpr std::array<double, 3> Vl80tLampColumns{0.408, 0.453, 0.5};
inline constexpr uint32_t Vl80tBlueLamp = 0x8888FF, Vl80tGreenLamp = 0xBBEE33, Vl80tWhiteLamp = 0xFFFFFF;
inline constexpr std::array<TVl80tGridLamp, 17> Vl80tGridLamps{{
    {1, 1, 30101, Vl80tBlueLamp},   {1, 2, 0, Vl80tBlueLamp},      {1, 3, 30201, Vl80tBlueLamp},
    {2, 1, 0, Vl80tBlueLamp},       {2, 2, 30601, Vl80tBlueLamp},  {2, 3, 30501, Vl80tBlueLamp},
    {3, 1, 311001, Vl80tGreenLamp}, {3, 2, 0, Vl80tWhiteLamp},     {3, 3, 312001, Vl80tGreenLamp},
    {4, 1, 0, Vl80tWhiteLamp},      {4, 2, 31501, Vl80tBlueLamp},  {4, 3, 0, Vl80tWhiteLamp},
    {5, 1, 30901, Vl80tBlueLamp},   {5, 2, 0, Vl80tBlueLamp},      {5, 3, 31001, Vl80tBlueLamp},
    {6, 1, 31901, Vl80tWhiteLamp},  {6, 2, 313001, Vl80tGreenLamp},
}};
inline constexpr double Vl80tLampTilt = 24;  // AngleX of the grid's lamps
