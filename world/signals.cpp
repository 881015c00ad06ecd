#include "world/signals.h"

// The signals arrive with their own loader and block rules; until then the line has none and the
// cab signal shows nothing.
void LoadSignals(std::string_view /*RouteDir*/) {}
void UpdateSignalAspects() {}
void UpdateSignalLamps() {}
