// Sample data of the ChS8: the seven schematic sheet pictures under "Data\chs8\", drawn from the
// layout its netlist registers; its cab models and textures under "Data\chs8\<LocNum>\", its
// sounds as tones, and its walk pages and pictures drawn from what its own load registers
// (tools/sample/model_pages.h). Called by make-sample-world.
#pragma once

#include "tools/sample/cab_dials.h"
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "locos/common/sheet_layout.h"
#include "tools/sample/media.h"
#include "tools/sample/pages.h"

namespace sample {

// One sheet's picture. The power-circuit picture serves sections 1 and 2 (sheets 7 and 8), so
// each element there is labelled with its id and its section-2 twin's, "11/12".
Canvas RenderChs8Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet);

void WriteChs8Sheets(const std::filesystem::path& Root);
// What the trainee reads on the board: the dials' faces, the lamps and their names.
std::vector<TBoardItem> Chs8BoardItems();
void WriteChs8Data(const std::filesystem::path& Root, const std::string& LocNum);
// The walk-page pictures as the writer draws them: each picture file with its drawing.
std::vector<std::pair<std::string, TPageDrawing>> Chs8PageDrawings();

}  // namespace sample
