// Where the VL82's cab turns its needles: the pressure gauges' and the meters' places and their
// angles per unit. The cab drawing walks them; the sample data puts a dial behind each.
#pragma once

#include <cstdint>

// The speed recorder of the cab: the 150 km/h instrument (kind 0 of DrawSpeedRecorder).
inline constexpr uint8_t Vl82SpeedRecorderKind = 0;

// A desk toggle of model 8 at Z -0.694: RotY = 30 - 60 x its control's position, or by a rule (the
// rules' toggles show switch 2234's positions; a fixed one stays off).
enum TVl82ToggleRule : uint8_t { Vl82TrControl, Vl82TrFixedOff, Vl82Tr2234Above0, Vl82Tr2234At2 };
struct TVl82Toggle {
  double X, Y;
  TVl82ToggleRule Rule;
  int32_t Control;  // 0: none
};
inline constexpr double Vl82DeskToggleZ = -0.694;
inline constexpr TVl82Toggle Vl82DeskToggles[] = {
    {0.831, -0.44, Vl82TrControl, 22318},  {0.831, -0.395, Vl82TrControl, 22316}, {0.831, -0.352, Vl82TrControl, 22314},
    {0.831, -0.308, Vl82TrControl, 22312}, {0.831, -0.261, Vl82TrControl, 22310}, {0.831, -0.215, Vl82TrControl, 2238},
    {0.831, -0.171, Vl82TrFixedOff, 0},    {0.831, -0.122, Vl82Tr2234Above0, 0},  {0.831, -0.078, Vl82Tr2234At2, 0},
    {0.778, -0.352, Vl82TrControl, 22414}, {0.778, -0.306, Vl82TrControl, 22412}, {0.778, -0.261, Vl82TrControl, 22410},
    {0.778, -0.441, Vl82TrControl, 22418}, {0.778, -0.396, Vl82TrControl, 22416}, {0.778, -0.215, Vl82TrControl, 2248},
    {0.778, -0.122, Vl82TrControl, 2244},  {0.778, -0.078, Vl82TrFixedOff, 0},
};
// The desk's four toggles of model 14 at Z -0.689: RotY = 60 x its control's position - 30.
inline constexpr double Vl82DeskToggle2Z = -0.689;
inline constexpr TVl82Toggle Vl82DeskToggles2[] = {{0.832, 0.021, Vl82TrControl, 12158},
                                                   {0.832, 0.057, Vl82TrControl, 12159},
                                                   {0.832, 0.093, Vl82TrControl, 121511},
                                                   {0.832, 0.128, Vl82TrControl, 121510}};

// Every needle turns about X, its gauge turned by Vl82NeedleAngleY about Y.
inline constexpr double Vl82NeedleAngleY = -30;

// Pressure needles at X 0.967, Z -0.576, drawn at 0.8 of the model's size: RotX = 130 - K x the
// gauge shown.
inline constexpr double Vl82PressureNeedleX = 0.967, Vl82PressureNeedleZ = -0.576, Vl82PressureNeedleBase = 130,
                        Vl82PressureNeedleScale = 0.8;
struct TVl82PressureNeedle {
  double Y;
  int32_t Gauge;
  double K;
};
inline constexpr TVl82PressureNeedle Vl82PressureNeedles[] = {
    {-0.019, 4, 25.5}, {-0.151, 3, 16.4}, {-0.279, 2, 25.5}, {-0.404, 1, 25.5}};

// Ammeter and voltmeter needles at X 1.028, Z -0.47: RotX = 112 - K x the gauge shown.
inline constexpr double Vl82MeterNeedleX = 1.028, Vl82MeterNeedleZ = -0.47, Vl82MeterNeedleBase = 112;
struct TVl82MeterNeedle {
  double Y;
  int32_t Gauge;  // 0: at rest
  double K;
};
inline constexpr TVl82MeterNeedle Vl82MeterNeedles[] = {
    {-0.402, 7, 0.31}, {-0.275, 8, 0.31}, {-0.15, 0, 0}, {-0.023, 9, 55}, {0.105, 10, 7.2}};

// The controller's position, written at the top of the cab view: "КМЭ " and the position, at
// (X, Y) screen pixels.
inline constexpr double Vl82ControllerTextX = 190, Vl82ControllerTextY = 2;
inline constexpr const char* Vl82ControllerTextPrefix = "КМЭ ";
