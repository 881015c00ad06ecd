// The instructor's events: 70 numbered situations (faults, signal and cab-signal aspects, weather,
// obstacles, brake-pipe troubles, traffic) that the instructor switches with two-key combinations
// on the trainee's keyboard. The table lives in `World.InstructorEvents`; every other part reads an
// event's state by its number. This unit fills the table, handles the keys once per process tick
// and carries out the effects the keys act on directly (contact voltage, fog, rain, brake-pipe
// leaks, faults by number, the ready-to-run preset, pantograph wear). An effect on state that a
// stage also writes (the contact voltage, the train's pressures, the end cock, a pantograph's
// raise command, clearing the faults) is posted as a stage request and applied at that stage's
// start.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/instructor_event_states.h"
#include "core/world_state.h"

// A two-key press: both keys held together at some tick. Like a single key's press
// (core/key_presses.h) it waits for the shared countdown for a while after it is let go, so a tap
// of the two keys acts once however short it was and wherever it fell.
struct TPairPress {
  bool Held = false;     // both held at the last tick
  bool Waiting = false;  // pressed together, not yet acted on, within the press's wait
  int32_t Age = 0;       // ticks since the two keys came down together
};

// Key handling state, kept between process ticks.
struct TInstructorKeyState {
  // One countdown in ticks shared by every event key; 0 lets the next key act.
  int32_t InstructorKeyDelay = 0;
  // The fault kind chosen while its key is held: 0 none, 1 short, 2 earth, 3 leak, 10 break.
  uint8_t FaultKindSelect = 0;
  // One countdown per numpad digit, so a held digit is typed once per 10 ticks.
  std::array<uint8_t, 10> FaultDigitDelay{};
  std::array<bool, 10> FaultDigitHeld{};  // each digit held at the last tick: a new press types at once
  std::string FaultNumberText;  // the digits typed so far
  // The presses of the key pairs: each event's by its number, then the five signal keys (2+3 ..
  // 2+7) and the five code keys (2+8 .. 2+=).
  std::array<TPairPress, InstructorEventCount + 11> PairPresses{};
};

extern TInstructorKeyState InstructorKeys;

void ResetInstructorKeys();

// Appends an event with state 0; the name is cut to 20 characters.
void AddInstructorEvent(std::string_view Name, uint8_t Key1, uint8_t Key2);

// The 70 events in their fixed order. Called once by the init procedure, before anything reads an
// event.
void RegisterInstructorEvents();

// Once per process tick on the engine thread, after the other keyboard handling.
void ProcessInstructorKeys();
