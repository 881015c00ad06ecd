#include "cab/cab_pages.h"


// The pages come with the cab display; nothing is drawn until then.
void DrawCabView() {}
