// The M62's controls hook (declared in m62_hooks.h) writes the panel's two lamps through this
// seam: `SetLptOutput` in a run, a recorder in tests. Engine thread.
#pragma once

#include <cstdint>

extern void (*M62LampOutput)(int32_t Line, int32_t State);
