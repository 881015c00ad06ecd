// The VL80t's load: what of it exists so far, at its place in the load's order (the circuits,
// breakers, terminals and fault candidates first; the schematic sheets after the walk pages).
#include <span>
#include <string>

#include "core/circuit_tables.h"
#include "base/settings.h"
#include "locos/common/load_files.h"
#include "locos/vl80t/vl80t_circuits.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl80t/vl80t_netlist.h"

namespace {

// Four sheets: the power and the control picture, each shown a second time for section 2 (an
// empty picture takes the sheet before it's). None on a weak computer; the shapes stay registered.
void Vl80tRegisterSheets() {
  if (Cfg.WeakComputer != 0) return;
  const std::span<const TSheetRow> sheets = Vl80tSheetRows();
  const std::span<const char* const> titles = Vl80tSheetTitles();
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string_view picture = sheets[i].Picture;
    const uint16_t loaded = AddSchemePage(picture, titles[i]).Picture;
    if (!picture.empty()) CheckLoaded(picture, loaded);
  }
}

}  // namespace

void Vl80tLoad() {
  Vl80tBuildCircuit();
  Vl80tLoadBreakers();
  Vl80tLoadTerminals();
  Vl80tRegisterFaults();
  Vl80tRegisterSheets();
}
