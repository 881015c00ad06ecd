// The VL82's drive, as a driver takes the two-section locomotive from cold: each phase appends its
// steps to a driver's script, so a whole run, a real-time row and the hour benchmark put the same
// phases together.
//
// Marks in the script: "ready to run" (the instructor's preset just pressed), "notching up",
// "notching down", "service" (the driver's brake valve just at service), "lap", "standing"; on the
// way into DC also "neutral section ahead", "on DC" and "switched on on DC".
#pragma once

#include <optional>
#include <cstdint>

#include "tests/drivers/driver.h"

namespace drivers {

// Ticks between the driver's answers to the vigilance alarm: the safety device sounds soon after it
// is switched on and vents the brake pipe when the alarm goes unanswered for a few seconds.
inline constexpr int Vl82VigilancePeriod = 40 * 4;

// From cold to ready to move off, as the trainee's guide has it: the signals opened by the
// instructor, ready to run, the train's brake pipe coupled, the brake valve's cab cock open, the
// safety device on, the locomotive's brake valve to the train position, the pantograph train wire
// and both pantographs up (the guide's five seconds), the hold toggle on, the reverser forward, the
// switch-on button held two seconds (the main switch 41 and the line contactor group 811 close),
// the auxiliary machines' supply and its start button held two seconds, fans and compressors, the
// toggles J and 5, the brake pipe charged (its gauge), vigilance acknowledged.
void Vl82ReadyToRun(TDriver& D);
// A tapped one position at a time until the controller's readout ("КМЭ" at the top of the cab
// view) shows Position, each next one once motor 1's ammeter shows the current settled.
void Vl82NotchUpTo(TDriver& D, int Position);
// The controller run down to 0 (D held until the readout shows it), the driver's brake valve to
// service for a service reduction, then lap, until the speed recorder shows the train standing.
void Vl82BrakeToAStop(TDriver& D);
// From AC across the neutral section that begins SectionMetres ahead of where the train stood
// ready to run (as the route's kilometre posts give it) into DC. The cab shows nothing of the
// section ahead, so the driver reckons the distance run from the speed recorder and runs the
// controller down to 0 a few hundred metres before it (mark "neutral section ahead"); he coasts
// through the section, where the supply and with it the hold of the latched apparatus drop, until
// the DC voltmeter shows the 3 kV line (mark "on DC"), holds the switch-on button two seconds so
// that the line contactor group 811 closes again (mark "switched on on DC"), then notches up to
// Position.
void Vl82CrossIntoDc(TDriver& D, double SectionMetres, int Position);
// The speed recorder shows more than Kmh (as the driver reads it at his last glance).
bool Vl82SpeedShownAbove(double Kmh);
// After the script: the speed kept between LowKmh and HighKmh with the controller, at most one
// position at each look (every KeepSpeedLookTicks: the driver glancing as often,
// D.Glance(KeepSpeedLookTicks)) at the speed recorder, motor 1's ammeter and the controller's
// readout: A while slower than LowKmh and the current is below the notching limit, D while faster
// than HighKmh down to 0.
TDriver::TPolicy Vl82KeepSpeed(double LowKmh, double HighKmh);

// The brake pipe's pressure the cab's gauge shows, bar, read on its face in the frame looked at
// last; nullopt: no such needle drawn.
std::optional<double> Vl82BrakePipeShown();

}  // namespace drivers
