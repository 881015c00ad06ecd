// The engine resources the core loads and every drawing procedure finds by index: the common
// models and textures (34 each, their indexes fixed by the load order), the locomotive's cab models
// and textures, the fonts and the signal lamps. Handles are the engine's 16-bit ones.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/table.h"
#include "engine/tessaroth_api.h"

struct TResources {
  TTable<uint16_t> CommonModels;
  TTable<uint16_t> CommonTextures;
  TTable<uint16_t> CabModels;
  TTable<uint16_t> CabTextures;
  uint32_t Font2D = 0;
  uint32_t Font3D = 0;
  int32_t SignalLampModel = 0;
  std::array<int32_t, 5> SignalLampTextures{};  // 1 red, 2 yellow, 3 green, 4 white
};

extern TResources Res;

void ResetResources();

// Indexes into CommonTextures that the core draws itself.
inline constexpr int32_t TexNightSky = 1;
inline constexpr int32_t TexCock = 2;  // "data\loc\kran.jpg", the walk pages' cocks
inline constexpr int32_t TexSmoke = 7;
inline constexpr int32_t TexPageDark = 8;
inline constexpr int32_t TexFire1 = 18;
inline constexpr int32_t TexRain = 21;
inline constexpr int32_t TexQuitDialog = 22;
inline constexpr int32_t TexSunriseSky = 32;
inline constexpr int32_t TexDaySky = 33;
inline constexpr int32_t TexSunsetSky = 34;
inline constexpr int32_t ModelSky = 1;

// What the run lets the engine hold at most (stated in docs/trainee-guide.md): decoded pictures
// and model data, each file counted once. Tests lower them before the init procedure hands them
// over.
struct TLoadBudgets {
  int64_t PictureBytes = DefaultPictureBudgetBytes;
  int64_t ModelBytes = DefaultModelBudgetBytes;
};
extern TLoadBudgets LoadBudgets;

// Hands LoadBudgets to the engine; the init procedure calls it before its first load.
void ApplyLoadBudgets();

enum class TLoadKind { Model, Texture, Font };

// Why the engine gave no handle for FileName (a LoadFault value): the engine's reason for its last
// load, or, from an engine that gives none, the file's own state (missing, unreadable, or there and
// refused).
int32_t LoadFaultOf(std::string_view FileName);

// One load error for a file the engine gave no handle for, naming it and why: not found, cannot be
// read, not a file of its kind, the engine's table full, or a budget spent.
void ReportFailedLoad(std::string_view FileName, TLoadKind Kind);

// Loads through the engine; a 0 handle for a named file adds ReportFailedLoad's error. An empty
// name loads nothing and reports nothing; without an engine bound every load gives 0 silently.
uint32_t LoadModelChecked(std::string_view FileName);
uint32_t LoadTextureChecked(std::string_view FileName, int32_t ColourKey);
uint32_t LoadFontChecked(std::string_view FileName);

// A ".tga" file (the third character from the end is "t") goes through the engine's TGA loader,
// anything else through its picture loader with the colour key. Checked as LoadTextureChecked.
uint32_t LoadTextureAuto(std::string_view FileName, int32_t A, int32_t ColourKey);

// The common and cab files: each appends its slot, so the later indexes hold, whether or not the
// file loads (a failure is reported as above).
void LoadCommonModel(std::string_view FileName);
void LoadCommonTexture(std::string_view FileName, int32_t ColourKey);
// An empty FileName keeps an empty entry so that the later indexes stay fixed.
void LoadCabModel(std::string_view FileName);
void LoadCabTexture(std::string_view FileName, int32_t ColourKey);
void FreeCommonTextures();
