// Sample data of the VL80t under "Data\vl80t\": its schematic sheet pictures, drawn from the layout
// its netlist registers, and its sounds, walk pages and the pictures its records show, drawn from
// its load. Called by make-sample-world.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/pages.h"

namespace sample {

// data\vl80t\sch_vl80t_silov.bmp (sheets 1 and 2) and sch_vl80t_cu.bmp (sheets 3 and 4).
void WriteVl80tSheets(const std::filesystem::path& Root);
// The eight sounds; the walk pages with the machine frames, control, bogie and wheel pictures in
// data\vl80t\; the hand-brake pictures it borrows from the VL82 and the governor's in data\loc\.
// The cab folder's files are not among them.
void WriteVl80tData(const std::filesystem::path& Root);
// The walk pages as the writer draws them: each picture file with its drawing.
std::vector<std::pair<std::string, TPageDrawing>> Vl80tPageDrawings();

}  // namespace sample
