// The ChS8's drive, as a driver takes the two-section locomotive from cold: each phase appends its
// steps to a driver's script, so a whole run, a real-time row and the hour benchmark put the same
// phases together.
//
// Marks in the script: "ready to run" (the instructor's preset just pressed), "notching up",
// "notching down", "service" (the driver's brake valve just at service), "lap", "standing".
#pragma once

#include <optional>

#include "tests/drivers/driver.h"

namespace drivers {

// From cold to ready to move off: the signals opened by the instructor, ready to run, the brake
// pipe coupled, the driver's brake valve cut in, the safety device on, the locomotive's brake valve
// to the train position, both pantographs up, both tap changers run down to zero, block 850 reset
// (mark "block 850 reset": it latches at the first solve), the main-switch toggle on and the
// switch-on button held until both main switches close, both compressors on under their
// governors, the brake pipe charged, the reverser forward, vigilance acknowledged.
void Chs8ReadyToRun(TDriver& D);
// A held for Ticks ticks: one notch up at a time; let go, the position holds.
void Chs8NotchUp(TDriver& D, int Ticks);
// Notching up one position at a time with A, each once motor 1's current has eased, until the
// train runs faster than Kmh; each wait for the current at most MaxTicks.
void Chs8NotchUpTo(TDriver& D, double Kmh, int MaxTicks);
// Notching down to zero, the driver's brake valve to service for a service reduction, then lap,
// until the train stands.
void Chs8BrakeToAStop(TDriver& D);
// After the script: the speed kept between LowKmh and HighKmh with the controller, decided at a look
// every KeepSpeedLookTicks from the drawn cab (a tap of A while motor 1's ammeter is gentle, E above
// the speed or the current), and after a trip of a main switch the controller to -2 until both
// tap readouts show 0, then the switch-on button every second until the dials show it held.
TDriver::TPolicy Chs8KeepSpeed(double LowKmh, double HighKmh);
// The brake pipe's gauge, as last seen, fallen below 2.5 bar: the safety device vents it (a breaker
// of its supply tripped).
bool Chs8BrakePipeVented();
// The trainee guide's way back from a safety-device breaker's trip: the controller to -2, the wall
// behind the cab of section 1 looked at, the breaker of the two drawn with the tripped mark (15010,
// 15020) switched off and on, back into the cab, the safety device's key off and on, the alarm
// answered, until the brake pipe's gauge is back above 4.5.
void Chs8SafetyDeviceWayBack(TDriver& D);

// The brake pipe's pressure the cab's gauge shows, bar, read on its face in the frame looked at
// last; nullopt: no such needle drawn.
std::optional<double> Chs8BrakePipeShown();

}  // namespace drivers
