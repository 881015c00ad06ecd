#include "world/signals.h"

// The signals arrive with their own loader and block rules; until then the line has none and the
// cab signal shows nothing.
void LoadSignals(std::string_view /*RouteDir*/) {}
void UpdateSignalAspects() {}
void UpdateSignalLamps() {}

// ---- The network client's signal table, until the signals module's own. ----
std::array<TSvetofor, MaxSignals + 1> Signals{};
int16_t SignalCount = 0;
// ---- end of the network client's block ----
