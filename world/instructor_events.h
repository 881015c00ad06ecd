// The instructor's two-key events: registered at init, their states read by number everywhere.
#pragma once

#include <cstdint>

void RegisterInstructorEvents();
// Every process tick: the instructor's keys.
void ProcessInstructorKeys();

// The state of event Number; 0 for an event that is not registered.
int8_t EventState(int32_t Number);
// Sets the state of a registered event; an unregistered number changes nothing.
void SetEventState(int32_t Number, int8_t State);
