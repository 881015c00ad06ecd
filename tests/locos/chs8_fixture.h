// The ChS8 as its tests see it: the model description for the load and draw-log fixtures
// (tests/locos/model_fixture.h, cab_draw_log.h).
#pragma once

#include <cstdint>

#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_state.h"
#include "tests/locos/cab_draw_log.h"
#include "tests/locos/model_fixture.h"

namespace chs8_test {

struct TChs8 : loco_test::TTestedModel {
  static void Load() { Chs8Load(); }
  static void DrawCab(int32_t Yaw, int32_t Pitch) { Chs8DrawCab(Yaw, Pitch); }
  static void ResetState() { ResetChs8State(); }
};

using Chs8LoadTest = loco_test::TModelLoadTest<TChs8>;

}  // namespace chs8_test
