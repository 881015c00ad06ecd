// The multiplayer link to the server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void NetConnect();
void NetDisconnect();
// About once a second in a network game.
void NetSendStatus();
// The own train number and the other train's line of the network status.
int32_t NetOwnTrainNumber();
std::string NetOtherTrainText();
