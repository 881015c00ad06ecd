// The multiplayer link to the server and the on-screen message log.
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
// Lines 1..10 of the message log.
std::vector<std::string> MessageLines();
