/*
 * Holds the run's world and empties it whole or its placed objects alone.
 */
#include "core/world_state.h"

TWorldState World;

void ResetWorldState() { World = TWorldState{}; }

void ClearWorldObjects() {
  World.WorldObjects.clear();
  // A stale Indexed count would hide objects appended later from the index.
  World.ObjectIndex = {};
}
