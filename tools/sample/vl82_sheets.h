// Sample data of the VL82: its two schematic sheet pictures under "Data\vl82\", drawn from the
// layout its netlist registers. Called by make-sample-world.
#pragma once

#include <filesystem>

#include "locos/common/sheet_layout.h"
#include "tools/sample/media.h"

namespace sample {

// One sheet's picture. Each picture serves sections 1 and 2 (sheets 1 and 2, 3 and 4), so each
// twinned element is labelled with its id and its section-2 twin's, "11/12".
Canvas RenderVl82Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet);

// data\vl82\sch_silov.bmp and data\vl82\sch_cu.bmp under Root.
void WriteVl82Sheets(const std::filesystem::path& Root);

}  // namespace sample
