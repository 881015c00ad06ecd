// The M62 as its tests see it (tests/locos/model_fixture.h): its hooks, its loads written down
// labelled from handle 101, every picture 64 x 64, and the panel's lamp writes recorded.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/load_errors.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/air.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/world_state.h"
#include "locos/m62/m62_cab.h"
#include "locos/m62/m62_controls.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_load.h"
#include "locos/m62/m62_state.h"
#include "tests/locos/model_fixture.h"

namespace m62_test {

// Pairs of line and state in the order written. It is inline so that the test files including this
// header share one log.
inline std::vector<std::pair<int32_t, int32_t>> LampWrites;

// Ties the M62's own functions to the names the shared test templates call. Handles are dealt out
// in load order, so the first file loaded is 101 and tests can work out any other from its place.
struct TM62 : loco_test::TTestedModel {
  static constexpr loco_test::TLoadLog Loads{.Labelled = true, .FirstHandle = 101};
  static void Load() { M62Load(); }
  static void DrawCab(int32_t Heading, int32_t Pitch) { M62DrawCab(Heading, Pitch); }
  static void ResetState() { ResetM62State(); }
  static void Bind() {
    LampWrites.clear();
    // The record is cleared before the size is set, so the fields no test names are zero instead
    // of left over.
    GetTextureInfo = [](TTextureInfo* Info, uint32_t) {
      *Info = TTextureInfo{};
      Info->Width = 64;
      Info->Height = 64;
    };
    M62LampOutput = [](int32_t Line, int32_t State) { LampWrites.emplace_back(Line, State); };
  }
  // The real output goes back in, so nothing after the test writes to the log.
  static void Unbind() { M62LampOutput = SetLptOutput; }
};

using loco_test::HeldKeys;
using loco_test::Loaded;

using M62Test = loco_test::TModelStepTest<TM62>;

}  // namespace m62_test
