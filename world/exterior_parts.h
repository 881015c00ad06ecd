// The 3D parts that look the same on every locomotive: wheelsets with their brake shoes, the two
// pantograph types, the safety-device (EPK) unit, the driver's brake valves No. 395 and No. 254,
// the speedometer-recorder and the cab-signal lamp unit, and the cab lamp's light at night.
//
// The locomotive models call them from their cab and running-gear hooks, and the train drawing
// calls the pantograph for the oncoming train, all on the engine thread inside the draw procedure,
// with the place, turn and scale where the part stands. They draw the common models and textures
// the init procedure loads (core/resources.h) and read the running gear, the air volumes, the clock,
// the cab-signal lamp and the EPK hold as the process tick and the stages leave them.
#pragma once

#include <cstdint>

// The speedometer-recorder's needle between frames. The sample period counts calls, that is frames
// of one cab.
struct TRecorderState {
  int32_t RecorderSampleTimer = 0;  // calls until the next sample
  float RecorderSample = 0.0f;      // km/h
  float RecorderTarget = 0.0f;      // km/h
  double RecorderNeedle = 0.0;      // km/h, the value shown
};

extern TRecorderState Recorder;

// Back to the start of a run: the needle at 0, a sample due at the first call.
void ResetRecorderState();

// Index: wheelset number (0 = none: the wheel turns with the distance run, the shoes stay off).
void DrawWheelset(int32_t Index, float X, float Y, float Z, float Angle);
// The same with the diesel's shoe places.
void DrawWheelsetDiesel(int32_t Index, float X, float Y, float Z, float Angle);
// At night only: the cab lamp as light 0, its colour from the brightness.
void SetCabLight(float Brightness, float X, float Y, float Z);
// Height: how far the head is raised, m.
void DrawPantograph(float X, float Y, float Z, float Angle, float Height, float Scale);
void DrawPantographL13u(float X, float Y, float Z, float Angle, float Height, float Scale);
// KeyState: the model's frame (the key's position); cocks 0 closed, 1 open.
void DrawEpk(int32_t KeyState, int32_t Cock1, int32_t Cock2, float X, float Y, float Z, float Angle,
             float Scale);
// HandleAngle: the handle's step (0 I .. 6 VI); the handle, common model Valve395HandleModel, is
// drawn turned about Z by -20 - 12.5 x HandleAngle degrees.
void DrawBrakeValve395(int32_t Cock1, int32_t Cock2, float X, float Y, float Z, float Angle,
                       float HandleAngle, float Scale);
inline constexpr int32_t Valve395HandleModel = 34;
void DrawBrakeValve254(int32_t Cock, float X, float Y, float Z, float Angle, float HandleAngle,
                       float Scale);
// Kind 0: the 150 km/h instrument; any other: the 225 km/h one.
// The speed recorder's needle turns about Y by RecorderNeedleBase - RecorderNeedlePerKmh[Kind] x
// the speed it shows (kind 0 the 150 km/h dial, 1 the 225 km/h one); RecorderFullScale[Kind] is the
// top of its printed scale. A cab folder's recorder face is drawn from these, for the kind its cab
// draws, so that the needle and the printed speed agree.
inline constexpr double RecorderNeedleBase = 119;
inline constexpr double RecorderNeedlePerKmh[] = {1.56, 1.05};
inline constexpr double RecorderFullScale[] = {150, 225};
// The printed scale of both faces: a mark every RecorderMarkKmh, a longer one every
// RecorderLongMarkKmh, numbered every RecorderNumberKmh.
inline constexpr double RecorderMarkKmh = 5, RecorderLongMarkKmh = 10, RecorderNumberKmh = 20;
inline constexpr int RecorderKindIndex(int Kind) { return Kind == 0 ? 0 : 1; }
void DrawSpeedRecorder(uint8_t Kind, float X, float Y, float Z, float Angle, float Tilt, float Scale);
// Lamp: 0 dark, 1 white, 2 red, 3 red-yellow, 4 yellow, 5 green, 6 white and red-yellow together.
void DrawLocoSignal(int32_t Lamp, float X, float Y, float Z, float Angle, float Tilt, float Scale);
