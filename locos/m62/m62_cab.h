// One part of the M62's 3D cab: a model drawn at a place and turn, with its texture, frame, alpha
// and colour, lit by the cab lamp when Lit. Called by the M62's cab drawing (engine thread).
#pragma once

#include <cstdint>

void M62DrawCabPart(uint32_t Model, uint32_t Texture, bool Lit, double X, double Y, double Z, double RotX,
                    double RotY, double RotZ, double Scale, int32_t Frame, uint8_t Alpha, int32_t Color);

// The speed recorder of the cab: the 150 km/h instrument (kind 0 of DrawSpeedRecorder).
inline constexpr uint8_t M62SpeedRecorderKind = 0;

// The desk's pressure gauges as the cab draws their needles: each needle pivots at its place,
// tilted M62NeedleTilt about X and turned about Y by Base - PerBar x its gauge's reading. The middle
// gauge carries two needles, the main reservoir's black and the brake pipe's red. The sample cab's
// dial faces are drawn from the same rows, so that their marks stand where the needles point.
struct TM62Needle {
  int32_t Gauge;  // index in Cab.Gauges
  int32_t Model;  // the cab model: 6 the black needle, 7 the red
  double X, Y, Z;
  double Base, PerBar;
};

inline constexpr double M62NeedleTilt = 20.5;

inline constexpr TM62Needle M62Needles[] = {
    {4, 6, 0.624, 7.829, 2.836, 46, 26.7},  // brake cylinder
    {3, 6, 0.767, 7.834, 2.852, 46, 16.9},  // main reservoir
    {2, 7, 0.767, 7.835, 2.852, 46, 16.9},  // brake pipe, on the main reservoir's dial
    {1, 6, 0.917, 7.827, 2.832, 42, 24},    // equalising reservoir
};

// The desk's handles as the cab draws them, tilted M62HandleTilt about X: the controller's and the
// reverser's turned about Z by PerStep x their position (smoothed frame by frame), the fuel pump's
// toggle turned about X to M62FuelPumpOff + PerStep x its position.
struct TM62Handle {
  int32_t Model;
  double X, Y, Z;
  double PerStep;
};
inline constexpr double M62HandleTilt = -23;
inline constexpr TM62Handle M62ControllerHandle{3, 0.699, 7.651, 2.722, 20.3};
inline constexpr TM62Handle M62ReverserHandle{4, 0.616, 7.633, 2.727, 30.0};
inline constexpr TM62Handle M62FuelPumpToggle{5, 0.914, 7.531, 2.675, 60.0};
inline constexpr double M62FuelPumpOff = -50;
// Where the cab view writes the controller's position ("Позиция=8"), pixels: clear of the status line.
inline constexpr double M62PositionTextX = 190, M62PositionTextY = 2;
