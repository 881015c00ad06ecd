// The walk-around pages of the cab in 2D.
#pragma once

#include <cstdint>
#include <string>

void DrawCabView();

// A hint beside the cursor: Text in the 2D font at Scale, on a white box with a black frame.
// Draws nothing while the engine's text entry points are not bound.
void DrawLabel(const std::string& Text, int16_t X, int16_t Y, int32_t Colour, double Scale);
