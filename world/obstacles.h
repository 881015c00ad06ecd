// What the instructor's events put in the train's way: an obstacle on the own track (a broken rail,
// a car on the line) and a track defect. The world's drawing places them, the signals close the
// block of an obstacle, the process tick runs into them, and F5 takes the obstacle away again.
#pragma once

#include <cstdint>

// An obstacle on the own track and a track defect: each counts only while placed.
struct TObstacles {
  uint8_t ObstaclePlaced = 0;
  double ObstacleX = 0, ObstacleY = 0;
  int32_t ObstacleSegment = 0;
  uint8_t TrackDefectPlaced = 0;
  double TrackDefectX = 0, TrackDefectY = 0;
};

extern TObstacles Obstacles;

void ResetObstacles();
