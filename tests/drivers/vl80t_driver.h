// The VL80t's drive, as a driver takes the two-section locomotive from cold: each phase appends its
// steps to a driver's script, so a whole run, a real-time row and the hour benchmark put the same
// phases together.
//
// Marks in the script: "ready to run" (the instructor's preset just pressed), "feed switches
// closed", "notching up", "at the top", "notching down", "service" (the driver's brake valve just at
// service), "lap", "standing".
#pragma once

#include "tests/drivers/driver.h"

namespace drivers {

// Ticks between the driver's answers to the vigilance alarm.
inline constexpr int Vl80tVigilancePeriod = 40 * 4;

// From cold to ready to move off: the signals opened by the instructor, ready to run, the brake
// pipe coupled, the cab's control supply, the feed switches' hold and the controller's supply on by
// their keys, both pantographs up, K held until both feed switches close, the phase splitters
// started, then the compressors and the four motor-fan groups one at a time, the driver's brake
// valve cut in and the safety device's key on, the locomotive's brake valve released, the brake
// pipe charged, the reverser forward and the line contactors of both sections in.
void Vl80tReadyToRun(TDriver& D);
// The taps run up with the controller at 6 from standstill until the motor current nears the
// notching limit, then held at 4; then, each time the current has fallen back, one position more at
// 5 and back to 4, until both tap changers stand at the top position.
void Vl80tNotchUpToTheTop(TDriver& D);
// The controller back to 0, which runs both tap changers down; the driver's brake valve to service
// for a service reduction, then lap, until the train stands.
void Vl80tBrakeToAStop(TDriver& D);

// States the drive waits on, readable on the engine thread while the stages run.
bool Vl80tFeedSwitchesClosed();
bool Vl80tLineContactorsIn();
int Vl80tController();

}  // namespace drivers
