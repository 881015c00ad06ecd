// Requests from the engine thread into state that a stage of the simulation thread also writes.
//
// The engine thread never writes a table record that a running stage may read or write (an
// element's `Closed`, a breaker, a pressure, the tap position and its phase, a jumper, a fault being
// cleared). It posts the write as a request instead; the stage applies every pending request at its
// start, in the order they were posted, before anything else it does: stage B before the apparatus
// step and the solver, stage A before the per-second step. A preset that changes many fields posts
// them as one request, so the stage sees all of them or none.
//
// Fields that no stage writes (handle and control positions, cock positions the stages only read)
// are written directly as `TShared` values (base/shared_value.h).
#pragma once

#include <functional>

enum class TStageQueue { A, B };

// Engine thread (or any thread): the request runs on the simulation thread at the start of the
// named stage. Safe from both threads.
void PostStageRequest(TStageQueue Queue, std::function<void()> Request);

// Simulation thread, at the start of the stage: runs the pending requests of that queue in order.
void ApplyStageRequests(TStageQueue Queue);

// How many requests wait in a queue (tests).
int PendingStageRequests(TStageQueue Queue);

// Drops every pending request (start and end of a run).
void ResetStageRequests();
