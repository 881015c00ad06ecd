// Names of resource files as the program passes them (`Data\loc\kran.jpg`), mapped to files under
// the data root by the same rules as everywhere in cabsim.
#pragma once

#include <filesystem>
#include <optional>

// The existing regular file, or nullopt for a null, empty, escaping or missing name.
std::optional<std::filesystem::path> FindDataFile(const char* name);
