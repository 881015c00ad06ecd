// Names of virtual keys, for key scripts and messages: letters and digits stand for themselves,
// the rest go by short English names ("F1", "Esc", "Shift", "Num5", "Semicolon"...).
#pragma once

#include <string_view>

// The virtual-key code named, or -1. Also takes a number, decimal or 0x-hex, in 0..255.
int VirtualKeyByName(std::string_view name);
