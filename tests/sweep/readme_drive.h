// The trainee guide's driving steps as the scripts a trainee's run plays through the program binary.
//
// Each locomotive's section of docs/trainee-guide.md carries, right after its numbered steps, a
// fenced block ```drive-<LocomotiveType> with the same steps one a line, which the README sweep
// (readme_sweep_test.cpp) reads from the guide itself, so the guide and the scripts cannot differ.
// The block's language, one step a line ("#" starts a comment; times in seconds, 40 ticks each):
//
//   press KEYS [S]            the keys held together (names as the key script's, joined by "+":
//                             Shift+L, Ctrl+Delete, Quote), 0.15 s unless S is given; then 0.25 s
//                             with nothing held
//   click X Y left|right [S]  the cursor at (X, Y) screen pixels, the button held 0.15 s unless S
//                             is given; then 0.4 s
//   click tripped left|right [S]  the same on the middle of every breaker the page shown now draws
//                             tripped (as tripped@ reads it), one after the other; none: nothing
//   wait S                    nothing held for S seconds
//   vigilance KEY S           from here on KEY pressed every S seconds (the alarm answered)
//   until COND [within S]     nothing held until COND holds, at most S seconds (120 unless given);
//                             not reached in time: the run fails
//   repeat until COND [max N] the steps up to the matching "end" again and again until COND holds
//   ...                       (looked at before each round), at most N rounds (50 unless given;
//   end                       after a round in which a way back ran they count afresh: the train
//                             starts over); still not holding after them: the run fails
//   if COND                   the steps up to the matching "end" only when COND holds now
//   ...
//   end
//   brake stop within M       the promise of the step that follows: from here the train stands
//                             within M metres (the strip's distance); checked at the run's end;
//                             the ways back armed before it are no longer looked at
//   on COND [max N]           a way back that reacts at any moment, from here to the "brake
//   ...                       stop" step (braking, a vented pipe only stops the train sooner):
//   end                       COND is looked at before every step and every half second of a
//                             wait (an until's, a repeat's), and whenever it holds its steps run
//                             there, then the script goes on where it was (an until's bound
//                             counts the time they took); its steps should leave COND false.
//                             Held more than N times (10 unless given): the run fails, and from
//                             then on it is no longer looked at. Its own steps are not
//                             interrupted by it or by another.
//
// COND is WHAT OP VALUE with OP one of >= <= > < == != and WHAT one of: speed (km/h, the strip's
// last row: the recorder), pipe (bar, the strip's brake-pipe pressure), angle@X,Y (degrees the
// picture drawn last over the screen point (X, Y) is turned by in the frame shown now: a cock's
// handle; no picture there reads as 1000), tripped@X,Y (1 when the picture drawn last over the
// point is a breaker's tripped mark or a breaker drawn with its handle down, else 0), lit@X,Y,Z
// (1 when the cab's part placed at (X, Y, Z) metres, a lamp, is drawn at more than half its
// brightness, else 0), number@X,Y (the first number of the text drawn last starting at the screen
// point (X, Y), give or take 2 pixels: "КМЭ 12" at the top of the cab view reads 12; no such text
// reads as 1000), stall (the seconds since the strip's speed last rose to a new high, counted
// afresh when the "on" step is reached and after every way back: a train that gathers no speed
// while notched; read by a run only), frame@X,Y,Z (the frame the cab's part placed there is drawn
// in: a dial that shows a switch's state; no part there reads as 1000), turn@X,Y,Z (the degrees the
// cab's part placed there, a needle, is drawn turned by about its axle: the tap pointer; no part
// there reads as 1000), still@X,Y,Z (the seconds keys have been held by "press" steps since the
// needle placed there last turned, looked at as each press ends: in a notching loop, the seconds
// of the controller at raise with the tap pointer standing; counted afresh like stall, for the
// "on" steps only), gauge@NAME (what the trainee reads off the dial whose face is printed with
// NAME: its drawn needle's turn read on that face's printed scale; NAME is the printed name before
// its comma, a space written "_": gauge@ТЦ, gauge@ТЭД_1, gauge@сеть_=; the block's locomotive's
// cab must print it, or the block does not read; no needle drawn there reads as 1000).
// tripped@X,Y and lit@X,Y,Z alone mean "... != 0".
//
// At night a page is dark but for the light round the cursor (the night picture laid over it, its
// middle on the cursor). A point it leaves under half its light is not seen: angle@ reads 1000 and
// tripped@ 0 there, and the run, as the trainee does, first moves the cursor over such a point and
// looks again; "click tripped" passes the cursor over the page's breakers the light has not shown
// yet, one after the other. By day neither moves the cursor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/cab_dials.h"

namespace sweep {

struct TCondition {
  enum TWhat { Speed, Pipe, Angle, Tripped, Lit, Number, Stall, Frame, Turn, Still, Gauge } What = Speed;
  int32_t X = 0, Y = 0;          // angle@X,Y, tripped@X,Y, number@X,Y
  double PartX = 0, PartY = 0, PartZ = 0;  // lit@X,Y,Z, frame@X,Y,Z, turn@X,Y,Z, still@X,Y,Z; gauge@'s pivot
  // gauge@NAME: the name as written, and once found on the cab's board (ResolveGauges) its face's
  // printed scale and how its needle turns; Found false: read as 1000.
  std::string Face;
  bool Found = false;
  sample::TDialScale Scale;
  bool TurnsAboutY = false;
  std::string Op;
  double Value = 0.0;
};

struct TStep {
  // Look is no line of the language: a test puts it among the steps to keep the frame and the
  // strip's last row at that moment (TDriveResult::Looks); it takes no time.
  enum TKind { Press, Click, ClickTripped, Wait, Vigilance, Until, Repeat, If, BrakeStop, On, Look } Kind = Wait;
  std::vector<std::string> Keys;  // press, vigilance
  int32_t X = 0, Y = 0;           // click
  std::string Button;             // click, click tripped
  int Ticks = 0;                  // press, click: held; wait, vigilance: period; until: bound
  TCondition Condition;           // until, repeat, if, on
  int MaxRounds = 0;              // repeat; on: the times it may hold
  double Metres = 0.0;            // brake stop within
  std::vector<TStep> Inner;       // repeat, if, on
  int Line = 0;                   // in the block, for messages
  std::string Text;               // the line as written
};

// Parses a block's steps; false with Error naming the line on the first bad one.
bool ParseDriveSteps(const std::string& Text, std::vector<TStep>& Steps, std::string& Error);

// Finds each gauge@NAME of Steps on the board the sample prints in LocomotiveType's cab; false with
// Error naming the first line whose face is not there.
bool ResolveGauges(std::vector<TStep>& Steps, int32_t LocomotiveType, std::string& Error);

// Every ```drive-<type> block of Readme, by locomotive type (its gauges found on that type's cab);
// false with Error on the first bad block.
bool ReadmeDriveScripts(const std::string& Readme, std::map<int32_t, std::vector<TStep>>& Scripts,
                        std::string& Error);

// The value of Condition's subject in a strip's last row and a frame's draw log; Pictures: the file
// each picture handle shows (the live run's "pictures" answer), for tripped@.
struct TShown {
  double SpeedKmh = 0.0, PipeBar = 0.0, DistanceMetres = 0.0;
};
using TPictureFiles = std::map<uint32_t, std::string>;
double ConditionValue(const TCondition& Condition, const TShown& Strip, const std::vector<std::string>& Frame,
                      const TPictureFiles& Pictures = {});
bool ConditionHolds(const TCondition& Condition, double Value);
// The middles of the breakers a frame draws tripped, as tripped@ reads them, in drawing order.
std::vector<std::pair<int32_t, int32_t>> TrippedBreakers(const std::vector<std::string>& Frame,
                                                         const TPictureFiles& Pictures);
// Whether the night leaves the point (X, Y) of the page too dark to be seen (the cursor elsewhere).
bool HiddenByNight(const std::vector<std::string>& Frame, const TPictureFiles& Pictures, int32_t X, int32_t Y);
// The middles of every breaker a frame draws, tripped or not, in drawing order.
std::vector<std::pair<int32_t, int32_t>> BreakerMiddles(const std::vector<std::string>& Frame,
                                                        const TPictureFiles& Pictures);

// One strip row's fields as the recorder writes them.
struct TStripRow {
  double DistanceMetres = 0.0;
  int SpeedKmh = 0;
  double PipeBar = 0.0;
  int Seconds = 0;  // the time of day
  int Hold = 0;     // the safety device's hold, 0/1
  int Mark = 0;     // 0 none, 1 curve, 2 signal
};
std::vector<TStripRow> ReadStripRows(const std::filesystem::path& StripsFolder);
// The rows of the strip a run is writing, read on from where the last Update stopped.
struct TStripTail {
  void Update(const std::filesystem::path& StripsFolder);
  std::vector<TStripRow> Rows;
  std::filesystem::path File;
  size_t Offset = 0;
  int Lines = 0;
};

// What a Look step saw: the tick, the strip's last row and the frame drawn after the tick.
struct TLooked {
  int64_t Tick = 0;
  TShown Strip;
  std::vector<std::string> Frame;
};

struct TDriveResult {
  std::vector<std::string> Failures;  // steps not reached, the promise not kept, errors of the run
  int TopKmh = 0;
  int FinalKmh = -1;
  double BrakeAtMetres = -1.0;    // where "brake stop within" was reached: the strip's first row after it
  int64_t BrakeRow = -1;          // the index of that row
  double BrakeWithinMetres = 0.0;
  double StopAtMetres = -1.0;     // the strip's last distance
  // The strip's times (seconds of the day) of the first row moving, the first at 40 km/h or more,
  // the row the brake step saw and the first standing after it; -1: none.
  int MovedAtSeconds = -1, FortyAtSeconds = -1, BrakeAtSeconds = -1, StoppedAtSeconds = -1;
  int BrakeAtKmh = -1;  // the speed the brake step saw
  // The strip's lowest brake pipe once first charged (4.5 bar) and before the brake step; -1: none.
  double LowestPipeBar = -1.0;
  std::string Profile;            // the speeds, one row in twenty, for a failure's report
  // The run's input as it was played: the key-script lines sent, in order, and the last tick the
  // steps filled. A key script that replays the same run (a run read on the wall clock, which
  // cannot be looked at as it goes, plays it).
  std::string Script;
  int64_t Ticks = 0;
  std::vector<TLooked> Looks;  // one per Look step played
  int WaysBack = 0;  // times an "on" handler's steps ran
  // The strip's row count as each way back's steps ended, and the time (seconds of the day) of
  // the first row after the last one that ended before the train first reached 40 km/h; -1: none.
  std::vector<int64_t> WayBackEndRows;
  int WayBackBeforeFortyEndedAtSeconds = -1;
};

// How a run is played beyond its steps.
struct TDriveOptions {
  // A trainee's pace: each wait (a "wait", the pause after a press or a click) stretched by a
  // factor drawn at random within [PaceLow, PaceHigh] from PaceSeed; 0: played as written. Holds
  // stay as written: they count the positions a handle steps through, which the guide names.
  uint32_t PaceSeed = 0;
  double PaceLow = 0.8, PaceHigh = 2.0;
  // Planted for the program (its TESSAROTH_TRIP), unknown to the steps: "ELEMENT@TICK"; "": none.
  std::string Trip;
};

// Plays Steps on the program Program (the headless cabsim) in the world folder Root (already written,
// its Settings.ini set), in lockstep, its random draws from Seed; a run longer than MaxTicks ends.
TDriveResult DriveProgram(const std::vector<TStep>& Steps, const std::string& Program,
                          const std::filesystem::path& Root, int Seed, int64_t MaxTicks,
                          const TDriveOptions& Options = {});

}  // namespace sweep
