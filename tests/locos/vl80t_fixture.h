// The VL80t as its step tests see it (tests/locos/model_fixture.h): its load, with the records its
// steps read that the load may not have registered yet (two sections, the main reservoir, two
// wheelsets), and its state reset.
#pragma once

#include <cstdint>

#include "core/air_tables.h"
#include "core/gear_tables.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl80t/vl80t_steps.h"
#include "tests/locos/model_fixture.h"

namespace vl80t_test {

inline constexpr int32_t MainReservoir = 8;

// The sections (feed switches 41 and 42, batteries 1501 and 1502), the main reservoir of 1800 L at
// 7.0 and two wheelsets, each only where the load has not registered it.
inline void AddStepRecords() {
  if (Gear.Sections.Count() < 1) AddSection(1, 41, 1501, 181111, 5'760'000, 11, 0).BatteryCharge = 5'760'000.0f;
  if (Gear.Sections.Count() < 2) AddSection(1, 42, 1502, 181112, 5'760'000, 12, 0).BatteryCharge = 5'760'000.0f;
  if (Air.VolumeIndex[MainReservoir] == 0) AddAirVolume(MainReservoir, 1800.0f, 7.0f);
  while (Gear.Wheelsets.Count() < 2) AddWheelset(0, 0, 880, 0, 0, 0, 0, 1, "", 1.0);
}

struct TVl80t : loco_test::TTestedModel {
  static void Load() {
    Vl80tLoad();
    AddStepRecords();
  }
  static void ResetState() { ResetVl80tStepState(); }
};

using Vl80tStepTest = loco_test::TModelStepTest<TVl80t>;

}  // namespace vl80t_test
