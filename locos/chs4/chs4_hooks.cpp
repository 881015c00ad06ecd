#include "locos/chs4/chs4_hooks.h"

#include "locos/chs4/chs4_load.h"

// The ChS4's drive steps come later; the load registers everything the cab and the pages show.

void Chs4Load() { Chs4LoadVariant(Chs4Variant()); }
void Chs4Free() { Chs4FreeCabModels(); }
void Chs4PrepareToRun() {}
void Chs4ProcessControls() {}
void Chs4StepPerSecond() {}
void Chs4StepApparatus() {}
void Chs4StepPneumatics() {}
void Chs4StepPerTick() {}
