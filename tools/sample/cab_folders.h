// The sample world's cab folders: each model's folder of its own shared instruments and the speed
// recorder its cab draws, taken from the model's cab code, so that the face printed for the folder
// is the instrument whose needle the cab turns.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sample/instruments.h"

namespace sample {

struct TModelCabFolder {
  int32_t LocomotiveType;
  TCabFolder Cab;
};

// The six models in the order of the generator, with the sample's LocNum "001".
const std::vector<TModelCabFolder>& SampleCabFolders();

}  // namespace sample
