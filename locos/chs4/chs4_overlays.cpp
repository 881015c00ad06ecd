// The ChS4's overlays on its walk pages, in screen pixels: the tap changer's drive, position,
// hand-drive hints and the transformer thermometer on page 9, the open main switch on page 1, the
// tripped earth relays on the model's protection page and the energy counter on page 21. Engine
// thread, every frame a page is shown; the values are read as they stand.
#include <string>

#include "base/pascal.h"
#include "base/tessaroth_header.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/draw_label.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/cab_controls.h"
#include "locos/chs4/chs4_family.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4/chs4_state.h"
#include "locos/common/overlay_text.h"

namespace {

void DrawThermometer() {
  const double heat = MachineById(15).Heat;
  const int64_t x1 = heat < 80 ? Round(52 * heat / 80 + 450) : Round((heat - 80) * 31 / 20 + 502);
  const int64_t x2 = heat < 80 ? Round(67 * heat / 80 + 441) : Round((heat - 80) * 37 / 20 + 508);
  DrawLine2D(static_cast<double>(x1), 565, static_cast<double>(x2), 588, 0, 255, 2.0, 1);
}

}  // namespace

void Chs4FamilyDrawPageOverlays(const TChs4Model& M) {
  const int32_t page = CabControls.CurrentPage;
  if (page == Chs4HandDrivePage) DrawHandDrive(Chs4HandDrive, M.State.DrivePhase, Gear.Sections[1].TapPosition);
  if (page == 1 && ElementById(6).Closed == 0) DrawRectangle2D(448, 238, 39, 3, 0xAA, 255, 1);
  if (page == 9) DrawThermometer();
  const TChs4OverlayFigures& F = M.Variant.Overlays;
  if (page == F.ProtectionDotsPage) {
    if (ElementById(860212).Closed != 0) DrawCircle2D_Fill(86, 15, 5, 0xFF, 255);
    if (ElementById(861212).Closed != 0) DrawCircle2D_Fill(204, 15, 5, 0xFF, 255);
  }
  if (page == 21) {
    const std::string t = std::to_string(Round(Gear.Sections[1].Energy + F.CounterOffset));
    DrawText2D(Res.Font2D, 845 - GetTextWidth(Res.Font2D, t.c_str(), 1.5), 224, t.c_str(), 0xFFFFFF,
               255, 1.5);
  }
}

void Chs4DrawPageOverlays() { Chs4FamilyDrawPageOverlays(Chs4Model()); }
