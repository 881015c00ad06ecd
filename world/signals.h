// Signals along both tracks and the cab-signal code the own train receives.
#pragma once

#include <string_view>

void LoadSignals(std::string_view RouteDir);
// Every 201 ticks offline: the automatic block.
void UpdateSignalAspects();
// Every 201 ticks in a network game: the codes from the aspects the server sent.
void UpdateSignalLamps();

// ---- The signal table as far as the network client needs it. The signals module's own
// `TSvetofor`, `Signals` and `SignalCount` take the place of this block. ----
#include <array>
#include <cstdint>

inline constexpr int32_t MaxSignals = 500;

struct TSvetofor {
  int32_t State = 0;  // aspect: 0 dark, 1 red, 2 yellow, 3 and 4 green, 20-22 yellow combinations
};

extern std::array<TSvetofor, MaxSignals + 1> Signals;  // 1..SignalCount
extern int16_t SignalCount;
// ---- end of the network client's block ----
