// The schematic sheets drawn over the view.
#pragma once

void DrawSchemeSheet();
