/*
 * Loads models, textures and fonts through the engine's function pointers, keeps their handles in
 * Res, and turns a failed load into a message for the user. A load goes through one of the checked
 * loaders, where a zero handle leads to ReportFailedLoad, which asks LoadFaultOf for the reason.
 * The common and cab loaders then append the handle to their table, zero included.
 * ApplyLoadBudgets has to run before the loads it is to limit.
 */
#include "core/resources.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "base/load_errors.h"
#include "engine/paths.h"
#include "base/tessaroth_header.h"
#include "base/text_utils.h"

TResources Res;
TLoadBudgets LoadBudgets;

void ResetResources() { Res = TResources{}; }

namespace {

// Engine handles are kept in 16 bits, as the drawing procedures pass them on.
uint16_t Handle16(uint32_t Handle) { return static_cast<uint16_t>(Handle & 0xFFFF); }

}  // namespace

int32_t LoadFaultOf(std::string_view FileName) {
  // The engine reports on its last load, so this must be asked before another load is started.
  if (GetLoadFault) return GetLoadFault();
  const std::optional<std::filesystem::path> file = ResolvePath(FileName);
  std::error_code ec;
  // The error code overload keeps a file system error from throwing; such a file counts as
  // missing, as does a directory.
  if (!file || !std::filesystem::is_regular_file(*file, ec)) return LoadFaultMissing;
  if (!std::ifstream(*file, std::ios::binary)) return LoadFaultUnreadable;
  return LoadFaultRefused;
}

namespace {

uint32_t Checked(uint32_t Handle, std::string_view FileName, TLoadKind Kind) {
  if (Handle == 0) ReportFailedLoad(FileName, Kind);
  return Handle;
}

}  // namespace

void ApplyLoadBudgets() {
  // The budget messages below quote LoadBudgets, so after a change call this again, or they name a
  // limit the engine was not given.
  if (SetLoadBudgets) SetLoadBudgets(LoadBudgets.PictureBytes, LoadBudgets.ModelBytes);
}

void ReportFailedLoad(std::string_view FileName, TLoadKind Kind) {
  const std::string file(FileName);
  const char* const what[] = {"модель", "текстуру", "шрифт"};
  const char* const table[] = {"моделей", "текстур", "шрифтов"};
  // Indexes both word lists, so their order must match TLoadKind: Model 0, Texture 1, Font 2.
  const auto k = static_cast<size_t>(Kind);
  switch (LoadFaultOf(FileName)) {
    case LoadFaultNone: return;  // an engine without reasons that loaded nothing: nothing to add
    case LoadFaultMissing: AddLoadError("не найден файл " + file); return;
    case LoadFaultUnreadable: AddLoadError("не удалось прочитать файл " + file); return;
    case LoadFaultTableFull:
      AddLoadError(std::string("таблица ") + table[k] + " движка заполнена: " + file);
      return;
    case LoadFaultPictureBudget:
      AddLoadError("превышен общий объём картинок " + SizeText(LoadBudgets.PictureBytes) + ": " + file);
      return;
    case LoadFaultModelBudget:
      AddLoadError("превышен общий объём моделей " + SizeText(LoadBudgets.ModelBytes) + ": " + file);
      return;
    case LoadFaultRefused: {
      // A model refused for one line says which, whole: the user can mend it ("v 0,5 0 0").
      const int32_t line = Kind == TLoadKind::Model && GetLoadFaultLine ? GetLoadFaultLine() : 0;
      // Zero means no line is known, which includes textures and fonts; the general message below
      // is used then.
      if (line > 0) {
        AddLoadErrorWhole("модель " + file + " не загружена: строка " + std::to_string(line) +
                          " не по формату OBJ (числа пишутся через точку, без лишних знаков)");
        return;
      }
      AddLoadError(std::string("не удалось загрузить ") + what[k] + " " + file);
      return;
    }
    default: AddLoadError(std::string("не удалось загрузить ") + what[k] + " " + file); return;
  }
}

uint32_t LoadModelChecked(std::string_view FileName) {
  if (FileName.empty() || !LoadModel) return 0;
  return Checked(LoadModel(std::string(FileName).c_str(), 0, 0), FileName, TLoadKind::Model);
}

uint32_t LoadTextureChecked(std::string_view FileName, int32_t ColourKey) {
  if (FileName.empty() || !LoadTextureFromFile) return 0;
  return Checked(LoadTextureFromFile(std::string(FileName).c_str(), 0, ColourKey), FileName,
                 TLoadKind::Texture);
}

uint32_t LoadFontChecked(std::string_view FileName) {
  if (FileName.empty() || !LoadFontFromFile) return 0;
  return Checked(LoadFontFromFile(std::string(FileName).c_str()), FileName, TLoadKind::Font);
}

uint32_t LoadTextureAuto(std::string_view FileName, int32_t A, int32_t ColourKey) {
  const std::string name(FileName);
  // The test looks at one lower-case letter: "sky.tga" has "t" third from the end and takes the
  // TGA loader, while "sky.TGA" takes the picture loader. On the TGA path A and ColourKey are not
  // used.
  if (name.size() >= 3 && name[name.size() - 3] == 't') {
    if (!LoadTGATexture) return 0;
    // The TGA loader returns its handle through this pointer, so it starts at 0 for a failed load
    // to be noticed.
    uint32_t handle = 0;
    LoadTGATexture(name.c_str(), &handle, 0);
    return Checked(handle, FileName, TLoadKind::Texture);
  }
  if (name.empty() || !LoadTextureFromFile) return 0;
  return Checked(LoadTextureFromFile(name.c_str(), A, ColourKey), FileName, TLoadKind::Texture);
}

void LoadCommonModel(std::string_view FileName) {
  Res.CommonModels.Append() = Handle16(LoadModelChecked(FileName));
}

void LoadCommonTexture(std::string_view FileName, int32_t ColourKey) {
  Res.CommonTextures.Append() = Handle16(LoadTextureAuto(FileName, 0, ColourKey));
}

void LoadCabModel(std::string_view FileName) {
  uint16_t& entry = Res.CabModels.Append();
  entry = Handle16(LoadModelChecked(FileName));
}

void LoadCabTexture(std::string_view FileName, int32_t ColourKey) {
  Res.CabTextures.Append() = Handle16(LoadTextureAuto(FileName, 0, ColourKey));
}

void FreeCommonTextures() {
  // The table keeps its entries, so the old handles must not be drawn with afterwards.
  for (uint16_t handle : Res.CommonTextures) FreeTexture(handle);
}
