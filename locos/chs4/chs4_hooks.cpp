/*
 * Gives the core plain functions without a model argument and passes each call on with the ChS4's
 * own model, so the work and its rules of order lie in the procedures called.
 */
#include "locos/chs4/chs4_hooks.h"

#include "locos/chs4/chs4_family.h"
#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_state.h"

void Chs4Load() { Chs4LoadModel(Chs4Model()); }
void Chs4Free() { Chs4FreeCabModels(Chs4Model()); }
void Chs4PrepareToRun() { Chs4FamilyPrepareToRun(Chs4Model()); }
void Chs4ProcessControls() { Chs4FamilyProcessControls(Chs4Model()); }
void Chs4StepPerSecond() { Chs4FamilyStepPerSecond(Chs4Model()); }
void Chs4StepApparatus() { Chs4FamilyStepApparatus(Chs4Model()); }
void Chs4StepPneumatics() { Chs4FamilyStepPneumatics(Chs4Model()); }
void Chs4StepPerTick() { Chs4FamilyStepPerTick(Chs4Model()); }
