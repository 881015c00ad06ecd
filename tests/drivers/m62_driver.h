// The M62's drive, as a driver takes the diesel from cold: each phase appends its steps to a
// driver's script, so a whole run, a real-time row and the hour benchmark put the same phases
// together.
//
// Marks in the script: "ready to run" (the instructor's preset just pressed), "diesel running",
// "notching up", "notching down", "service" (the driver's brake valve just at service), "lap",
// "standing".
#pragma once

#include "tests/drivers/driver.h"

namespace drivers {

// From cold to ready to move off: the signals opened by the instructor, ready to run, the driver's
// brake valve cut in, the locomotive's brake released, the fuel pump on until the fuel pressure is
// up, the start held until the diesel starts, its run-up, the safety-device key on, the reverser
// forward.
void M62ReadyToRun(TDriver& D);
// A held until the controller is at Position (one position a quarter second).
void M62NotchUpTo(TDriver& D, int Position);
// The controller to 0, the driver's brake valve to service for a service reduction, then lap, the
// locomotive's own brake valve applied, until the train stands.
void M62BrakeToAStop(TDriver& D);
// The diesel stopped with the fuel pump (P).
void M62StopDiesel(TDriver& D);
// After the script: the speed kept between LowKmh and HighKmh with the controller (A up, D down,
// a position a quarter second), the diesel started again if it stopped.
TDriver::TPolicy M62KeepSpeed(double LowKmh, double HighKmh);

// Whether the diesel runs (read on the engine thread).
bool M62DieselRunning();

}  // namespace drivers
