// File rules for the models' load hooks (engine thread, at init).
//
// One rule for every cab model, texture and page picture a model loads: a file that does not load
// is named once in the load-error list, its slot is appended all the same (so the later indexes
// hold) and the load goes on. Sounds follow the same rule inside the sound device (LoadSound names
// a sound that is absent, refused or out of the slot range itself).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The handle a record keeps for File, given what a checked load of the core (LoadTextureChecked,
// LoadModelChecked, LoadTextureAuto, the registries' pictures) handed back for it. A 0 handle is
// already named there, with its reason (not found, cannot be read, refused, a table or budget
// full). Beyond that, adds "не найден файл <File>" once when the file is absent although the engine
// handed back a handle, or when the handle is over the 16 bits the tables keep; returns Handle, or
// 0 for one over that cap. An empty File (a record that takes the previous one's picture) is not
// checked.
uint32_t CheckLoaded(std::string_view File, uint32_t Handle);

// The core's cab-model and cab-texture lists under that rule: the entry is appended either way.
void LoadCheckedCabModel(std::string_view File);
void LoadCheckedCabTexture(std::string_view File, int32_t ColourKey);

// The LocNum setting, the folder of the individual locomotive, when it is one plain folder name;
// anything else counts as empty, so the cab files are never looked for outside the data.
std::string LocNumFolder();
// The cab folder of an individual locomotive: Word (as "Data\chs4\") followed by LocNumFolder().
std::string CabDataFolder(std::string_view Word);
// Adds the one load error for a LocNum that is not a plain folder name (the program start calls it;
// the models' loaders use the folder without reporting again).
void ReportUnsafeLocNum();
