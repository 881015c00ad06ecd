// Sample data of the shared cab instruments, exterior parts and running gear: the speedometer-
// recorder, the cab-signal unit and its five lamps, the brake valves and their cocks, the EPK with
// its key in two positions, wheelsets with brake shoes and both pantograph types. Each model's parts
// sit where the drawing procedures place and turn them, so needles, hands, pens, handles, keys and
// arms move visibly; the moving parts take solid colours from patches along the bottom of their
// picture. Called by make-sample-world after the plain models are written; these replace them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sample {

// Folders is the list of cab folders ("Data\chs4\001\") that get their own recorder, valves and EPK.
void WriteSharedInstruments(const std::filesystem::path& Root, const std::vector<std::string>& Folders);

}  // namespace sample
