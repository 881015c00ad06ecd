#include "tools/sample/chs8.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "locos/chs8/chs8_netlist.h"
#include "tools/sample/sheets.h"

namespace sample {

Canvas RenderChs8Sheet(const TSheetLayout& Layout, const TSheetRow& Sheet) {
  TSheetLayout labelled = Layout;
  for (const TSheetTwin& t : Chs8SheetTwins()) {
    if (t.FromSheet != Sheet.Sheet) continue;
    std::map<std::string, std::string> twin;
    std::istringstream in(t.Twins);
    for (std::string pair; in >> pair;) twin[pair.substr(0, pair.find('/'))] = pair;
    for (TLayoutText& id : labelled.Ids) {
      if (id.Sheet != Sheet.Sheet) continue;
      const auto at = twin.find(id.Text);
      if (at != twin.end()) id.Text = at->second;
    }
  }
  return RenderSheet(labelled, Sheet);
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
