/*
 * Keeps the view state and derives the starting view from its defaults, which must be set first.
 */
#include "core/view_state.h"

TViewState View;

void ResetViewState() { View = TViewState{}; }

double DefaultEyeX(int32_t ScreenWidth, int32_t ScreenHeight) {
  // 1920x1080 gives 1.78, so wide; exactly 3:2 is not, nor is height 0, which skips the division.
  const bool wide = ScreenHeight > 0 && static_cast<double>(ScreenWidth) / ScreenHeight > 1.5;
  return wide ? View.DefaultEyeXWide : View.DefaultEyeX;
}

void SetStartView(int32_t ScreenWidth, int32_t ScreenHeight) {
  View.EyeX = DefaultEyeX(ScreenWidth, ScreenHeight);
  View.EyeZ = View.DefaultEyeZ;
  View.ViewAngleX = 495;
  View.ViewAngleY = View.DefaultViewYaw;
}
