#include "tools/sample/vl82_sheets.h"

#include "locos/vl82/vl82_netlist.h"
#include "tools/sample/sheets.h"

namespace sample {

Canvas RenderVl82Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet) {
  return RenderTwinSheet(Layout, Sheet, Vl82SheetTwins());
}

void WriteVl82Sheets(const std::filesystem::path& Root) {
  const TSheetLayout layout = Vl82SheetLayout();
  for (const TSheetRow& s : Vl82SheetRows()) {
    const std::filesystem::path file = PicturePath(Root, s.Picture);
    std::filesystem::create_directories(file.parent_path());
    RenderVl82Sheet(layout, s).SaveBmp(file);
  }
}

}  // namespace sample
