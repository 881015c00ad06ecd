// Where the VL82's cab turns its needles: the pressure gauges' and the meters' places and their
// angles per unit. The cab drawing walks them; the sample data puts a dial behind each.
#pragma once

#include <cstdint>

// The speed recorder of the cab: the 150 km/h instrument (kind 0 of DrawSpeedRecorder).
inline constexpr uint8_t Vl82SpeedRecorderKind = 0;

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
