// The picture the real engine's window shows, read back for the pixel tests of the engine, the cab
// and the world (under Xvfb or in an offscreen window). ReadFramePixels is called by a test's draw
// procedure on the engine thread, after the frame is drawn and while its GL context is current.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace pixel_test {

struct TFramePixels {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;  // rows top first
  // Red, green and blue of the pixel in column X, row Y (row 0 at the top).
  std::array<int, 3> At(int X, int Y) const;
};

// The Width x Height pixels from the bottom-left corner of the window, rows turned top first,
// with the frame's 3D draws that the engine still holds drawn first. Called outside a 2D layer.
TFramePixels ReadFramePixels(int Width, int Height);

// Writes Frame as a PNG to look at; false when the file cannot be written.
bool SaveFramePng(const TFramePixels& Frame, const std::filesystem::path& File);

}  // namespace pixel_test
