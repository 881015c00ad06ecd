// Sample data of the VL80t's cab: its cab folder "Data\vl80t\<LocNum>\" with the eight cab models
// (one mesh per frame the cab draws), the two section bodies, the desk texture, the windows with
// their transparency and the body texture. The desk is built around the places the cab puts its
// parts (locos/vl80t/vl80t_cab.h), so every handle, lever, needle and lamp sits on it. Called by
// make-sample-world.
#pragma once

#include "tools/sample/cab_dials.h"
#include <filesystem>
#include <string>

namespace sample {

// What the trainee reads on the desk: the dials' faces.
std::vector<TBoardItem> Vl80tBoardItems();
void WriteVl80tCab(const std::filesystem::path& Root, const std::string& LocNum);

}  // namespace sample
