// Sample data of the VL82: its ten cab models, two bodies and two textures in "Data\vl82\<LocNum>\",
// its seven sounds in "Data\sound\vl82\", and its walk pages and the pictures its records show,
// drawn from what its own load registers (tools/sample/model_pages.h). The pictures it borrows
// (hand brakes, wheel, governor) are vl82_pictures.h's, written once. Called by make-sample-world.
#pragma once

#include "tools/sample/cab_dials.h"
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/pages.h"

namespace sample {

// What the trainee reads on the desk: the dials' faces.
std::vector<TBoardItem> Vl82BoardItems();
void WriteVl82(const std::filesystem::path& Root, const std::string& LocNum);
// The VL82's walk-page pictures as the writer draws them: each picture file with its drawing.
std::vector<std::pair<std::string, TPageDrawing>> Vl82PageDrawings();

}  // namespace sample
