/*
 * Draws the hand drive's page overlay and tells which click zone a point lies in. DrawHandDrive
 * passes the mouse position to HandDriveDirection, so the highlight and the hint keep to the same
 * bounds as the direction that callers get.
 */
#include "locos/common/hand_drive.h"

#include "base/tessaroth_header.h"
#include "core/draw_label.h"
#include "core/resources.h"
#include "locos/common/cab_part.h"
#include "locos/common/overlay_text.h"

int32_t HandDriveDirection(const THandDrive& D, int32_t X, int32_t Y) {
  if (Y <= D.Top || Y >= D.Bottom) return 0;
  if (X > D.Left && X < D.Middle) return -1;
  if (X > D.Middle && X < D.Right) return 1;
  return 0;
}

void DrawHandDrive(const THandDrive& D, int32_t Phase, float TapPosition) {
  // Phase 25 shows FirstTexture + 3 and phase 45 the last, + 7; between the places, as at 27, no
  // picture is drawn.
  if (Phase >= 10 && Phase <= 45 && Phase % 5 == 0) {
    TTextureInfo info{};
    GetTextureInfo(&info, CabTexture(D.FirstTexture));
    DrawTexture2D(CabTexture(D.FirstTexture + (Phase - 10) / 5), D.DriveX, D.DriveY, info.Width, info.Height, 0,
                  255, 0xFFFFFF, 0, 0, 0);
  }
  DrawText2D(Res.Font2D, D.TextX, D.TextY, GeneralNumberText(TapPosition).c_str(), 0, 255, 0.75);
  int32_t x = 0, y = 0;
  if (GetMousePos) GetMousePos(&x, &y);
  const int32_t direction = HandDriveDirection(D, x, y);
  if (direction == 0) return;
  const int32_t left = direction < 0 ? D.Left : D.Middle;
  DrawRectangle2D(left, D.Top, 43, 80, 0x00FFFF, 75, 1);
  DrawLabel(direction < 0 ? "вращать против часовой" : "вращать по часовой", static_cast<int16_t>(x + 10),
            static_cast<int16_t>(y + 10), 0, 0.5);
}
