// The ChS8's overlays on its walk pages, in screen pixels: the energy meters and the protection
// relays' red dots on the block 850 pages (7, 8), the tap-changer drive at its phase with the tap
// position and the hand drive's hints on the high-voltage chambers (15, 16), and the rotary
// switches' positions (17, 18). Engine thread, every frame a page is shown; values as they stand.
#include <string>

#include "base/pascal.h"
#include "base/tessaroth_header.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/draw_label.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/cab_controls.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_load.h"
#include "locos/chs8/chs8_state.h"
#include "locos/common/overlay_text.h"

namespace {

// The block 850 page of a section: its energy reading and the two relays' dots.
void DrawBlock850(const std::string& Energy, const TChs8EnergyCounter& Meter, int32_t Relay1, int32_t Relay2) {
  DrawText2D(Res.Font2D, Meter.X, Meter.Y, Energy.c_str(), Meter.Colour, 255, 0.55);
  if (ElementById(Relay1).Closed != 0) DrawCircle2D_Fill(68, 156, 5, 0x0000FF, 255);
  if (ElementById(Relay2).Closed != 0) DrawCircle2D_Fill(185, 155, 5, 0x0000FF, 255);
}

void DrawRotarySwitch(int32_t Control) {
  const std::string text = std::to_string(static_cast<int32_t>(SwitchById(Control).Position));
  DrawText2D(Res.Font2D, 60, 390, text.c_str(), 0xFFFFFF, 255, 1.0);
}

}  // namespace

void Chs8DrawPageOverlays() {
  const int32_t page = CabControls.CurrentPage;
  if (page == 7) {
    DrawBlock850(std::to_string(Round(100000.0 + Gear.Sections[1].Energy)), Chs8EnergyCounters[0], 8602112,
                 8612112);
  } else if (page == 8) {
    DrawBlock850(std::to_string(Round(static_cast<double>(Gear.Sections[2].Energy) * 10 + 100000)),
                 Chs8EnergyCounters[1], 8602212, 8612212);
  } else if (page == 15 || page == 16) {
    const size_t section = page == 15 ? 1 : 2;
    DrawHandDrive(Chs8HandDrive, Chs8DrivePhase[section], Gear.Sections[section].TapPosition);
  } else if (page == 17) {
    DrawRotarySwitch(5601);
  } else if (page == 18) {
    DrawRotarySwitch(5602);
  }
}
