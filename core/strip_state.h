// The speed recorder's state: the last row it wrote, what the driver asked of it with Tab (a forced
// row, 500 m more on the distance column) and the wheel speed it last took. The cab input sets
// the request; the strip writer (app/strip_writer.h) reads it and writes the rows.
#pragma once

#include <cstdint>

// One row of the strip as written.
struct TStripRecord {
  double Distance = 0.0;   // m, with the distance offset added
  int16_t Speed = 0;       // km/h
  int16_t SpeedLimit = 0;  // km/h, 0 none
  uint8_t EpkHold = 0;     // safety device holding, 0/1
  uint8_t AlsnLamp = 0;    // cab-signal lamp 0..5
  int32_t Time = 0;        // s since midnight
  float Pressure = 0.0f;   // brake pipe
  uint8_t Mark = 0;        // 0 none, 1 curve, 2 signal
};

struct TStripState {
  TStripRecord LastStripRow;        // the last row written; all zero at start
  uint8_t StripForceRow = 0;        // 1: write a row at the next 0.1-s step (Tab key)
  int32_t StripDistanceOffset = 0;  // m added to the distance column (Tab adds 500)
  // Wheelset 1's speed as the recorder last took it, while the traction step was not running.
  float WheelSpeedKmh = 0.0f;
};

extern TStripState Strip;
