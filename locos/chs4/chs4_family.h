// The ChS4 family's shared procedures: each takes the model (its constant tables and its state),
// so the ChS4 and the ChS4KVR run the same code with their own tables and values. The models'
// hooks (chs4_hooks.h, chs4kvr_hooks.h) call these with their model; the callers' threads are the
// hooks' threads.
#pragma once

#include <cstdint>

#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_state.h"

void Chs4DrawCab(const TChs4Model& M, int32_t ViewYaw, int32_t ViewPitch);
void Chs4DrawPageOverlays(const TChs4Model& M);
// Stage B, right after the apparatus step and before the solve (simulation thread).
void Chs4StepPneumatics(const TChs4Model& M);
// Stage A, about once a simulated second, right after the fire step (simulation thread).
void Chs4StepPerSecond(const TChs4Model& M);
