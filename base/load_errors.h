// The load-error list: what a loader could not find or understand. The run goes on; the list is
// written to errors.log when the run ends. Loaders on either thread may append, so it is locked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends Text (UTF-8), cut to 100 characters, unless it equals the last entry.
void AddLoadError(std::string_view Text);
std::vector<std::string> LoadErrorList();
void ClearLoadErrors();
// Writes every entry as one Windows-1251 line ending in CR LF, overwriting the file.
bool WriteLoadErrors(const std::string& FileName);
