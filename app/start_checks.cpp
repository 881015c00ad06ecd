#include "app/start_checks.h"

#include "base/load_errors.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "core/loco_hooks.h"
#include "world/world_files.h"

namespace {

std::string ModelFailure() {
  const TLocoModel* model = FindLocoModel(Cfg.LocomotiveType);
  if (model != nullptr && model->Built) return "";
  const std::string type = "LocomotiveType=" + std::to_string(Cfg.LocomotiveType);
  const std::string what =
      model == nullptr ? type + ": нет такого локомотива" : type + " (" + model->Name + ") ещё не готов";
  return what + ". Готовы: " + BuiltLocoModelsText();
}

std::string TrackFailure() {
  if (!IsPlainComponent(Cfg.RoutePath))
    return "RoutePath=" + Cfg.RoutePath + ": не имя папки маршрута в routes";
  std::string missing;
  for (const char* file : {"route1.trk", "route2.trk"}) {
    const std::string path = "routes\\" + Cfg.RoutePath + "\\" + file;
    if (!OpenableFile(path)) missing += (missing.empty() ? "" : ", ") + path;
  }
  if (missing.empty()) return "";
  return "Нет файлов пути: " + missing;
}

}  // namespace

std::string StartFailure() {
  if (std::string model = ModelFailure(); !model.empty()) return model;
  return TrackFailure();
}

void WriteStartFailure(const std::string& Message) {
  AddLoadError(Message);
  if (const auto file = ResolvePath("errors.log")) WriteLoadErrors(file->string());
}
