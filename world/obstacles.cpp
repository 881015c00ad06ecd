/*
 * Holds the shared obstacle record and its return to nothing placed.
 */
#include "world/obstacles.h"

TObstacles Obstacles;

void ResetObstacles() { Obstacles = TObstacles{}; }
