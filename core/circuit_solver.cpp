#include "core/circuit_solver.h"

// The netlist is not solved until the solver is built; the circuits stay as registered.
void StepCircuits() {}
