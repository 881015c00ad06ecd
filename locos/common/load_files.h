// File checks for the models' load hooks (engine thread, at init): the engine hands back some
// handle for a file it cannot read, so a loader checks each file first and names the missing ones
// in the load-error list; the load goes on either way.
#pragma once

#include <string>
#include <string_view>

// True when Name resolves to a readable file; otherwise adds "не найден файл <Name>".
bool RequireFile(std::string_view Name);

// The cab folder of an individual locomotive: Word (as "Data\chs4\") followed by the LocNum
// setting. A LocNum that is not one plain folder name adds a load error and counts as empty.
std::string CabDataFolder(std::string_view Word);
