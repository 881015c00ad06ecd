// Drawing of the world and of the trains, and what the instructor's events place on the line.
//
// The frame procedure calls DrawWorld and DrawTrains once per frame, on the engine thread, inside
// the world transform (Z up, metres). DrawWorld draws the placed objects near the train and, for the
// events that put obstacles, boards, workers and signalmen on the line, places those objects ahead
// of the train; DrawTrains draws the second locomotive section, the cars and the other trains.
#pragma once

#include <cstdint>

#include "world/obstacles.h"

// The signals (DrawSignals), then the placed objects 0..count-1 as the frame begins, those nearer than the draw distance, with the
// night light, their transform, texture, model, frame and inscriptions. Objects the events append
// during the frame are drawn from the next frame on.
void DrawWorld();
// Every signal nearer than 1000 m to the head section: mast and plates within 300 m, and the lamps
// of the signals on the own route by their aspect and the abnormal-signal and calling-on events.
void DrawSignals();
// One lamp (1 red, 2 yellow, 3 green, 4 white) of the signal being drawn, Height metres up its
// mast, scaled with the square root of the signal's Distance so far lamps stay visible.
void DrawSignalLamp(int32_t Lamp, uint8_t Alpha, double Height, double Distance);
// For the placed object Index (from 0) being drawn, after its position and before its turns: the
// contact wire's sway, then the objects of the instructor's placing events that are on (each event
// is set back to 0 once handled).
void ApplyObjectEffects(int32_t Index);
// Sections 2 and up, the own cars, the traffic train's first vehicle and, while it runs, the
// oncoming train.
void DrawTrains();
