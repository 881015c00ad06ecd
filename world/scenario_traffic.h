// The life outside the cab, once per simulated second in stage A of the simulation thread: with a
// plain train kind (`scenery` 1-3) the traffic train's speed, the oncoming multiple unit and random
// troubles and weather; with a scenario the timetable, overspeed, the removal and oncoming traffic,
// the departure signal, the ten random-event levels and the troubles by place. `scenery` 0 does
// nothing. Most effects set instructor-event states that other parts act on.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t RandomEventTimerCount = 9;

struct TScenarioTrafficState {
  // Countdowns in seconds: 0 slow traffic phase, 1 "no_code", 2 "ept_down", 3 rain, fog and
  // adhesion, 4 "low_brake_pressure", 5 "enter_signal", 6 "exit_signal", 7 "kran_quick_down_p",
  // 8 thick fog.
  std::array<int16_t, RandomEventTimerCount> RandomEventTimers{};
};

extern TScenarioTrafficState ScenarioTraffic;

void ResetScenarioTrafficState();

// The comparison value of random-event level K (1..10): 10000, 1000, 2000 ... 9000.
int32_t RandomEventThreshold(int32_t K);

void StepScenarioTraffic();
