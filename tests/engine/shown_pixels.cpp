/*
 * Copies the current GL window's pixels out of the X server and repacks them as RGBA bytes,
 * finding each colour by the image's own masks.
 */
#include "tests/engine/shown_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace pixel_test {

std::optional<TFramePixels> ReadShownPixels(int Width, int Height) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return {};
  XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(Width),
                            static_cast<unsigned>(Height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  const auto channel = [](unsigned long Pixel, unsigned long Mask) {
    // With mask 0xFF0000, 16 trailing zeros, pixel 0x123456 gives 0x12.
    return static_cast<uint8_t>((Pixel & Mask) >> std::countr_zero(Mask));
  };
  TFramePixels shown;
  shown.Width = Width;
  shown.Height = Height;
  shown.Rgba.reserve(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      shown.Rgba.insert(shown.Rgba.end(), {channel(p, image->red_mask), channel(p, image->green_mask),
                                           channel(p, image->blue_mask), 255});
    }
  // XGetImage leaves the image to its caller to free; the pixels are already copied.
  XDestroyImage(image);
  return shown;
}

}  // namespace pixel_test
