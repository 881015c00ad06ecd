// Signals along both tracks and the cab-signal code the own train receives.
#pragma once

#include <string_view>

void LoadSignals(std::string_view RouteDir);
// Every 201 ticks offline: the automatic block.
void UpdateSignalAspects();
// Every 201 ticks in a network game: the codes from the aspects the server sent.
void UpdateSignalLamps();
