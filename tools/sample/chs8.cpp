#include "tools/sample/chs8.h"

#include "locos/chs8/chs8_netlist.h"
#include "tools/sample/sheets.h"

namespace sample {

Canvas RenderChs8Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet) {
  return RenderTwinSheet(Layout, Sheet, Chs8SheetTwins());
}

void WriteChs8Sheets(const std::filesystem::path& Root) {
  const TSheetLayout layout = Chs8SheetLayout();
  for (const TSheetRow& s : Chs8SheetRows()) {
    const std::filesystem::path file = PicturePath(Root, s.Picture);
    std::filesystem::create_directories(file.parent_path());
    RenderChs8Sheet(layout, s).SaveBmp(file);
  }
}

}  // namespace sample
