// The ChS4's sample data, written from the model's own tables: cab models and textures under
// Data\chs4\<LocNum>\, the walk pages with their items outlined, the drive, machine, control,
// indicator, door and running-gear pictures under data\chs4\, the pictures it takes from
// data\chs4kvr\ and data\loc\, and its sounds as tones.
#pragma once

#include <filesystem>
#include <string>

namespace sample {

void WriteChs4Data(const std::filesystem::path& Root, const std::string& LocNum);
// The ChS4KVR's the same way, from its tables: Data\chs4kvr\<LocNum>\ and data\chs4kvr\.
void WriteChs4kvrData(const std::filesystem::path& Root, const std::string& LocNum);

}  // namespace sample
