// The VL80t's drive, as a driver takes the two-section locomotive from cold: each phase appends its
// steps to a driver's script, so a whole run, a real-time row and the hour benchmark put the same
// phases together.
//
// Marks in the script: "ready to run" (the instructor's preset just pressed), "feed switches
// closed", "notching up", "at the top", "notching down", "service" (the driver's brake valve just at
// service), "lap", "standing".
#pragma once

#include <optional>

#include "tests/drivers/driver.h"

namespace drivers {

// Ticks between the driver's answers to the vigilance alarm.
inline constexpr int Vl80tVigilancePeriod = 40 * 4;

// From cold to ready to move off, by the trainee guide's steps: the signals opened by the
// instructor, ready to run, the brake pipe coupled, the cab's control supply, the feed switches'
// hold and the controller's supply on by their keys (each lever looked at until it shows on), both
// pantographs up (the guide's wait), K held until the line voltmeter reads behind the feed
// switches, the phase splitters started, then the compressors and the four motor-fan groups one at
// a time, two seconds apart, the driver's brake valve cut in, the safety device's key on and Z at
// once, the locomotive's brake valve released, the brake pipe's needle at 4.5 bar, the reverser
// forward.
void Vl80tReadyToRun(TDriver& D);
// The taps run up with the controller at 6 from standstill until the ammeters near the notching
// limit, then held at 4; then, each time the ammeters have fallen back, a tap of A to 5 until the
// tap meter shows the step run, and a tap of D back to 4, until the tap meter shows the top
// position (and one step more for the second section, which the meter does not show).
void Vl80tNotchUpToTheTop(TDriver& D);
// The controller back to 0 with four taps of D, which runs both tap changers down; the driver's
// brake valve to service for a service reduction, then lap, until the speed recorder shows the
// train standing.
void Vl80tBrakeToAStop(TDriver& D);
// After the script: the speed kept between LowKmh and HighKmh with the controller, decided at a
// look every KeepSpeedLookTicks from the drawn cab (the speed recorder, the ammeters, the
// controller's handle) and done with counted taps: up to 4, then 5 for one position more, left
// there two seconds while the step runs, and back to 4, which holds; down to 2 to run the taps down
// when too fast.
TDriver::TPolicy Vl80tKeepSpeed(double LowKmh, double HighKmh);

// The tests' look at the run, not the driver's (he reads the cab): both feed switches closed, the
// line contactors of both sections carrying current. Engine thread, while the stages run.
bool Vl80tFeedSwitchesClosed();
bool Vl80tLineContactorsIn();

// The brake pipe's pressure the cab's gauge shows, bar, read on its face in the frame looked at
// last; nullopt: no such needle drawn.
std::optional<double> Vl80tBrakePipeShown();

}  // namespace drivers
