/*
 * Fills the Hooks member of the six LocoModels entries, one braced list per model. Values meet
 * their fields by position, so two hooks of the same signature could be swapped without a compile
 * error. A model without a function for some step holds nullptr in that place. One cab hook takes
 * its view angles as floats and goes in through an adapter with integer parameters.
 */
#include "locos/loco_models.h"

#include "core/loco_hooks.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4kvr/chs4kvr_hooks.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/m62/m62_hooks.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl82/vl82_hooks.h"

namespace {

// The hook is a template argument, so each instantiation is an ordinary function that carries no
// state and can stand in the table like the others. A yaw of 90 reaches the hook as 90.0f.
template <void (*Hook)(float, float)>
void RealViewCab(int32_t ViewYaw, int32_t ViewPitch) {
  Hook(static_cast<float>(ViewYaw), static_cast<float>(ViewPitch));
}

}  // namespace

// Each model's hooks in the order of TLocoHooks: load, free, preset, controls, per second,
// apparatus, pneumatics, per tick, running gear, cab, page overlays.
void InstallLocoHooks() {
  // The ninth value, for the running gear, is an explicit nullptr; leaving it out would move the
  // cab and overlay hooks one place forward.
  LocoModels[slChs4].Hooks = {Chs4Load, Chs4Free, Chs4PrepareToRun, Chs4ProcessControls,
                              Chs4StepPerSecond, Chs4StepApparatus, Chs4StepPneumatics,
                              Chs4StepPerTick, nullptr, Chs4DrawCab, Chs4DrawPageOverlays};
  LocoModels[slChs4kvr].Hooks = {Chs4kvrLoad, Chs4kvrFree, Chs4kvrPrepareToRun,
                                 Chs4kvrProcessControls, Chs4kvrStepPerSecond,
                                 Chs4kvrStepApparatus, Chs4kvrStepPneumatics, Chs4kvrStepPerTick,
                                 nullptr, Chs4kvrDrawCab, Chs4kvrDrawPageOverlays};
  LocoModels[slChs8].Hooks = {Chs8Load, Chs8Free, Chs8PrepareToRun, Chs8ProcessControls,
                              Chs8StepPerSecond, Chs8StepApparatus, Chs8StepPneumatics,
                              Chs8StepPerTick, Chs8DrawRunningGear, Chs8DrawCab,
                              Chs8DrawPageOverlays};
  LocoModels[slVl82].Hooks = {Vl82Load, Vl82Free, Vl82PrepareToRun, Vl82ProcessControls,
                              Vl82StepPerSecond, Vl82StepApparatus, Vl82StepPneumatics,
                              Vl82StepPerTick, Vl82DrawRunningGear, Vl82DrawCab,
                              Vl82DrawPageOverlays};
  LocoModels[slVl80t].Hooks = {Vl80tLoad, Vl80tFree, Vl80tPrepareToRun, Vl80tProcessControls,
                               Vl80tStepPerSecond, Vl80tStepApparatus, Vl80tStepPneumatics,
                               Vl80tStepPerTick, Vl80tDrawRunningGear, Vl80tDrawCab,
                               Vl80tDrawPageOverlays};
  LocoModels[slM62].Hooks = {M62Load, M62Free, M62PrepareToRun, M62ProcessControls,
                             M62StepPerSecond, M62StepApparatus, M62StepPneumatics,
                             M62StepPerTick, nullptr, RealViewCab<M62DrawCab>,
                             M62DrawPageOverlays};
}
