// The sample route's railway around the train: the signals of both tracks and the scenario
// "sample1.scn" with the model and texture of its own object kind.
#pragma once

#include <filesystem>

namespace sample {

// routes\sample\svetofor1.dat and svetofor2.dat under Root.
void WriteRouteSignals(const std::filesystem::path& Root);
// routes\sample\scenaries\sample1.scn and the files of its [ref] kind under Root.
void WriteSampleScenario(const std::filesystem::path& Root);

}  // namespace sample
