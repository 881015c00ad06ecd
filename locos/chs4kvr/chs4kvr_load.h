// The ChS4KVR's tables: the ChS4's (locos/chs4/chs4_load.h) with the KVR's own cab files, lamps,
// breakers and terminals, and its changes to the ChS4's sounds, controls, indicators, doors and
// fault candidates. The ChS4's load code registers them (engine thread, at init).
#pragma once

#include "locos/chs4/chs4_load.h"

const TChs4Variant& Chs4kvrVariant();
