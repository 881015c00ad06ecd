// The walk-around pages of the cab in 2D, drawn by the frame on the engine thread.
#pragma once

#include <cstdint>

#include "core/draw_label.h"

// The shown walk page and everything on it; nothing unless a page is shown (CurrentPage > 0).
void DrawCabView();

// Wheelsets, brake shoes, bogies and the extinguisher cursor of the plan at the given offsets.
void DrawRunningGear2D(int16_t OffsetX, int16_t OffsetY);

// A pantograph outline with its base at (X, Y), raised by Raise 0..1.
void DrawPantograph2D(int16_t X, int16_t Y, double Raise, float Scale);

// The circuit breakers of the current page at the given offsets.
void DrawBreakers(int16_t OffsetX, int16_t OffsetY);
