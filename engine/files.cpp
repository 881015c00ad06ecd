/*
 * Resolves a caller's name to a path, then lets stat decide: a directory or a failed lookup gives
 * nullopt, like a null or empty name.
 */
#include "engine/files.h"

#include <sys/stat.h>

#include "engine/paths.h"

std::optional<TDataFile> FindDataFile(const char* name) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  auto path = ResolvePath(name);
  struct stat st {};
  if (!path || ::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return TDataFile{std::move(*path), static_cast<std::uintmax_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
