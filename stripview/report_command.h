// `stripview --report FILE`: the decoding of one strip on standard output, for an instructor who
// decodes a folder of runs in a script. Free of Qt: the program runs it before any window exists.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "stripview/strip_decoding.h"

// The decoding settings an instructor may give on the command line, before the file:
// --tolerance KMH (overspeed tolerance) and --brake-test-km KM (where the brake test must have come).
// Takes them out of Args; false, with the reason in Error, for an option without a sound value.
bool TakeDecodingOptions(std::vector<std::string>& Args, TDecodingSettings& Settings, std::string& Error);

// Whether the arguments (without the program's name) ask for the report.
bool AsksForReport(const std::vector<std::string>& Args);

// Runs the report on the arguments (without the program's name): one line an event, then the
// summary, on Out. Returns 0 when the strip was read, whether or not it holds events; 1, with the
// reason on Err, when it cannot be read or decoded; 2 when the command line is not understood.
int RunReport(std::vector<std::string> Args, std::ostream& Out, std::ostream& Err);
