// The one table from SDL scancodes (key positions) to Windows virtual-key codes, so the cab's keys
// sit where they sit on a US keyboard whatever the layout in use.
#pragma once

#include <SDL.h>

// 0 for a key the engine does not report.
int VirtualKeyOfScancode(SDL_Scancode scancode);
