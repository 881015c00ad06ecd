#include "world/world_draw.h"

TObstacles Obstacles;

void ResetObstacles() { Obstacles = TObstacles{}; }

// The world and the trains are drawn by their own step; until then the frame shows the sky.
void DrawWorld() {}
void DrawTrains() {}
