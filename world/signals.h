// Signals along both tracks and the cab-signal code the own train receives.
#pragma once

#include <cstdint>
#include <string_view>

struct TSignalState {
  int32_t AlsnCode = 0;  // 0 none, 1 red-yellow, 2 yellow, 3 green
};

extern TSignalState Signalling;

void ResetSignalState();
void LoadSignals(std::string_view RouteDir);
// Every 201 ticks offline: the automatic block.
void UpdateSignalAspects();
// Every 201 ticks in a network game: the codes from the aspects the server sent.
void UpdateSignalLamps();
