#include "engine/files.h"

#include "engine/paths.h"

std::optional<std::filesystem::path> FindDataFile(const char* name) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  auto path = ResolvePath(name);
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}
