#include "tests/engine/frame_pixels.h"

#include <GL/gl.h>

#include <algorithm>

#include "base/tessaroth_header.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace pixel_test {

std::array<int, 3> TFramePixels::At(int X, int Y) const {
  const size_t i = (static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 4;
  return {Rgba[i], Rgba[i + 1], Rgba[i + 2]};
}

TFramePixels ReadFramePixels(int Width, int Height) {
  // The frame as it will be shown: the engine holds a frame's 3D draws back until the 2D layer
  // comes over them or the frame ends, and an empty 2D layer brings them out here.
  Begin2D();
  End2D();
  TFramePixels f;
  f.Width = Width;
  f.Height = Height;
  const size_t row = static_cast<size_t>(Width) * 4;
  f.Rgba.resize(row * static_cast<size_t>(Height));
  std::vector<uint8_t> bottomUp(f.Rgba.size());
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  for (int y = 0; y < Height; ++y)
    std::copy_n(&bottomUp[static_cast<size_t>(Height - 1 - y) * row], row, &f.Rgba[static_cast<size_t>(y) * row]);
  return f;
}

bool SaveFramePng(const TFramePixels& Frame, const std::filesystem::path& File) {
  return stbi_write_png(File.c_str(), Frame.Width, Frame.Height, 4, Frame.Rgba.data(), Frame.Width * 4) != 0;
}

}  // namespace pixel_test
