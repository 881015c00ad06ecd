// Sample data of the ChS8: the seven schematic sheet pictures under "Data\chs8\", drawn from the
// layout its netlist registers. Called by make-sample-world.
#pragma once

#include <filesystem>

#include "locos/common/sheet_layout.h"
#include "tools/sample/media.h"

namespace sample {

// One sheet's picture. The power-circuit picture serves sections 1 and 2 (sheets 7 and 8), so
// each element there is labelled with its id and its section-2 twin's, "11/12".
Canvas RenderChs8Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet);

void WriteChs8Sheets(const std::filesystem::path& Root);

}  // namespace sample
