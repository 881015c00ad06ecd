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
};
inline constexpr int StripEventKindCount = 5;

// The figures the rules compare with. Where a figure is a choice of this decoder (not a rule of the
// simulator's own devices) the comment says "ours"; docs/instructor-guide.md lists them.
struct TDecodingRules {
  // A speed is above its limit when it exceeds the limit by more than the tolerance (a setting).
  // A run of rows above the limit is one event with its peak.

  // The safety device drops its hold on a red lamp (code 2) above this speed, in both its variants.
  double RedLampKmh = 20.0;
  // ... and on a red-yellow lamp (code 3) above this one: 60 km/h in the device of the ChS4, ChS4KVR,
  // ChS8 and M62; the VL80t's and VL82's device drops it above 50 (TRecorderModel).
  double RedYellowLampKmh = 60.0;

  // Emergency: the brake pipe falls to below this pressure (kgf/cm2) ...
  double EmergencyBelow = 2.0;
  // ... faster than this (kgf/cm2 a second). Ours: the fastest service application vents the
  // 20-litre equalizing reservoir through the brake valve's service orifice (d = 2.3) and the pipe
  // follows it; from a full main reservoir (10 kgf/cm2) that is 0.41 a second, from the charging
  // pressure 0.29. An emergency position, the safety device's valve or an open cock vent the pipe
  // itself, several times faster.
  double ServiceFastestRate = 0.5;
  // The strip gives whole seconds: a rate is taken over a window of rows at most this long, and
  // counted as (drop) / (seconds + 1), which is never above the true rate. Ours.
  int32_t RateWindowSeconds = 5;

  // Brake test on the move: the first service reduction of the brake pipe by at least this much
  // (kgf/cm2) after the speed first exceeds BrakeTestAboveKmh, within the distance set.
  double BrakeTestReduction = 0.5;
  double BrakeTestAboveKmh = 40.0;
  // A fall slower than this (kgf/cm2 a second) is a leak or an overcharge going off, not a brake
  // application. Ours: the slow service position (5A) empties the equalizing reservoir at about
  // 0.03 a second.
  double ServiceSlowestRate = 0.02;
  // A recorded pressure that rises by no more than this still continues a fall (the recorder
  // writes a row on other changes too, and the pipe wavers). Ours.
  double FallWaver = 0.02;

  // After the safety device's application the train counts as stopped when its speed falls to 0
  // without rising on the way by more than this (recorded km/h). Ours.
  int32_t StopRiseKmh = 2;
};
inline constexpr TDecodingRules DecodingRules{};

// What the header's locomotive line tells the rules.
struct TRecorderModel {
  const char* Name;     // as the header's third line names it after "Локомотив "
  int16_t Type;         // LocomotiveType
  double SpeedFactor;   // recorded speed / travel speed: the VL80t's and VL82's recorder is geared
                        // for a 1.5 times larger wheel (the strip's distance and time show it)
  double RedYellowLampKmh;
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
  double Distance = 0.0;   // m, of that row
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
};

// Decodes the strip's rows. Throws EStripError with the reader's text when a row is one the reader
// doubts (TStrip::UnsureRow): a list built on a misread number would be wrong.
TStripDecoding DecodeStrip(const TStrip& Strip, const TDecodingSettings& Settings = {});

// One line of the list: time, kilometre and text ("10:21:07  1,234 км  Превышение ...").
std::string StripEventLine(const TStripEvent& Event);
// The summary line: the count of events and of each kind.
std::string DecodingSummary(const TStripDecoding& Decoding);
// The list as `--report` prints it: one line an event, then the summary.
std::vector<std::string> DecodingReport(const TStripDecoding& Decoding);

// "10:21:07" of seconds since midnight; "1,234 км" of metres.
std::string ClockText(int32_t Seconds);
std::string KilometreText(double Metres);
