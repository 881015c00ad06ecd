/*
 * Defines the ChS4KVR's one state object and pairs it with its variant.
 */
#include "locos/chs4kvr/chs4kvr_state.h"

#include "locos/chs4kvr/chs4kvr_load.h"

TChs4State Chs4kvrState;

TChs4Model Chs4kvrModel() { return {Chs4kvrVariant(), Chs4kvrState}; }
