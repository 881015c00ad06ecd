/*
 * Holds the run's single simulation state and resets it to its defaults.
 */
#include "core/sim_state.h"

TSimState Sim;

void ResetSimState() { Sim = TSimState{}; }
