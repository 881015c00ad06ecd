// Each sample cab's board by the locomotive it belongs to, and what a needle drawn on one of its
// faces reads there: the faces the trainee reads, for the tests that read them as a trainee does.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sample/cab_dials.h"

namespace sample {

// The board the sample world prints in LocomotiveType's cab (its dial faces, lamps and their
// names); empty for a type the sample has no cab of.
std::vector<TBoardItem> CabBoardItems(int32_t LocomotiveType);

// The value a needle turned by Turn degrees points at on a face printed with Scale (the cab's own
// turn, Base - PerUnit x value, read back).
double DialReading(const TDialScale& Scale, double Turn);

}  // namespace sample
