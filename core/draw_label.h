// The hint label of the 2D layer, which the walk pages, the cocks and the models' overlays draw
// beside the cursor. Engine thread.
#pragma once

#include <cstdint>
#include <string>

// A hint beside the cursor: Text in the 2D font at Scale, on a white box with a black frame, moved
// left or up as far as it takes to stay inside the window.
// Draws nothing while the engine's text entry points are not bound.
void DrawLabel(const std::string& Text, int16_t X, int16_t Y, int32_t Colour, double Scale);
