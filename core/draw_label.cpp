#include "core/draw_label.h"

#include <algorithm>

#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/resources.h"

void DrawLabel(const std::string& Text, int16_t AtX, int16_t AtY, int32_t Colour, double Scale) {
  if (!DrawText2D || !DrawRectangle2D || !GetTextWidth || !GetTextHeight) return;
  const int32_t w = GetTextWidth(Res.Font2D, Text.c_str(), Scale);
  const int32_t h = GetTextHeight(Res.Font2D, Text.c_str(), Scale);
  // A hint near the right or bottom edge moves back inside the window, whole.
  const int32_t X = Cfg.ScreenWidth > 0 ? std::max(1, std::min<int32_t>(AtX, Cfg.ScreenWidth - w - 11)) : AtX;
  const int32_t Y = Cfg.ScreenHeight > 0 ? std::max(-6, std::min<int32_t>(AtY, Cfg.ScreenHeight - h - 8)) : AtY;
  DrawRectangle2D(X - 1, Y + 6, w + 12, h + 2, 0x000000, 255, 1);  // the frame
  DrawRectangle2D(X, Y + 7, w + 10, h, 0xFFFFFF, 255, 1);          // the background
  DrawText2D(Res.Font2D, X, Y, Text.c_str(), static_cast<uint32_t>(Colour), 255, Scale);
}
