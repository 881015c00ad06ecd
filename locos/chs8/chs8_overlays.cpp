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

constexpr int32_t DriveX = 101, DriveY = 544;
// The hand drive's two click zones: back left of x = 144, forward right of it.
constexpr int32_t HintTop = 544, HintBottom = 624, HintLeft = 101, HintMiddle = 144, HintRight = 187;

// The block 850 page of a section: its energy reading and the two relays' dots.
void DrawBlock850(const std::string& Energy, double X, double Y, uint32_t Colour, int32_t Relay1,
                  int32_t Relay2) {
  DrawText2D(Res.Font2D, X, Y, Energy.c_str(), Colour, 255, 0.55);
  if (ElementById(Relay1).Closed != 0) DrawCircle2D_Fill(68, 156, 5, 0x0000FF, 255);
  if (ElementById(Relay2).Closed != 0) DrawCircle2D_Fill(185, 155, 5, 0x0000FF, 255);
}

void DrawDrive(int32_t Section) {
  const int32_t phase = Chs8DrivePhase[static_cast<size_t>(Section)];
  if (phase >= 10 && phase <= 45 && phase % 5 == 0) {
    TTextureInfo info{};
    GetTextureInfo(&info, Res.CabTextures[Chs8FirstDriveTexture]);
    DrawTexture2D(Res.CabTextures[Chs8FirstDriveTexture + (phase - 10) / 5], DriveX, DriveY, info.Width,
                  info.Height, 0, 255, 0xFFFFFF, 0, 0, 0);
  }
  DrawText2D(Res.Font2D, 189, 607, GeneralNumberText(Gear.Sections[Section].TapPosition).c_str(), 0, 255, 0.75);
}

int32_t MouseX() {
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  return x;
}
int32_t MouseY() {
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  return y;
}

// The hand drive's hints, the mouse asked anew for every test.
void DrawHints() {
  if (!(MouseY() > HintTop && MouseY() < HintBottom)) return;
  const auto hint = [](int32_t Left, const char* Text) {
    DrawRectangle2D(Left, HintTop, 43, 80, 0x00FFFF, 75, 1);
    DrawLabel(Text, static_cast<int16_t>(MouseX() + 10), static_cast<int16_t>(MouseY() + 10), 0, 0.5);
  };
  if (MouseX() > HintLeft && MouseX() < HintMiddle) hint(HintLeft, "вращать против часовой");
  if (MouseX() > HintMiddle && MouseX() < HintRight) hint(HintMiddle, "вращать по часовой");
}

void DrawRotarySwitch(int32_t Control) {
  const std::string text = std::to_string(static_cast<int32_t>(SwitchById(Control).Position));
  DrawText2D(Res.Font2D, 60, 390, text.c_str(), 0xFFFFFF, 255, 1.0);
}

}  // namespace

void Chs8DrawPageOverlays() {
  const int32_t page = CabControls.CurrentPage;
  if (page == 7) {
    DrawBlock850(std::to_string(Round(100000.0 + Gear.Sections[1].Energy)), Chs8EnergyCounters[0].X,
                 Chs8EnergyCounters[0].Y, 0xFFFFFF, 8602112, 8612112);
  } else if (page == 8) {
    DrawBlock850(std::to_string(Round(static_cast<double>(Gear.Sections[2].Energy) * 10 + 100000)),
                 Chs8EnergyCounters[1].X, Chs8EnergyCounters[1].Y, 0, 8602212, 8612212);
  } else if (page == 15 || page == 16) {
    DrawDrive(page == 15 ? 1 : 2);
    DrawHints();
  } else if (page == 17) {
    DrawRotarySwitch(5601);
  } else if (page == 18) {
    DrawRotarySwitch(5602);
  }
}
