// The VL80t's sample sheet pictures, drawn from the layout its load registers: each picture once,
// showing every sheet that shares it (the second section's sheets reuse the first's pictures).
#include "tools/sample/vl80t.h"

#include <span>
#include <string>

#include "locos/vl80t/vl80t_netlist.h"
#include "tools/sample/sheets.h"

namespace sample {

void WriteVl80tSheets(const std::filesystem::path& Root) {
  const TSheetLayout layout = Vl80tSheetLayout();
  const std::span<const TSheetRow> sheets = Vl80tSheetRows();
  for (size_t i = 0; i < sheets.size();) {
    // A picture and the sheets after it that name none (they take it).
    size_t end = i + 1;
    while (end < sheets.size() && std::string(sheets[end].Picture).empty()) ++end;
    const std::filesystem::path file = PicturePath(Root, sheets[i].Picture);
    std::filesystem::create_directories(file.parent_path());
    // Section 1's sheet carries the ids, each with its section-2 twin's.
    RenderSheets(WithTwinIds(layout, Vl80tSheetTwins(), sheets[i].Sheet), sheets.subspan(i, end - i))
        .SaveBmp(file);
    i = end;
  }
}

}  // namespace sample
