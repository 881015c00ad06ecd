// The text overlays of the 2D layer, drawn once per frame on the engine thread before the pages:
// the status line with the scenario's timetable, the debug block (force table, train diagram) and
// the information lines with the oncoming-traffic line.
#pragma once

#include <cstdint>

struct TOverlayState {
  int32_t TrainDiagramBaseY = 0;  // vertical start of the train diagram, carried between frames
  int32_t TrainDiagramY = 0;      // running height while the diagram is drawn
};

extern TOverlayState Overlay;

void ResetOverlayState();

void DrawOverlay();
