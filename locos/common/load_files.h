// File checks for the models' load hooks (engine thread, at init): the engine hands back some
// handle for a file it cannot read, so a loader checks each file first and names the missing ones
// in the load-error list; the load goes on either way.
#pragma once

#include <string>
#include <string_view>

// True when Name resolves to a readable file; otherwise adds "не найден файл <Name>".
bool RequireFile(std::string_view Name);

// The LocNum setting, the folder of the individual locomotive, when it is one plain folder name;
// anything else counts as empty, so the cab files are never looked for outside the data.
std::string LocNumFolder();
// The cab folder of an individual locomotive: Word (as "Data\chs4\") followed by LocNumFolder().
std::string CabDataFolder(std::string_view Word);
// Adds the one load error for a LocNum that is not a plain folder name (the program start calls it;
// the models' loaders use the folder without reporting again).
void ReportUnsafeLocNum();
