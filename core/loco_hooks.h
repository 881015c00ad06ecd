// The six locomotive models as the core sees them: the values the core itself uses of each, and
// the dispatch of their hooks by `LocomotiveType`. Each caller reaches the chosen model through
// one dispatcher below; a type that is none of the six calls no hook at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int16_t LocoChs4 = 523;
inline constexpr int16_t LocoChs4kvr = 524;
inline constexpr int16_t LocoChs8 = 812;
inline constexpr int16_t LocoVl80t = 880;
inline constexpr int16_t LocoVl82 = 882;
inline constexpr int16_t LocoM62 = 1462;

// One model's hooks. DrawCab receives the view angles in whole degrees; the models that take
// reals get them converted. DrawRunningGear is null for the models that draw no running gear
// from the frame procedure (ChS4, ChS4KVR, M62).
struct TLocoHooks {
  void (*Load)() = nullptr;
  void (*Free)() = nullptr;
  void (*PrepareToRun)() = nullptr;
  void (*ProcessControls)() = nullptr;
  void (*StepPerSecond)() = nullptr;
  void (*StepApparatus)() = nullptr;
  void (*StepPneumatics)() = nullptr;
  void (*StepPerTick)() = nullptr;
  void (*DrawRunningGear)(uint8_t Section) = nullptr;
  void (*DrawCab)(int32_t ViewYaw, int32_t ViewPitch) = nullptr;
  void (*DrawPageOverlays)() = nullptr;
};

struct TLocoModel {
  int16_t Type = 0;
  const char* Name = "";           // as on the strip: "ЧС4", "ВЛ82м"
  const char* CabFolderWord = "";  // "chs4\"; followed by the LocNum setting
  int32_t MassPerSection = 0;      // t
  uint8_t Sections = 0;            // what the load hook registers
  bool Built = false;              // its hooks drive it: a run may start with it
  TLocoHooks Hooks;
};

enum TLocoSlot : uint8_t { slChs4, slChs4kvr, slChs8, slVl82, slVl80t, slM62, LocoSlotCount };

// The six models. Their hooks are filled in by the models at program start (InstallLocoHooks,
// locos/loco_models.h); the dispatchers read them from here, so a test may put recording hooks in
// their place (and must restore the table).
extern std::array<TLocoModel, LocoSlotCount> LocoModels;

// The model of Type, or nullptr for a type that is none of the six.
const TLocoModel* FindLocoModel(int16_t Type);

// The models a run may start with, as the user reads them: "523 ЧС4, 524 ЧС4 КВР, 812 ЧС8, 882 ВЛ82м,
// 1462 М62".
std::string BuiltLocoModelsText();

// Line 3 of the strip header: "Локомотив " and the model, or "Локомотив ___" for none.
std::string StripLocomotiveLine(int16_t Type);

// The dispatchers: each tests `LocomotiveType` against the models in its caller's order (the
// first match wins) and calls that model's hook.
void LocoLoad();
void LocoFree();
void LocoPrepareToRun();
void LocoProcessControls();
void LocoStepPerSecond();
void LocoStepApparatus();
void LocoStepPneumatics();
void LocoStepPerTick();
void LocoDrawRunningGear(uint8_t Section);
void LocoDrawCab(int32_t ViewYaw, int32_t ViewPitch);
void LocoDrawPageOverlays();
