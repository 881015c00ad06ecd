// Names of resource files as the program passes them (`Data\loc\kran.jpg`), mapped to files under
// the data root by the same rules as everywhere in cabsim.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// A regular file found under the data root, with its size and when it was last written, all from
// one look at it (a route's start looks at tens of thousands).
struct TDataFile {
  std::filesystem::path Path;
  std::uintmax_t Size = 0;
  int64_t WrittenNs = 0;  // nanoseconds since the epoch
};

// The existing regular file, or nullopt for a null, empty, escaping or missing name.
std::optional<TDataFile> FindDataFile(const char* name);
