/*
 * Draws the VL82's schematic sheets by passing its layout, sheet rows and section twins to the
 * shared twin-sheet renderer and writer.
 */
#include "tools/sample/vl82_sheets.h"

#include "locos/vl82/vl82_netlist.h"
#include "tools/sample/sheets.h"

namespace sample {

Canvas RenderVl82Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet) {
  return RenderTwinSheet(Layout, Sheet, Vl82SheetTwins());
}

void WriteVl82Sheets(const std::filesystem::path& Root) {
  WriteTwinSheets(Root, Vl82SheetLayout(), Vl82SheetRows(), Vl82SheetTwins());
}

}  // namespace sample
