// The VL82 as its tests see it (tests/locos/model_fixture.h, cab_draw_log.h): its load, cab and
// state reset.
#pragma once

#include <cstdint>

#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_load.h"
#include "locos/vl82/vl82_state.h"
#include "tests/locos/cab_draw_log.h"
#include "tests/locos/model_fixture.h"

namespace vl82_test {

struct TVl82 : loco_test::TTestedModel {
  static void Load() { Vl82Load(); }
  static void DrawCab(int32_t Heading, int32_t Pitch) { Vl82DrawCab(Heading, Pitch); }
  static void ResetState() { ResetVl82State(); }
};

using Vl82LoadTest = loco_test::TModelLoadTest<TVl82>;
using loco_test::Loaded;

}  // namespace vl82_test
