// Numbers as the models' page overlays write them (engine thread, every frame a page is shown).
#pragma once

#include <string>

// The general form with up to 15 significant digits and "." as separator: 12, 12.25, 0.5.
std::string GeneralNumberText(double Value);
