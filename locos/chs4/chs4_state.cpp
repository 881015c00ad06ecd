/*
 * Pairs the ChS4's tables with its one state, by reference.
 */
#include "locos/chs4/chs4_state.h"

#include "locos/chs4/chs4_load.h"

TChs4State Chs4State;

TChs4Model Chs4Model() { return {Chs4Variant(), Chs4State}; }

void ResetChs4State(TChs4State& State) { State = TChs4State{}; }
