/*
 * Decides whether a run can start and words the reason for the user when it cannot. The locomotive
 * setting is checked first and the track files only if it passes, so one reason is reported at a
 * time. That text can then go to errors.log through the shared load error list, and be wrapped for
 * a message box that does not wrap by itself.
 */
#include "app/start_checks.h"

#include <filesystem>

#include "base/cp1251.h"
#include "base/load_errors.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "base/text_utils.h"
#include "core/loco_hooks.h"
#include "world/world_files.h"

namespace {

// Says what the file holds, not the 0 that a word or a misplaced blank reads as.
std::string ModelFailure() {
  const TLocoModel* model = FindLocoModel(Cfg.LocomotiveType);
  if (model != nullptr && model->Built) return "";
  const std::string built = ". Готовы: " + BuiltLocoModelsText();
  const int32_t line = SettingLineOf("LocomotiveType");
  if (line == 0) return "В Settings.ini нет строки LocomotiveType=<номер локомотива>" + built;
  const std::string quoted = QuotedSettingLine(line) + " — ";
  const TSettingRec rec = GetSetting("LocomotiveType");
  // The line was found but the settings reader has no entry of that name, which is how a blank
  // before the equals sign shows.
  if (rec.Name.empty()) return quoted + "пробел перед «=»: строка не задаёт LocomotiveType" + built;
  if (rec.Value.empty()) return quoted + "нет номера локомотива" + built;
  // A word such as "abc" reads as 0, so any character besides signs and zeros means the value was
  // no number. A real "0" goes on to the model lookup.
  if (rec.IntValue == 0 && rec.Value.find_first_not_of("+-0") != std::string::npos)
    return quoted + "нужен номер локомотива, а не «" + rec.Value + "»" + built;
  // Must stay ahead of the last return, which reads the model's name.
  if (model == nullptr) return quoted + "нет такого локомотива" + built;
  return quoted + model->Name + " ещё не готов" + built;
}

std::string TrackFailure() {
  // The value is pasted into the paths below, so it has to be a single folder name.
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

// What the file holds is quoted with its control bytes as \xNN: a NUL would end the text on
// standard error and in the message box before the reason and the list of models.
std::string StartFailure() {
  if (std::string model = ModelFailure(); !model.empty()) return EscapedControls(model);
  return EscapedControls(TrackFailure());
}

std::string WriteStartFailure(const std::string& Message) {
  AddLoadErrorWhole(Message);
  const auto file = ResolvePath("errors.log");
  if (!file || !WriteLoadErrors(file->string())) return "";
  std::error_code ec;
  // The error code form does not throw on a filesystem error; the log is already written by then,
  // so a failure only means returning the path as resolved.
  const std::filesystem::path whole = std::filesystem::absolute(*file, ec);
  return ec ? file->string() : whole.lexically_normal().string();
}

std::string BoxText(std::string_view Text, size_t Width) {
  std::string out;
  size_t start = 0;
  // The bound is inclusive so that an empty last line, as after a final line break, gets its own
  // pass, which adds nothing.
  while (start <= Text.size()) {
    size_t end = Text.find('\n', start);
    if (end == std::string_view::npos) end = Text.size();
    std::string line;
    size_t wordStart = start;
    while (wordStart <= end) {
      size_t wordEnd = Text.find(' ', wordStart);
      if (wordEnd == std::string_view::npos || wordEnd > end) wordEnd = end;
      const std::string_view word = Text.substr(wordStart, wordEnd - wordStart);
      // With Width 10, "aaaa bbbb cc" breaks before "cc", since 9 + 1 + 2 exceeds 10. The test for
      // an empty line lets an overlong word stand whole without a blank line before it.
      if (!line.empty() && Utf8Length(line) + 1 + Utf8Length(word) > Width) {
        out += line + '\n';
        line.clear();
      } else if (!line.empty()) {
        line += ' ';
      }
      line += word;
      wordStart = wordEnd + 1;
    }
    out += line;
    if (end < Text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}
