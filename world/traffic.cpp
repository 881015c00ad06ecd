#include "world/traffic.h"

TTrafficState Traffic;

void ResetTrafficState() { Traffic = TTrafficState{}; }

// The other trains come with their own step; until then the line is clear of them.
void PlaceTrafficTrain() {}
void MoveTrafficTrain() {}
void UpdateNetworkTrain() {}

// ---- The network client's train record, until the traffic module's own. ----
TNetTrain NetTrain;
// ---- end of the network client's block ----
