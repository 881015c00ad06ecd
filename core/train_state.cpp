/*
 * Defines the train's one shared state; a reset restores the header's defaults.
 */
#include "core/train_state.h"

TTrainState Train;

void ResetTrainState() { Train = TTrainState{}; }
