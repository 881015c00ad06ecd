// The walk-around pages of the cab in 2D.
#pragma once

#include "core/draw_label.h"

void DrawCabView();
