#include "tools/sample/chs8.h"

#include "locos/chs8/chs8_netlist.h"
#include "tools/sample/sheets.h"

namespace sample {

Canvas RenderChs8Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet) {
  return RenderTwinSheet(Layout, Sheet, Chs8SheetTwins());
}

void WriteChs8Sheets(const std::filesystem::path& Root) {
  WriteTwinSheets(Root, Chs8SheetLayout(), Chs8SheetRows(), Chs8SheetTwins());
}

}  // namespace sample
