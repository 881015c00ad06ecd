// Where the VL82's cab turns its needles: the pressure gauges' and the meters' places and their
// angles per unit. The cab drawing walks them; the sample data puts a dial behind each.
#pragma once

#include <cstdint>

// Pressure needles at X 0.967, Z -0.576: RotX = 130 - K x the gauge shown.
struct TVl82PressureNeedle {
  double Y;
  int32_t Gauge;
  double K;
};
inline constexpr double Vl82PressureNeedleX = 0.967, Vl82PressureNeedleZ = -0.576, Vl82PressureNeedleBase = 130;
inline constexpr TVl82PressureNeedle Vl82PressureNeedles[] = {
    {-0.019, 4, 25.5}, {-0.151, 3, 16.4}, {-0.279, 2, 25.5}, {-0.404, 1, 25.5}};

// Ammeter and voltmeter needles at X 1.028, Z -0.47, RotY -30: RotX = 112 - K x the gauge shown.
struct TVl82MeterNeedle {
  double Y;
  int32_t Gauge;  // 0: at rest
  double K;
};
inline constexpr double Vl82MeterNeedleX = 1.028, Vl82MeterNeedleZ = -0.47, Vl82MeterNeedleBase = 112;
inline constexpr TVl82MeterNeedle Vl82MeterNeedles[] = {
    {-0.402, 7, 0.31}, {-0.275, 8, 0.31}, {-0.15, 0, 0}, {-0.023, 9, 55}, {0.105, 10, 7.2}};
