// Sample data of the VL80t: its schematic sheet pictures under "Data\vl80t\", drawn from the
// layout its netlist registers. Called by make-sample-world.
#pragma once

#include <filesystem>

namespace sample {

// data\vl80t\sch_vl80t_silov.bmp (sheets 1 and 2) and sch_vl80t_cu.bmp (sheets 3 and 4).
void WriteVl80tSheets(const std::filesystem::path& Root);

}  // namespace sample
