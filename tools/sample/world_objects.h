// Sample data of the placed objects whose frame the world drawing chooses: the level crossing
// (frame 1 with a car on it), the track worker (frame 1 stepped off the track for the horn), the
// signalman (his flag up on the odd blink frames) and the two-frame boards. Called by
// make-sample-world after the plain models are written; these replace them.
#pragma once

#include <filesystem>

namespace sample {

void WriteAnimatedObjects(const std::filesystem::path& Root);

}  // namespace sample
