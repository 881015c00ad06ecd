// What the real engine's window shows, as the X server holds it (the frame read back with OpenGL
// is the one being drawn): for the test that a frame is shown whole and in time. Called on the
// engine thread with the window's GL context current.
#pragma once

#include <optional>

#include "tests/engine/frame_pixels.h"

namespace pixel_test {

// The Width x Height pixels from the window's top-left corner, rows top first; none where the
// window is not an X11 one (the offscreen driver) or cannot be read.
std::optional<TFramePixels> ReadShownPixels(int Width, int Height);

}  // namespace pixel_test
