#include "locos/chs4/chs4_hooks.h"

#include "locos/chs4/chs4_family.h"
#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_state.h"

void Chs4Load() { Chs4LoadModel(Chs4Model()); }
void Chs4Free() { Chs4FreeCabModels(Chs4Model()); }
void Chs4PrepareToRun() { Chs4PrepareToRun(Chs4Model()); }
void Chs4ProcessControls() { Chs4ProcessControls(Chs4Model()); }
void Chs4StepPerSecond() { Chs4StepPerSecond(Chs4Model()); }
void Chs4StepApparatus() { Chs4StepApparatus(Chs4Model()); }
void Chs4StepPneumatics() { Chs4StepPneumatics(Chs4Model()); }
void Chs4StepPerTick() { Chs4StepPerTick(Chs4Model()); }
