// The train's motion: speeds, forces, counters of the process tick and where the head of the train
// stands on the track. Written by the process tick and the simulation stages, read by nearly every
// other part (sounds, signals, the strip, the overlays).
//
// The two threads share these values without locks: the ones the other thread reads are `TShared`
// (base/shared_value.h), so each is read and written whole. The clock itself
// (`TimeOfDay`) lives in base/run_state.h and the hour and minute shown (`ClockHour`,
// `ClockMinute`) in `RunValues` (base/run_values.h).
#pragma once

#include <cstdint>

#include "base/shared_value.h"

struct TTrainState {
  // Tick counters of the process procedure.
  int32_t FrameCounter = 0;       // 0..40, drives rain, smoke and fire animation
  int32_t TenthTickCounter = 0;   // the 0.1-second block
  int32_t SecondTickCounter = 0;  // the once-a-second block
  int32_t SignalTickCounter = 0;  // the five-second block
  int32_t BlinkCounter = 0;       // 0..8, flashing objects

  // Motion, metres and seconds; positive is forward.
  TShared<double> Velocity = 0.0;  // m/s, signed; the per-tick stage derives the speeds from it
  double StepDistance = 0.0;  // distance of the current tick
  // Written by the process tick; the scenario step in stage A reads them.
  TShared<double> Distance = 0.0;      // metres travelled since the start, signed
  TShared<double> Acceleration = 0.0;  // m/s² of the last tick

  // Derived by the per-tick stage from Velocity.
  TShared<double> SpeedMs = 0.0;      // |Velocity|
  TShared<double> VelocityKmh = 0.0;  // 3.6 x Velocity
  TShared<double> SpeedKmh = 0.0;     // |VelocityKmh|

  // Forces, kN.
  // Written by the traction step; the process tick takes them only while MotorsReady is set.
  TShared<double> TractionForce = 0.0;
  TShared<double> LocoBrakeForce = 0.0;
  // What the tick integrates: the two sums above as it last took them (TakeMotorResults), the
  // crash brake in place of the locomotive's brake while crashed. Engine thread only.
  double TickTractionForce = 0.0;
  double TickLocoBrakeForce = 0.0;
  double WagonBrakeForce = 0.0;
  double LocoGravityForce = 0.0;
  double WagonGravityForce = 0.0;
  double LocoResistance = 0.0;
  double WagonResistance = 0.0;
  double LocoResultForce = 0.0;
  double WagonResultForce = 0.0;

  float CouplerTension = 0.0f;   // coupler slack taken up, 0..CouplerSlackMax
  float CouplerSlackMax = 0.0f;

  double CameraYaw = 0.0;    // degrees, following section 1
  double CameraPitch = 0.0;  // radians, following section 1

  // Smoothed display values.
  double Valve254HandleAngle = 0.0;
  double Valve395HandleAngle = 0.0;
  double HeadlightLevel = 0.0;
  TShared<double> EptCurrent = 0.0;  // the VL82's console stage reads it too
  double ControlVoltmeter = 0.0;

  TShared<uint8_t> Crashed = 0;
  TShared<uint8_t> Derailed = 0;
  uint8_t LastCrashed = 0;  // Crashed at the previous tick

  TShared<int32_t> TrackPos = 0;  // segment of the head section
  TShared<int32_t> TailTrackPos = 0;  // segment under the last car; the scenario step reads it
  int8_t TravelDirection = 0;  // +1 on route 1, -1 on route 2: the sign of every step along the track

  // 0 none, 1 the head is on a curved segment, 2 the head is at a signal; cleared every 201 ticks.
  // Written by the process tick, read by the train kind's step in stage A.
  TShared<int32_t> StripMark = 0;

  float LampFadeRate = 0.0f;  // fading speed of the cab lamps

  // 1 while the locomotive's whistle or typhon sounds: the models set them, the track workers
  // beside the line turn to the train while either is on.
  TShared<uint8_t> WhistleOn = 0;
  TShared<uint8_t> TyphonOn = 0;
};

extern TTrainState Train;

// Back to the state before the init procedure runs.
void ResetTrainState();
