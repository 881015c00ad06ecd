#include "devices/network.h"

// The network game and the message log come with their own step; until then a run is offline and
// the log is empty.
void NetConnect() {}
void NetDisconnect() {}
void NetSendStatus() {}
int32_t NetOwnTrainNumber() { return 0; }
std::string NetOtherTrainText() { return {}; }
std::vector<std::string> MessageLines() { return {}; }
