#include "tools/sample/cab_folders.h"

#include "locos/chs4/chs4_load.h"
#include "locos/chs8/chs8_cab.h"
#include "locos/m62/m62_cab.h"
#include "locos/vl80t/vl80t_cab.h"
#include "locos/vl82/vl82_cab.h"

namespace sample {

const std::vector<TModelCabFolder>& SampleCabFolders() {
  // The ChS4KVR's cab is the ChS4's drawing with its own data: the same recorder.
  static const std::vector<TModelCabFolder> folders = {
      {523, {"Data\\chs4\\001\\", Chs4SpeedRecorderKind}},   {524, {"Data\\chs4kvr\\001\\", Chs4SpeedRecorderKind}},
      {812, {"Data\\chs8\\001\\", chs8_cab::SpeedRecorderKind}}, {882, {"Data\\vl82\\001\\", Vl82SpeedRecorderKind}},
      {880, {"Data\\vl80t\\001\\", Vl80tSpeedRecorderKind}},  {1462, {"Data\\m62\\001\\", M62SpeedRecorderKind}},
  };
  return folders;
}

}  // namespace sample
