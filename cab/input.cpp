#include "cab/input.h"

// Keys, mouse, pages and handles arrive with the cab input; until then a tick reads no input.
void ProcessInput() {}
