// The VL82's apparatus, per-tick and per-second steps allocate nothing once they have run, called
// again and again on the loaded model, cold and with every element live and carrying current. A
// test program of its own (vl82_alloc_tests): it counts through a replaced global operator new
// (tests/locos/allocation_counter.h).
#include <cstdint>
#include <ostream>
#include <string>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/world_state.h"
#include "tests/locos/allocation_counter.h"
#include "tests/locos/vl82_fixture.h"

namespace vl82_test {
namespace {

using allocation_counter::Counting;

struct TAllocCase {
  const char* Name;
  bool AllLive;
};
void PrintTo(const TAllocCase& C, std::ostream* Out) { *Out << C.Name; }
const TAllocCase AllocCases[] = {{"Cold", false}, {"AllLive", true}};

struct THook {
  const char* Name;
  void (*Step)();
  int Calls;  // as many as an hour's few seconds give each stage
};
const THook Hooks[] = {
    {"Vl82StepApparatus", Vl82StepApparatus, 400},
    {"Vl82StepPerTick", Vl82StepPerTick, 1600},
    {"Vl82StepPerSecond", Vl82StepPerSecond, 400},
};

class Vl82Allocations : public loco_test::TModelStepTest<TVl82>, public ::testing::WithParamInterface<TAllocCase> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TVl82>::SetUp();
    // The recorder writes strings down; this device does nothing and is open, so the steps' sound
    // calls go all the way to it.
    SetSoundBackend(&allocation_counter::NoAudioDevice);
    Load();
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    if (!GetParam().AllLive) return;
    // Every element live, carrying current and closed (every latch, group and coil acts); full
    // air; the motors loaded; an AC contact wire; the controller notched.
    for (TCircuitElement& e : Circuit.Elements) {
      e.Potential = 1;
      e.ReturnState = rsLoad;
      e.Closed = 1;
    }
    for (TAirVolume& v : Air.AirVolumes) v.Pressure = 6.0f;
    for (TWheelset& w : Gear.Wheelsets) w.MotorCurrent = 400.0f;
    for (TSection& s : Gear.Sections) s.ConnectionMode = 1;
    World.ContactVoltage = 29.0;
    Vl82.ControllerPos = 20;
  }
  void TearDown() override {
    Counting = false;
    loco_test::TModelStepTest<TVl82>::TearDown();
  }
};

TEST_P(Vl82Allocations, StageHooksAllocateNothingAfterTheirFirstCall) {
  for (const THook& h : Hooks) h.Step();  // a first call may set up what it keeps
  for (const THook& h : Hooks) EXPECT_EQ(allocation_counter::AllocationsOf(h.Calls, h.Step), 0) << h.Name;
}

INSTANTIATE_TEST_SUITE_P(States, Vl82Allocations, ::testing::ValuesIn(AllocCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace vl82_test
