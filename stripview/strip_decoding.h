// Decoding a read strip the way a depot's instructor decodes a recorder tape: going along the run
// and listing each place where the driver broke a rule, with its time, its place and the values
// that show it. Used by the viewer's list and by `stripview --report`.
//
// Free of Qt, like the reader it takes its strip from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stripview/strip_reader.h"

// The rules, in the order the summary counts them.
enum class TStripEventKind : uint8_t {
  Overspeed,        // above the speed limit
  SafetyBrake,      // the safety device dropped its hold and vented the brake pipe
  SignalPassed,     // a signal passed at a red or red-yellow cab-signal lamp too fast
  EmergencyBrake,   // the brake pipe emptied faster than a service application can
  NoBrakeTest,      // no brake test on the move within the first kilometres
  StopPastRed,      // the train ran on with the red cab-signal lamp and stopped there
  Collision,        // the train stopped faster than any brake can stop it
  // Notes: what the instructor looks for that breaks no rule; listed, not counted.
  StandingBrakeTest,  // a service reduction while standing before the departure
  StopShortOfRed,     // a stop at the red-yellow lamp, short of the signal at danger
  RollBack,           // the train ran backwards: how far and how fast
};
inline constexpr int StripEventKindCount = 10;
// The kinds before the notes: the rules broken, which the summary counts.
inline constexpr int StripRuleKindCount = 7;
inline bool IsNote(TStripEventKind Kind) { return static_cast<int>(Kind) >= StripRuleKindCount; }

// The figures the rules compare with, in one table. The recorder's and the safety device's own
// figures are marked "recorder" and "device"; a figure this decoder chose is marked "ours".
// docs/instructor-guide.md lists them.
struct TDecodingRules {
  // A speed is above its limit when it exceeds the limit by more than the tolerance (a setting).
  // A run of rows above the limit is one event with its peak.

  // Device: the safety device drops its hold on a red lamp (code 2) above this speed, in both its
  // variants ...
  double RedLampKmh = 20.0;
  // ... and on a red-yellow lamp (code 3) above this one: 60 km/h in the device of the ChS4, ChS4KVR,
  // ChS8 and M62; the VL80t's and VL82's device drops it above 50 (TRecorderModel).
  double RedYellowLampKmh = 60.0;

  // Recorder: a row is written when the brake pipe has changed by more than this since the last
  // row (and on any other change), so between two rows the pipe stayed within it of the first.
  double RecorderPressureStep = 0.05;
  // Recorder: Tab adds this to the distance column and forces a row.
  double TabMetres = 500.0;
  // Recorder: at least one row an hour (every step of each hour's 29th minute), so a time that
  // goes back by more than this is no turn of the clock at midnight but a row out of order.
  int32_t MidnightStepSeconds = 2 * 3600;

  // Emergency: the brake pipe falls to below this pressure (kgf/cm2) ...
  double EmergencyBelow = 2.0;
  // ... faster than this (kgf/cm2 a second). Ours: the fastest service application vents the
  // 20-litre equalizing reservoir through the brake valve's service orifice (d = 2.3) and the pipe
  // follows it; from a full main reservoir (10 kgf/cm2) that is 0.41 a second, from the charging
  // pressure 0.29. An emergency position, the safety device's valve or an open cock vent the pipe
  // itself, several times faster.
  double ServiceFastestRate = 0.5;
  // A rate is taken over the rows of at most this many seconds, from the last row at the level the
  // pipe fell from: (that level - the recorder's step - the pressure reached) / (seconds from the
  // next row + 1.1), never above the true rate (whole seconds, rounded). Ours.
  int32_t RateWindowSeconds = 5;
  // A vent has ended at the first row after which the pipe falls by no more than this ... Ours.
  double VentSettledBar = 0.1;
  // ... within this many seconds. Ours.
  int32_t VentSettledSeconds = 2;

  // Brake test on the move: the first service reduction of the brake pipe by at least this much
  // (kgf/cm2) below the level it held, after the speed first exceeds BrakeTestAboveKmh, within the
  // distance set.
  double BrakeTestReduction = 0.5;
  double BrakeTestAboveKmh = 40.0;
  // The level a reduction is measured from: the pipe held within the recorder's step of it for at
  // least this long (a surge after a release, falling back, holds no level). Ours.
  int32_t HeldLevelSeconds = 5;
  // A fall slower than this (kgf/cm2 a second) is a leak or an overcharge going off, not a brake
  // application. Ours: the slow service position (5A) empties the equalizing reservoir at about
  // 0.03 a second.
  double ServiceSlowestRate = 0.02;
  // A recorded pressure that rises by no more than this still continues a fall (the recorder
  // writes a row on other changes too, and the pipe wavers). Ours.
  double FallWaver = 0.02;

  // After the safety device's application the train counts as stopped when it comes to stand
  // before the driver drives on: while the hold is down the device whistles and brakes, whatever
  // the speed does (it may pick up during the whistle, and the VL80t's geared tape shows more);
  // once it holds again, a travel speed picking up from its lowest by more than this (km/h) is
  // the train driven on. Ours.
  double StopRiseKmh = 2.0;

  // A stop past a red lamp: the train ran at least this far with the red lamp before it stopped
  // (a lamp turning red at the stop itself is no signal passed). Ours.
  double PastRedMetres = 5.0;

  // A collision: the travel speed falls to 0 faster than this (km/h a second), and the train then
  // stands (it moves no more than CollisionStandMetres to the next row). Ours: an emergency
  // application stops a train at about 1.5 m/s2 (5.4 km/h a second), a crash at 20 km/h a second
  // and more; a wheel lock drops the wheel's speed as fast but the distance runs on. Each row of
  // the collapse slows that fast to the row CollisionSpanKmh below it, taken from the speeds and
  // the distance between (the rows' seconds are whole, a crash lasts a few): its first row is the
  // impact, at the speed the train struck with. The rows within the span of the stop are not
  // weighed (a last row at 1 km/h may crawl a few centimetres more). Ours.
  double CollisionKmhPerSecond = 10.0;
  double CollisionSpanKmh = 5.0;
  // The pipe vented as the train struck is the collision's: its fast fall shows from the impact
  // to this long after the stop. Ours.
  int32_t CollisionVentSeconds = 3;
  double CollisionStandMetres = 5.0;

  // A vent below the emergency pressure while the hold has been 0 since the strip's start (a
  // device whose hold never rose, TRecorderModel::VentsBeforeFirstHold) is the device's when the
  // pipe then stays at or below this level (kgf/cm2) this long, or to the strip's end: the device
  // vents it to 2 and the brake valve then feeds it nothing while the hold is down (the cars' pipe
  // evening out with the locomotive's may lift it a little), where a cock opened onto uncharged
  // cars equalizes and the brake valve charges the pipe again at once. Ours.
  double UnheldVentBelow = 2.5;
  int32_t UnheldVentSeconds = 10;

  // Running backwards (a negative speed) farther than this is listed. Ours: a standing train
  // jolted rolls some 0.4 m.
  double RollBackMetres = 10.0;
};
inline constexpr TDecodingRules DecodingRules{};

// What the header's locomotive line tells the rules.
struct TRecorderModel {
  const char* Name;     // as the header's third line names it after "Локомотив "
  int16_t Type;         // LocomotiveType
  double SpeedFactor;   // recorded speed / travel speed: the VL80t's and VL82's recorder is geared
                        // for a 1.5 times larger wheel (the strip's distance and time show it)
  double RedYellowLampKmh;
  // The VL80t's device, switched on, holds only from its first acknowledgement and vents the pipe
  // when that comes late: its hold column may stay 0 from the strip's start through the
  // application. The others' hold rises by itself at a standstill (the VL82's strips show it so).
  bool VentsBeforeFirstHold;
};
// The model of a strip's header; an unknown locomotive line reads as a plain one (factor 1).
TRecorderModel RecorderModelOf(const TStrip& Strip);

// The settings an instructor may change.
struct TDecodingSettings {
  double OverspeedToleranceKmh = 0.0;  // above the limit by no more than this is not counted
  double BrakeTestWithinKm = 3.0;      // the brake test must come within this distance
};

struct TStripEvent {
  TStripEventKind Kind = TStripEventKind::Overspeed;
  int32_t Row = 0;         // the strip row (1..count) where it shows: where the tape is taken to
  int32_t Time = 0;        // s since midnight, of that row
  double Distance = 0.0;   // m, of that row: the strip's distance column, where the tape draws it
  double Coordinate = 0.0; // m, the line coordinate of that place (the header's start, Tab jumps left out)
  // The values that show it; those a kind does not use stay 0.
  int32_t RecordedSpeed = 0;  // km/h as the strip holds it
  double Speed = 0.0;         // km/h travel speed (the recorded one over the model's factor)
  int32_t SpeedLimit = 0;     // km/h, the limit broken (overspeed at its peak, the lamp's limit)
  int32_t Lamp = 0;           // cab-signal lamp code
  int32_t Seconds = 0;        // how long (overspeed)
  double Metres = 0.0;        // over what distance (overspeed), or to the stop (safety brake)
  double PressureFrom = 0.0;  // brake pipe, kgf/cm2 (emergency, safety brake)
  double PressureTo = 0.0;
  bool Stopped = false;       // safety brake: the train stopped afterwards (or stood)
  std::string Text;           // Russian, without the time and the place
};

struct TStripDecoding {
  TRecorderModel Model{};
  std::vector<TStripEvent> Events;  // in the order of the strip
  std::array<int32_t, StripEventKindCount> Counts{};
  // What the rules could not take as written (rows out of time order), listed after the events.
  std::vector<std::string> Warnings;
  // The header's start coordinate (m) and which way the line's coordinates run along the drive:
  // up on the odd direction, down on the even one.
  int32_t StartCoordinate = 0;
  int32_t CoordinateSign = 1;
  int32_t TabJumps = 0;  // Tab presses found in the distance column
};

// Decodes the strip's rows. Throws EStripError with the reader's text when a row is one the reader
// doubts (TStrip::UnsureRow): a list built on a misread number would be wrong.
TStripDecoding DecodeStrip(const TStrip& Strip, const TDecodingSettings& Settings = {});

// One line of the list: time, line kilometre and text ("10:21:07  101,234 км  Превышение ...").
std::string StripEventLine(const TStripEvent& Event);
// The summary line: the count of events and of each kind.
std::string DecodingSummary(const TStripDecoding& Decoding);
// The list as `--report` prints it: one line an event, the warnings, then the summary.
std::vector<std::string> DecodingReport(const TStripDecoding& Decoding);

// "10:21:07" of seconds since midnight; "1,234 км" of metres.
std::string ClockText(int32_t Seconds);
std::string KilometreText(double Metres);
