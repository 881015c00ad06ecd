// Drawing of the world and of the trains, and what the instructor's events place on the line.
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
void DrawWorld();
void DrawTrains();
