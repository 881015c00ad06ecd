/*
 * Holds the stages' hand-over bytes and restores their start values, leaving MotorsRound as it is.
 */
#include "core/stage_states.h"

TStageStates Stages;

void ResetStageStates() {
  Stages.StageStateA.store(StageRequested);
  Stages.StageStateB.store(StageRequested);
  Stages.StageStateC.store(StageRequested);
  Stages.CircuitsReady.store(1);
  Stages.MotorsReady.store(0);
}
