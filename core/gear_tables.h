// The locomotive's body sections and running gear: sections (one or two per model) with their
// battery, line voltage, energy counter, pantographs and air distributor; bogies; wheelsets with
// their traction motors; hand brakes. A model's load hook registers them; the solver, the
// traction step, the dynamics and the drawing read and change their fields.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/air_tables.h"
#include "base/fixed_table.h"
#include "base/shared_value.h"

inline constexpr int32_t MaxSections = 4;
inline constexpr int32_t MaxBogies = 4;
inline constexpr int32_t MaxWheelsets = 12;
inline constexpr int32_t MaxHandBrakes = 4;
inline constexpr int32_t MaxHandBrakeWheelset = 18;  // wheelset numbers in WheelsetHandBrake

// Traction motor types: they select the traction formula.
inline constexpr int16_t MotorType202 = 202;    // ChS4, ChS4KVR
inline constexpr int16_t MotorType207 = 207;    // ChS8, with electric brake
inline constexpr int16_t MotorType880 = 880;    // VL80t
inline constexpr int16_t MotorType882 = 882;    // VL82
inline constexpr int16_t MotorType1462 = 1462;  // M62 diesel: MotorElement is a traction factor

struct TSection {
  int32_t BodyModel = 0;  // 3D body of a second section
  int32_t BodyTexture = 0;
  double DrawX = 0.0;  // drawn position, following X, Y
  double DrawY = 0.0;
  double X = 0.0;  // position on the track (m)
  double Y = 0.0;
  double Z = 0.0;
  // Radians: set by the process tick from the track, shaken by a model's per-tick stage (the M62's
  // shudder while its diesel runs up), drawn by the frame.
  TShared<double> Pitch = 0.0;
  double Heading = 0.0;        // degrees
  TShared<double> LineVoltage = 0.0;  // kV on the section's main circuit, set by every solve
  uint8_t EnergyDivisor = 0;   // divisor of the energy counter (the section's kind; always 2)
  TShared<float> Energy = 0.0f;  // kWh, counted by the traction step
  int32_t BatteryElement = 0;  // seeded as a source by the solver
  float BatteryCharge = 0.0f;
  TShared<double> BatteryCurrent = 0.0;  // charging positive, discharging negative
  TShared<double> BatteryCurrentShown = 0.0;
  TShared<double> BatteryVoltage = 0.0;
  TShared<double> BatteryVoltageShown = 0.0;
  float BatteryCapacity = 0.0f;
  int32_t ChargerElement = 0;  // its potential charges the battery
  int32_t FeedElement = 0;     // the main switch: contact wire to the main circuit
  int32_t Pantograph1 = 0;     // pantograph elements, 0 none
  int32_t Pantograph2 = 0;
  int32_t Pantograph1Volume = 0;  // air volumes of the pantograph drives
  int32_t Pantograph2Volume = 0;
  TShared<double> Pantograph1Target = 0.0;  // 0 or 1; -1 or less: held down (burnt)
  TShared<double> Pantograph2Target = 0.0;
  TShared<double> Pantograph1Position = 0.0;  // current height, moving toward the target
  TShared<double> Pantograph2Position = 0.0;
  int16_t Pantograph1X = 0;  // pictures on page 1, 0 = not drawn
  int16_t Pantograph1Y = 0;
  int16_t Pantograph2X = 0;
  int16_t Pantograph2Y = 0;
  float Pantograph1Scale = 0.0f;
  float Pantograph2Scale = 0.0f;
  float Pantograph1Distance = 0.0f;  // metres run with the pantograph raised
  float Pantograph2Distance = 0.0f;
  TShared<uint8_t> Sanding = 0;
  // Traction control position: the tap changer (ChS4, ChS4KVR, ChS8, VL80t), the rheostat
  // resistance (VL82), the controller (M62).
  TShared<float> TapPosition = 0.0f;
  TAirDistributor AirDistributor;
  uint8_t ConnectionMode = 0;  // motor connection 1 or 2 (VL82)
  float FieldStep = 0.0f;      // field-weakening step
};

struct TBogie {
  int16_t X = 0;  // picture on page 1
  int16_t Y = 0;
  float Scale = 0.0f;
  uint16_t Picture = 0;
  // Reverser factor (VL80t: reverser and field position -1..4): the M62's controls set it on the
  // engine thread, the traction step reads it.
  TShared<int8_t> Direction = 0;
  uint8_t MotorsConnected = 0;  // traction-motor disconnectors: 1 run, 0 off
  uint8_t MotorsOff = 0;        // 1 takes the motors off traction (type 207: electric brake)
  TShared<float> Current = 0.0f;  // sum of its motors' currents / AxleCount
  TShared<float> MotorVoltage = 0.0f;
  float BrakeExcitation = 0.0f;
  uint8_t AxleCount = 0;
  uint8_t Section = 0;
  int16_t Threshold = 0;     // voltage-relay threshold, V
  int32_t VoltageRelay = 0;  // element closed while MotorVoltage > Threshold (the earth relay)
};

struct TWheelset {
  int16_t X = 0;
  int16_t Y = 0;
  int16_t MotorType = 0;
  // Traction motor element and its machine; type 1462: a factor, which the M62's per-second stage
  // sets and the traction step reads.
  TShared<int32_t> MotorElement = 0;
  uint16_t Picture = 0;
  float Scale = 0.0f;
  TShared<float> MotorForce = 0.0f;    // kN
  TShared<float> BrakeForce = 0.0f;    // kN
  TShared<float> MotorCurrent = 0.0f;  // A
  int32_t BrakeCylinder = 0;  // air volume id
  TShared<float> WheelSpeed = 0.0f;  // m/s as the speedometer sees it
  TShared<float> WheelSpeedKmh = 0.0f;
  uint16_t Radius = 0;  // half the wheel picture's height, scaled
  uint8_t Bogie = 0;
  int16_t OverloadCurrent = 0;  // A
  int32_t OverloadElement = 0;  // overload relay; negative: opens on overload
  uint8_t SlipState = 0;        // 0 rolling, 2 slipping
  TShared<float> BrakeHeat = 0.0f;  // 0..100; written by the traction step, drawn by the pages
  double Angle = 0.0;           // wheel rotation
};

struct THandBrake {
  TShared<uint8_t> Applied = 0;  // 0 released, 1 applied; clicked on the engine thread, read by traction
  uint8_t Page = 0;
  int16_t X = 0;
  int16_t Y = 0;
  float Scale = 0.0f;
  TOffsetArray<uint16_t, 0, 1> Pictures;  // released, applied
};

struct TGearTables {
  TFixedTable<TSection, MaxSections> Sections;
  TFixedTable<TBogie, MaxBogies> Bogies;
  TFixedTable<TWheelset, MaxWheelsets> Wheelsets;
  TFixedTable<THandBrake, MaxHandBrakes> HandBrakes;
  // Wheelset number -> the hand brake acting on it, 0 none.
  TOffsetArray<int8_t, 1, MaxHandBrakeWheelset> WheelsetHandBrake;
};

extern TGearTables Gear;

void ResetGearTables();

// Registries, called by the load hooks on the engine thread. Each returns the record it filled;
// the loaders set the remaining fields (pantograph volumes and pictures, body model) directly.

// Gives the section's air distributor its volumes (brake pipe 15, auxiliary reservoir 57,
// reference chamber 1, valve chamber 0.5, working chamber 1.5, brake cylinder 19 litres), all
// at pressure 0.
TSection& AddSection(uint8_t EnergyDivisor, int32_t FeedElement, int32_t BatteryElement,
                     int32_t ChargerElement, int32_t BatteryCapacity, int32_t Pantograph1,
                     int32_t Pantograph2);

// Picture with the blue colour key; an empty name reuses the previous bogie's picture.
TBogie& AddBogie(int16_t X, int16_t Y, uint8_t AxleCount, uint8_t Section, std::string_view Picture,
                 float Scale, int16_t Threshold, int32_t VoltageRelay);

// Picture as for bogies; Radius is half the picture's height times Scale, rounded.
TWheelset& AddWheelset(int16_t X, int16_t Y, int16_t MotorType, int16_t OverloadCurrent,
                       int32_t MotorElement, int32_t OverloadElement, int32_t BrakeCylinder,
                       uint8_t Bogie, std::string_view Picture, double Scale);

// Applied when State >= 0 (loaders pass -Random(3) for a random start); becomes the hand brake of
// wheelset number Wheelset (1..18). From the second one on its pictures start as the previous
// one's; the loader sets the first one's.
THandBrake& AddHandBrake(int8_t State, uint8_t Wheelset, int16_t X, int16_t Y, float Scale,
                         uint8_t Page);
