/*
 * Holds the single World object and resets it by assigning a fresh TWorldState.
 */
#include "world/world_state.h"

TWorldState World;

void ResetWorldState() { World = TWorldState{}; }
