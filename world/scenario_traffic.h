// The life outside the cab, once per simulated second in stage A of the simulation thread: with a
// plain train kind (`scenery` 1-3) the traffic train's speed, the oncoming multiple unit and random
// troubles and weather; with a scenario the timetable, overspeed, the removal and oncoming traffic,
// the departure signal, the ten random-event levels and the troubles by place. `scenery` 0 does
// nothing. Most effects set instructor-event states that other parts act on.
#pragma once

#include <array>
#include <cstdint>

// The countdowns of the random events, in seconds: each ends what its event started.
enum TRandomEventTimer : int32_t {
  SlowTrafficTimer,        // the traffic train's slow phase
  NoCodeTimer,             // "no_code"
  EptDownTimer,            // "ept_down"
  RainTimer,               // rain, with its fog and poor adhesion
  LowBrakePressureTimer,   // "low_brake_pressure"
  EnterSignalTimer,        // "enter_signal"
  ExitSignalTimer,         // "exit_signal"
  QuickLeakTimer,          // "kran_quick_down_p"
  ThickFogTimer,           // thick fog
  RandomEventTimerCount
};

struct TScenarioTrafficState {
  std::array<int16_t, RandomEventTimerCount> RandomEventTimers{};  // by TRandomEventTimer
  // Set while a timer counts for an event this step started: a timer that has run out ends its
  // event once, so that the same event switched on by the instructor stays on.
  std::array<bool, RandomEventTimerCount> TimerArmed{};
};

extern TScenarioTrafficState ScenarioTraffic;

void ResetScenarioTrafficState();

// The comparison value of random-event level K (1..10): 10000, 1000, 2000 ... 9000.
int32_t RandomEventThreshold(int32_t K);

void StepScenarioTraffic();
