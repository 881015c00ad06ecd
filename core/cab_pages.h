// The walk-around pages of the cab in 2D.
#pragma once

void DrawCabView();
