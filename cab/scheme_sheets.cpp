#include "cab/scheme_sheets.h"

// The sheets come with the cab display; nothing is drawn until then.
void DrawSchemeSheet() {}
