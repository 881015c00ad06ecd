#include "core/loco_hooks.h"

#include <initializer_list>

#include "core/settings.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4kvr/chs4kvr_hooks.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/m62/m62_hooks.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl82/vl82_hooks.h"

namespace {

template <void (*Hook)(float, float)>
void RealViewCab(int32_t ViewYaw, int32_t ViewPitch) {
  Hook(static_cast<float>(ViewYaw), static_cast<float>(ViewPitch));
}

}  // namespace

std::array<TLocoModel, LocoSlotCount> LocoModels{{
    {LocoChs4,
     "ЧС4",
     "chs4\\",
     123,
     1,
     {Chs4Load, Chs4Free, Chs4PrepareToRun, Chs4ProcessControls, Chs4StepPerSecond,
      Chs4StepApparatus, Chs4StepPneumatics, Chs4StepPerTick, nullptr, Chs4DrawCab,
      Chs4DrawPageOverlays}},
    {LocoChs4kvr,
     "ЧС4 КВР",
     "chs4kvr\\",
     130,
     1,
     {Chs4kvrLoad, Chs4kvrFree, Chs4kvrPrepareToRun, Chs4kvrProcessControls, Chs4kvrStepPerSecond,
      Chs4kvrStepApparatus, Chs4kvrStepPneumatics, Chs4kvrStepPerTick, nullptr, Chs4kvrDrawCab,
      Chs4kvrDrawPageOverlays}},
    {LocoChs8,
     "ЧС8",
     "chs8\\",
     86,
     2,
     {Chs8Load, Chs8Free, Chs8PrepareToRun, Chs8ProcessControls, Chs8StepPerSecond,
      Chs8StepApparatus, Chs8StepPneumatics, Chs8StepPerTick, Chs8DrawRunningGear,
      RealViewCab<Chs8DrawCab>, Chs8DrawPageOverlays}},
    {LocoVl82,
     "ВЛ82м",
     "vl82\\",
     90,
     2,
     {Vl82Load, Vl82Free, Vl82PrepareToRun, Vl82ProcessControls, Vl82StepPerSecond,
      Vl82StepApparatus, Vl82StepPneumatics, Vl82StepPerTick, Vl82DrawRunningGear,
      RealViewCab<Vl82DrawCab>, Vl82DrawPageOverlays}},
    {LocoVl80t,
     "ВЛ80т",
     "vl80t\\",
     95,
     2,
     {Vl80tLoad, Vl80tFree, Vl80tPrepareToRun, Vl80tProcessControls, Vl80tStepPerSecond,
      Vl80tStepApparatus, Vl80tStepPneumatics, Vl80tStepPerTick, Vl80tDrawRunningGear,
      RealViewCab<Vl80tDrawCab>, Vl80tDrawPageOverlays}},
    {LocoM62,
     "М62",
     "m62\\",
     116,
     1,
     {M62Load, M62Free, M62PrepareToRun, M62ProcessControls, M62StepPerSecond, M62StepApparatus,
      M62StepPneumatics, M62StepPerTick, nullptr, RealViewCab<M62DrawCab>, M62DrawPageOverlays}},
}};

namespace {

// The order in which each caller tests the types. All six types differ, so the order changes
// nothing as long as they do; it is kept as the callers have always had it.
using TOrder = std::initializer_list<TLocoSlot>;
constexpr TOrder LoadFreeOrder{slChs4, slChs4kvr, slChs8, slVl82, slVl80t, slM62};
constexpr TOrder PrepareOrder{slChs4kvr, slChs4, slChs8, slVl82, slVl80t, slM62};
constexpr TOrder StepDrawOrder{slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62};
constexpr TOrder RunningGearOrder{slChs8, slVl82, slVl80t};

const TLocoHooks* Chosen(TOrder Order) {
  for (TLocoSlot slot : Order) {
    if (LocoModels[slot].Type == Cfg.LocomotiveType) return &LocoModels[slot].Hooks;
  }
  return nullptr;
}

template <class Hook, class... Args>
void Call(TOrder Order, Hook TLocoHooks::*Role, Args... args) {
  const TLocoHooks* hooks = Chosen(Order);
  if (hooks && hooks->*Role) (hooks->*Role)(args...);
}

}  // namespace

const TLocoModel* FindLocoModel(int16_t Type) {
  for (const TLocoModel& m : LocoModels) {
    if (m.Type == Type) return &m;
  }
  return nullptr;
}

std::string StripLocomotiveLine(int16_t Type) {
  const TLocoModel* m = FindLocoModel(Type);
  return std::string("Локомотив ") + (m ? m->Name : "___");
}

void LocoLoad() { Call(LoadFreeOrder, &TLocoHooks::Load); }
void LocoFree() { Call(LoadFreeOrder, &TLocoHooks::Free); }
void LocoPrepareToRun() { Call(PrepareOrder, &TLocoHooks::PrepareToRun); }
void LocoProcessControls() { Call(StepDrawOrder, &TLocoHooks::ProcessControls); }
void LocoStepPerSecond() { Call(StepDrawOrder, &TLocoHooks::StepPerSecond); }
void LocoStepApparatus() { Call(StepDrawOrder, &TLocoHooks::StepApparatus); }
void LocoStepPneumatics() { Call(StepDrawOrder, &TLocoHooks::StepPneumatics); }
void LocoStepPerTick() { Call(StepDrawOrder, &TLocoHooks::StepPerTick); }
void LocoDrawRunningGear(uint8_t Section) {
  Call(RunningGearOrder, &TLocoHooks::DrawRunningGear, Section);
}
void LocoDrawCab(int32_t ViewYaw, int32_t ViewPitch) {
  Call(StepDrawOrder, &TLocoHooks::DrawCab, ViewYaw, ViewPitch);
}
void LocoDrawPageOverlays() { Call(StepDrawOrder, &TLocoHooks::DrawPageOverlays); }
