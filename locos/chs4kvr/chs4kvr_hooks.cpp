/*
 * Binds the core's entry points for this model to the shared ChS4 procedures and holds no state
 * itself. Most hooks pass Chs4kvrModel(), which carries both the variant's tables and the model's
 * own state. The sound, breaker, terminal and fault loads take only Chs4kvrVariant(), as they are
 * given no state to work on. Behaviour particular to the KVR therefore belongs in its tables, not
 * here.
 */
#include "locos/chs4kvr/chs4kvr_hooks.h"

#include "locos/chs4/chs4_family.h"
#include "locos/chs4kvr/chs4kvr_load.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "locos/common/cab_part.h"

// Each hook is the ChS4 family's code run with the KVR's tables and state.

void Chs4kvrLoad() { Chs4LoadModel(Chs4kvrModel()); }
void Chs4kvrFree() { Chs4FreeCabModels(Chs4kvrModel()); }
void Chs4kvrLoadCabModels() { Chs4LoadCabModels(Chs4kvrModel()); }
void Chs4kvrLoadSounds() { Chs4LoadSounds(Chs4kvrVariant()); }
void Chs4kvrLoadPneumatics() { Chs4LoadPneumatics(Chs4kvrModel()); }
void Chs4kvrLoadBreakers() { Chs4LoadBreakers(Chs4kvrVariant()); }
void Chs4kvrLoadTerminals() { Chs4LoadTerminals(Chs4kvrVariant()); }
void Chs4kvrRegisterFaults() { Chs4RegisterFaults(Chs4kvrVariant()); }
void Chs4kvrDrawCab(int32_t ViewYaw, int32_t ViewPitch) { Chs4FamilyDrawCab(Chs4kvrModel(), ViewYaw, ViewPitch); }
// Goes straight to the common drawing routine, which needs only the angles and the part, so no
// model is passed.
void Chs4kvrDrawCabPart(int32_t ViewYaw, int32_t ViewPitch, const TCabPart& Part) {
  DrawCabPart(ViewYaw, ViewPitch, Part);
}
void Chs4kvrDrawPageOverlays() { Chs4FamilyDrawPageOverlays(Chs4kvrModel()); }

void Chs4kvrPrepareToRun() { Chs4FamilyPrepareToRun(Chs4kvrModel()); }
void Chs4kvrProcessControls() { Chs4FamilyProcessControls(Chs4kvrModel()); }
void Chs4kvrStepPerSecond() { Chs4FamilyStepPerSecond(Chs4kvrModel()); }
void Chs4kvrStepApparatus() { Chs4FamilyStepApparatus(Chs4kvrModel()); }
void Chs4kvrStepPneumatics() { Chs4FamilyStepPneumatics(Chs4kvrModel()); }
void Chs4kvrStepPerTick() { Chs4FamilyStepPerTick(Chs4kvrModel()); }
