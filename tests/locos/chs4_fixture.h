// The ChS4 family as its tests see it: the ChS4 and the ChS4KVR for the model fixtures
// (tests/locos/model_fixture.h, cab_draw_log.h), and the step fixture both models' step tests run
// on, so the same set-up can be run on the ChS4 and the ChS4KVR side by side.
#pragma once

#include <cstdint>

#include "base/run_state.h"
#include "core/train_state.h"
#include "locos/chs4/chs4_family.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4kvr/chs4kvr_hooks.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tests/locos/cab_draw_log.h"
#include "tests/locos/model_fixture.h"

namespace chs4_test {

// A model of the family by its load and cab hooks. Load(M) loads any model of the family; the
// states of both are reset, since the family's step tests load either.
template <void (*LoadHook)(), void (*DrawHook)(int32_t, int32_t)>
struct TFamilyModel : loco_test::TTestedModel {
  static constexpr loco_test::TLoadLog Loads{.Tga = false};
  static void Load() { LoadHook(); }
  static void Load(const TChs4Model& M) { Chs4LoadModel(M); }
  static void DrawCab(int32_t Heading, int32_t Pitch) { DrawHook(Heading, Pitch); }
  static void ResetState() {
    ResetChs4State(Chs4State);
    ResetChs4State(Chs4kvrState);
  }
};
using TChs4 = TFamilyModel<Chs4Load, Chs4DrawCab>;
using TChs4kvr = TFamilyModel<Chs4kvrLoad, Chs4kvrDrawCab>;

using loco_test::HeldKeys;
using loco_test::LeftButton;
using loco_test::MouseX;
using loco_test::MouseY;

using Chs4Test = loco_test::TModelStepTest<TChs4>;

// The family's cab: the lamps and needles reach their targets in one frame.
template <class TModel>
class TFamilyCabTest : public cab_draw_log::TModelCabTest<TModel> {
 protected:
  void SetUp() override {
    cab_draw_log::TModelCabTest<TModel>::SetUp();
    ::Run.TicksPerSecond = 40;
    Train.LampFadeRate = 40;  // factor 1: every smoothed value reaches its target in one frame
  }
};

}  // namespace chs4_test
