/*
 * Defines the program-wide run state; resetting assigns a default-constructed value.
 */
#include "base/run_state.h"

TRunState Run;

void ResetRunState() { Run = TRunState{}; }
