// The element table's zero record stands for every id without an element (on some models it is
// the return node itself), so no model may write into it: after a load, the ready-to-run preset
// and an hour of stage hooks it is exactly as it was in the empty table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/settings.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/loco_hooks.h"
#include "core/stage_requests.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "locos/loco_models.h"
#include "tests/locos/chs4_fixture.h"
#include "tests/locos/chs8_fixture.h"
#include "tests/locos/m62_fixture.h"

namespace {

// The zero record's every field as text, for an exact comparison with a readable failure. Where
// no element carries the ground id the zero record is the return node, which every solve marks as
// the return side: its return state is then the solver's, not a write by a model.
std::string RecordText(const TCircuitElement& e) {
  const bool ground = !ElementExists(Circuit.GroundId);
  std::string out = std::to_string(e.Id) + " p" + std::to_string(e.Potential) + " r" +
                    (ground ? "ground" : std::to_string(e.ReturnState)) + " L" + std::to_string(e.LoadWeight) + " c" +
                    std::to_string(e.Closed) + " ^" + std::to_string(e.Parent) + " +" +
                    std::to_string(e.CloseCoil) + " -" + std::to_string(e.OpenCoil) + " k" +
                    std::to_string(e.ClickVolume) + " m" + std::to_string(e.ControlId) + " u" +
                    std::to_string(e.Manual) + " mask";
  for (int32_t p = -2; p <= 9; ++p) out += std::to_string(e.PositionMask[p]);
  return out;
}
std::string ZeroRecord() { return RecordText(Circuit.Elements[0]); }
std::string Untouched() { return RecordText(TCircuitElement{}); }

// The hooks of the model of Type over one simulated hour, as the simulation thread's stages call
// them: the controls and the per-tick step every tick, stage B (the solve, which runs the apparatus
// and pneumatics steps) every fourth tick after the requests the ticks posted, the per-second step
// every 40th tick.
void RunAnHourOfHooks(int16_t Type) {
  const auto saved = LocoModels;
  InstallLocoHooks();
  Cfg.LocomotiveType = Type;
  const TLocoHooks& hooks = FindLocoModel(Type)->Hooks;
  hooks.PrepareToRun();
  ApplyStageRequests(TStageQueue::A);
  ApplyStageRequests(TStageQueue::B);
  constexpr int32_t TicksPerSecond = 40, Hour = 3600 * TicksPerSecond;
  for (int32_t tick = 0; tick < Hour; ++tick) {
    hooks.ProcessControls();
    if (tick % TicksPerSecond == 0) {
      ApplyStageRequests(TStageQueue::A);
      hooks.StepPerSecond();
    }
    if (tick % 4 == 0) {
      ApplyStageRequests(TStageQueue::B);
      StepCircuits();
    }
    hooks.StepPerTick();
  }
  LocoModels = saved;
  Cfg.LocomotiveType = 0;
}

}  // namespace

namespace chs4_test {
namespace {

using Chs4ZeroRecord = Chs4Test;

TEST_F(Chs4ZeroRecord, AnHourOfStepsLeavesItAsLoaded) {
  const struct {
    const char* Name;
    TChs4Model (*Model)();
    int16_t Type;
  } models[] = {{"ChS4", Chs4Model, LocoChs4}, {"ChS4KVR", Chs4kvrModel, LocoChs4kvr}};
  for (const auto& m : models) {
    SCOPED_TRACE(m.Name);
    ResetAll();
    Load(m.Model());
    EXPECT_EQ(ZeroRecord(), Untouched()) << "after the load";
    RunAnHourOfHooks(m.Type);
    EXPECT_EQ(ZeroRecord(), Untouched()) << "after the hour";
  }
}

}  // namespace
}  // namespace chs4_test

namespace m62_test {
namespace {

using M62ZeroRecord = M62Test;

TEST_F(M62ZeroRecord, AnHourOfStepsLeavesItAsLoaded) {
  Load();
  EXPECT_EQ(ZeroRecord(), Untouched()) << "after the load";
  RunAnHourOfHooks(LocoM62);
  EXPECT_EQ(ZeroRecord(), Untouched()) << "after the hour";
}

}  // namespace
}  // namespace m62_test

namespace chs8_test {
namespace {

using Chs8ZeroRecord = loco_test::TModelStepTest<TChs8>;

TEST_F(Chs8ZeroRecord, AnHourOfStepsLeavesItAsLoaded) {
  Load();
  EXPECT_EQ(ZeroRecord(), Untouched()) << "after the load";
  RunAnHourOfHooks(LocoChs8);
  EXPECT_EQ(ZeroRecord(), Untouched()) << "after the hour";
}

}  // namespace
}  // namespace chs8_test
