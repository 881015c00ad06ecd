// Paths as the program writes them (`Data\loc\kran.jpg`, `routes\<RoutePath>\route1.trk`) are
// mapped to the files on disk here, and only here: the engine names its files by these rules, and
// the program, which stands on the engine, by the same ones (each with its own data root).
//
// A path is always relative to the data root (the current directory unless a test sets another):
// backslashes become slashes, doubled separators collapse, and a component whose exact name is
// missing matches a differently-cased name in its folder (the data mixes `Data\` and `data\`).
// A path that is absolute, climbs with "..", or ends up outside the data root through a link does
// not resolve.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

void SetDataRoot(const std::filesystem::path& root);
const std::filesystem::path& DataRoot();

// True for a name that may stand as one component of a path: not empty, no separator of either
// kind, not "." or "..", no NUL and no drive letter. Names taken from settings or data files
// (`RoutePath`, `LocNum`, `SceneryName`, names in .ref files) must pass this before use.
bool IsPlainComponent(std::string_view name);

// The file or folder the path names, under the data root; nullopt when the path is not allowed.
// Missing trailing components are kept as written, so a file about to be created resolves too.
std::optional<std::filesystem::path> ResolvePath(std::string_view path);

// Case-insensitive comparison of two UTF-8 names (Latin and Cyrillic letters).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
