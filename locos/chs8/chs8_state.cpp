/*
 * Defines the single state object; a reset assigns into it, so references to it stay bound.
 */
#include "locos/chs8/chs8_state.h"

TChs8State Chs8State;

void ResetChs8State() { Chs8State = TChs8State{}; }
