#include "cab/overlays.h"

// The overlays come with their own step of the cab display; nothing is drawn until then.
void DrawOverlay() {}
