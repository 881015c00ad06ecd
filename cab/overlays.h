// The text overlays of the 2D layer (debug, information, train diagram).
#pragma once

void DrawOverlay();
