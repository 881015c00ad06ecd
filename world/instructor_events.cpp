#include "world/instructor_events.h"

#include "world/world_state.h"

// The events and their keys come with the instructor's own step; until then none is registered
// and every state reads 0.
void RegisterInstructorEvents() {}
void ProcessInstructorKeys() {}

int8_t EventState(int32_t Number) { return World.InstructorEvents[Number].State; }

void SetEventState(int32_t Number, int8_t State) {
  if (World.InstructorEvents.Contains(Number)) World.InstructorEvents[Number].State = State;
}
