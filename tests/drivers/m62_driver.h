// The M62's drive, as a driver takes the diesel from cold: each phase appends its steps to a
// driver's script, so a whole run, a real-time row and the hour benchmark put the same phases
// together.
//
// Marks in the script: "ready to run" (the instructor's preset just pressed), "diesel running",
// "notching up", "notching down", "service" (the driver's brake valve just at service), "lap",
// "standing".
#pragma once

#include <optional>

#include "tests/drivers/driver.h"

namespace drivers {

// From cold to ready to move off, as the trainee's guide has it: the signals opened by the
// instructor, ready to run, the driver's brake valve cut in, the train's brake pipe coupled at the
// machine room's end cock (CoupleTrain; else the cars' pipe stays shut off and the locomotive
// brakes alone), the locomotive's brake released, the fuel pump on until its toggle shows it, then
// the guide's times where the cab shows nothing: ten seconds of fuel pressure, K held two seconds
// and four more for the diesel's run-up; the safety-device key on, the reverser forward until its
// handle shows it, half a minute for the brakes to charge and the brake pipe's needle charged.
void M62ReadyToRun(TDriver& D, bool CoupleTrain = true);
// A held a quarter second a position (the controller climbs one a quarter second), then until its
// handle shows Position.
void M62NotchUpTo(TDriver& D, int Position);
// Until the speed recorder shows more than Kmh, at most MaxTicks.
void M62WaitForSpeed(TDriver& D, double Kmh, int MaxTicks);
// E held a second (the controller to 0, until its handle shows it), the driver's brake valve to
// service for a service reduction, then lap, the locomotive's own brake valve applied, until the
// speed recorder shows the train standing.
void M62BrakeToAStop(TDriver& D);
// The fuel pump off (P), which stops the diesel, until its toggle shows off.
void M62StopDiesel(TDriver& D);
// After the script: the speed kept between LowKmh and HighKmh with the controller, as the speed
// recorder and the controller's handle show them at a look every KeepSpeedLookTicks, A or D tapped
// once after it; the fuel pump's toggle shown off, Shift+P, and K held at the next look.
TDriver::TPolicy M62KeepSpeed(double LowKmh, double HighKmh);

// Whether the diesel runs (read on the engine thread): the tests' own look at the run, never the
// driver's, which sees only what the cab shows.
bool M62DieselRunning();

// The brake pipe's pressure the cab's gauge shows, bar, read on its face in the frame looked at
// last; nullopt: no such needle drawn.
std::optional<double> M62BrakePipeShown();

}  // namespace drivers
