#include "locos/chs4/chs4_hooks.h"

#include "locos/chs4/chs4_family.h"
#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_state.h"

// The ChS4's drive steps come later; the load registers everything the cab and the pages show.

void Chs4Load() { Chs4LoadModel(Chs4Model()); }
void Chs4Free() { Chs4FreeCabModels(Chs4State); }
void Chs4PrepareToRun() {}
void Chs4ProcessControls() {}
void Chs4StepPerSecond() { Chs4StepPerSecond(Chs4Model()); }
void Chs4StepApparatus() {}
void Chs4StepPneumatics() { Chs4StepPneumatics(Chs4Model()); }
void Chs4StepPerTick() {}
