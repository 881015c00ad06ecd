// Sample data of the M62 diesel: its eight cab models and two textures in "Data\m62\001\", its
// ten sounds in "Data\sound\m62\", the bogie picture "data\m62\tel.bmp" and the machine-room page
// "data\m62\machinnoe.bmp" drawn from what its load registers. Called by make-sample-world.
#pragma once

#include "tools/sample/cab_dials.h"
#include <filesystem>

namespace sample {

// What the trainee reads on the desk: the dials' faces.
std::vector<TBoardItem> M62BoardItems();
void WriteM62(const std::filesystem::path& Root);

}  // namespace sample
