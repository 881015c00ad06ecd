// The ChS4 family's drive (the ChS4 and the ChS4KVR share keys and cab), as a driver takes the
// locomotive from cold: each phase appends its steps to a driver's script, so a whole run, a
// real-time row and the hour benchmark put the same phases together.
//
// Marks in the script: "ready to run" (the instructor's preset just pressed), "notching up",
// "notching down", "service" (the driver's brake valve just at service), "lap", "standing".
#pragma once

#include <optional>

#include "tests/drivers/driver.h"

namespace drivers {

// From cold to ready to move off: the signals opened by the instructor, ready to run, the brake
// pipe coupled, the driver's brake valve cut in, the safety device on, the locomotive's brake valve
// to the train position, pantographs up, the tap changer run down to zero, the main switch on,
// compressors and fans, the brake pipe charged, the reverser forward, vigilance acknowledged.
void Chs4ReadyToRun(TDriver& D);
// Q held for Ticks ticks: notching up; let go, the position holds.
void Chs4NotchUp(TDriver& D, int Ticks);
// Q held a second at a time, each time once both motor ammeters show less than 1,300 A (each such
// wait at most MaxTicks), until the speed recorder shows more than Kmh.
void Chs4NotchUpTo(TDriver& D, double Kmh, int MaxTicks);
// Notching down to zero, the driver's brake valve to service for a service reduction, then lap,
// until the train stands.
void Chs4BrakeToAStop(TDriver& D);
// After the script: the speed kept between LowKmh and HighKmh with the controller, decided at a
// look every KeepSpeedLookTicks (the driver glancing as often: D.Glance(KeepSpeedLookTicks)) from
// the speed recorder and motor 1's ammeter (Q notches up while the current is gentle, E notches
// down, neither holds), and after a trip of the main switch (its dial) the controller to -2 until
// the lamp "0 ПС" lights, then switch-on every second until it holds.
TDriver::TPolicy Chs4KeepSpeed(double LowKmh, double HighKmh);
// The brake pipe's gauge, as last seen, fallen below 2.5 bar: the safety device vents it (a breaker
// of its supply tripped).
bool Chs4BrakePipeVented();
// The main switch's dial shown open with the lamp "0 ПС" lit for five seconds on end (the
// policy's switch-on not taken): something the main switch needs was lost. A state of its own for
// each driver (it counts the reads, one before each tick).
TDriver::TState Chs4MainSwitchLost();
// The tap pointer standing while Q is held, as the guide tells a tripped control of the tap
// changer (3360, 3480): Q held three seconds in all since the pointer, at the glances, last turned.
// A state of its own for each driver, counted in the reads, one before each tick while the policy
// drives; it starts over once it has held.
TDriver::TState Chs4TapPointerStill(const TDriver& D);
// The trainee guide's way back when the main switch stays open, the brake pipe was vented or the
// tap pointer stands at Q: the
// controller to -2; the four pages with breakers looked at in turn and every breaker drawn tripped
// switched on again (on the ChS4 the one with the tripped mark off and on, on the ChS4KVR the one
// with its handle down clicked once); back into the cab; where the pipe was vented the safety
// device's key off and on and the alarm answered; switch-on once "0 ПС" is lit, and where the
// dial still shows open the auxiliary compressor (G) and switch-on again; until the brake pipe's
// gauge is back above 4.5.
void Chs4WayBack(TDriver& D, bool Kvr);

// The brake pipe's pressure the cab's gauge shows, bar, read on its face in the frame looked at
// last; nullopt: no such needle drawn.
std::optional<double> Chs4BrakePipeShown();

}  // namespace drivers
