// The speed-recorder strip: a Windows-1251 text file under strips\ that records the run the way a
// locomotive's recorder tape does. Six header lines name the run, one row of eight ";"-terminated
// fields follows whenever a recorded value changes (at most ten per simulated second), and two
// trailer lines give the energy used, the active faults and the jumpers. stripview reads it, so
// every byte here is fixed: the header's sixth line and the faults line begin with 0xCD, the
// energy line with 0xD0, and a row with a digit or "-".
//
// The formatting is done by functions of plain values; WriteStripHeader, WriteStripRecord and
// WriteStripTrailer feed them from the run's state.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/strip_state.h"

// Back to the start-of-run state; closes a strip file left open.
void ResetStripState();

// --- Formatting -----------------------------------------------------------------------------

// Date and time as the file name and the first header line show them, "." as both separators:
// "14.12.2024" and "9.05.07" (day.month.year, hours without a leading zero).
std::string StripDateText(const std::tm& Now);
std::string StripTimeText(const std::tm& Now);
// "strips\<date>_<time>.dat"; a later copy of the same second "strips\<date>_<time>_<Copy>.dat".
std::string StripFileName(const std::tm& Now, int32_t Copy = 1);

struct TStripHeader {
  std::string Date, Time;  // as StripDateText, StripTimeText
  std::string StudentName;
  int16_t LocomotiveType = 0;
  int32_t WagonsAmount = 0;
  std::string RoutePath;
  int32_t Route = 0;
  int32_t StartCoordinate = 0;  // line coordinate of the start segment
  int32_t Scenery = 0;
  std::string SceneryName;
};

// The six header lines (UTF-8, without line ends).
std::vector<std::string> StripHeaderLines(const TStripHeader& Header);

// The values a row compares and records, as measured at a 0.1-s step.
struct TStripSample {
  double Speed = 0.0;  // km/h, the recorder's wheel speed
  uint8_t EpkHold = 0;
  uint8_t AlsnLamp = 0;
  float Pressure = 0.0f;
  int32_t Mark = 0;
  int16_t SpeedLimit = 0;
};

// Whether a row is due: forced, or a recorded value moved away from the last row (the speed by more
// than WheelRatio, the pressure by more than 0.05), or the clock is in minute 29 of its hour.
bool StripRowDue(const TStripSample& Now, const TStripRecord& Last, bool Force, double WheelRatio,
                 int32_t ClockMinute);
TStripRecord MakeStripRow(const TStripSample& Now, double Distance, int32_t DistanceOffset,
                          double TimeOfDay);
// "Distance;Speed;EpkHold;AlsnLamp;Time;Pressure;Mark;SpeedLimit;"
std::string FormatStripRow(const TStripRecord& Row);

struct TStripFault {
  int32_t Kind = 0;  // 0 break, 1 short, 2 earth, 3 leak
  int32_t Id = 0;    // element, or volume for a leak
  int32_t Delay = 0; // seconds until it acts; listed only once acting
};
struct TStripJumper {
  int32_t Wire1 = 0, Wire2 = 0;
};

// "Расход эл.эн. <section energies, each followed by a blank>кВт/ч"
std::string StripEnergyLine(const std::vector<double>& SectionEnergies);
// "Неисправности:<faults> Перемычки:<jumpers>"
std::string StripFaultsLine(const std::vector<TStripFault>& Faults,
                            const std::vector<TStripJumper>& Jumpers);

// A real with exactly three decimals, "." as decimal point; a value that rounds to zero has no
// sign, and a value that is not finite is written as 0.
std::string FixedThree(double Value);

// --- The file -------------------------------------------------------------------------------

// Creates the strips folder when missing and the file PathText names (relative to the data root).
// False, with a load error, when it cannot be created or already exists: a strip on disk is never
// overwritten. No strip is written then.
bool OpenStripFile(const std::string& PathText);
// How many runs started in one second may each write a strip.
inline constexpr int32_t MaxStripCopies = 100;
// Creates the strip of a run started at Now under the first free name of that second (two runs
// started together keep a strip each) and returns that name; empty, with a load error, when none
// could be created.
std::string OpenNewStripFile(const std::tm& Now);
bool StripFileOpen();
// Writes one line (UTF-8, converted to Windows-1251) and flushes it, so a run that dies loses at
// most the row in progress.
void WriteStripLine(std::string_view Text, bool LineEnd = true);
void CloseStripFile();

// --- The run's strip --------------------------------------------------------------------------

// Creates the file named after the current local time and writes the header.
void WriteStripHeader();
// Every 0.1 s while a strip is written: at most one row.
void WriteStripRecord();
// At a normal exit: the trailer, then the file is closed.
void WriteStripTrailer();
