#include "core/loco_hooks.h"

#include <initializer_list>

#include "base/settings.h"

// The hooks are empty here: the models fill them in at program start (InstallLocoHooks in
// locos/loco_models.h), so the core calls a model without depending on it.
std::array<TLocoModel, LocoSlotCount> LocoModels{{
    {LocoChs4, "ЧС4", "chs4\\", 123, 1, true, {}},
    {LocoChs4kvr, "ЧС4 КВР", "chs4kvr\\", 130, 1, true, {}},
    {LocoChs8, "ЧС8", "chs8\\", 86, 2, true, {}},
    {LocoVl82, "ВЛ82м", "vl82\\", 90, 2, true, {}},
    {LocoVl80t, "ВЛ80т", "vl80t\\", 95, 2, true, {}},
    {LocoM62, "М62", "m62\\", 116, 1, true, {}},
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

std::string BuiltLocoModelsText() {
  std::string text;
  for (const TLocoModel& m : LocoModels) {
    if (!m.Built) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(m.Type) + " " + m.Name;
  }
  return text;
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
