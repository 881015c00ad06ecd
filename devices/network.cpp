#include "devices/network.h"

// The network game comes with its own step; until then a run is offline.
void NetConnect() {}
void NetDisconnect() {}
void NetSendStatus() {}
int32_t NetOwnTrainNumber() { return 0; }
std::string NetOtherTrainText() { return {}; }
