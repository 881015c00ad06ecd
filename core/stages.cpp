// The three stages of the simulation thread: A (`StepPerSecond`), B (the circuit solver followed by
// the traction step) and C (the per-tick step and the derived speeds).
#include "core/stages.h"

#include "core/sim_thread.h"

void StepPerSecond() {}

void StepStageB() {}

void StepStageC() {}

TStageProcs SimulatorStages() { return {StepPerSecond, StepStageB, StepStageC}; }

void StartSimulationThread() { StartSimulationThread(TSimThreadMode::RealTime, SimulatorStages()); }
