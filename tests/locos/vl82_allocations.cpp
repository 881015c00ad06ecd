// The VL82's stage hooks allocate nothing once they have run: the apparatus, pneumatic, per-tick
// and per-second steps, called again and again on the loaded model, cold, readied and with every
// element live and full air. The program counts through allocation_counter.cpp, which replaces the
// global operator new, so it is a test program of its own (vl82_alloc_tests).
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "tests/locos/allocation_counter.h"
#include "tests/locos/vl82_fixture.h"

namespace vl82_test {
namespace {

using alloc_count::Counting;
using alloc_count::TStart;

struct TAllocCase {
  const char* Name;
  TStart Start;
};
void PrintTo(const TAllocCase& C, std::ostream* Out) { *Out << C.Name; }

const TAllocCase AllocCases[] = {{"Cold", TStart::Cold}, {"Ready", TStart::Ready}, {"AllLive", TStart::AllLive}};

struct THook {
  const char* Name;
  void (*Step)();
  int Calls;  // as many as an hour's few seconds give each stage
};
const THook Hooks[] = {
    {"Vl82StepApparatus", Vl82StepApparatus, 400},
    {"Vl82StepPneumatics", Vl82StepPneumatics, 400},
    {"Vl82StepPerTick", Vl82StepPerTick, 1600},
    {"Vl82StepPerSecond", Vl82StepPerSecond, 400},
};

class Vl82Allocations : public loco_test::TModelStepTest<TVl82>,
                        public ::testing::WithParamInterface<TAllocCase> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TVl82>::SetUp();
    SetSoundBackend(&alloc_count::NoAudioDevice);
    Load();
    while (World.InstructorEvents.Count() < 70) World.InstructorEvents.Append();
    if (GetParam().Start == TStart::Cold) return;
    Vl82PrepareToRun();
    ApplyRequests();
    if (GetParam().Start == TStart::Ready) return;
    // Every element fed, carrying current and closed; every cock open; full air, the safety
    // valve blowing; a braking driver, the slash key held and the train at 70 km/h.
    alloc_count::EverythingLive(6.0f);
    for (TCock& c : Air.Cocks) c.Position = 1;
    VolumeById(8).Pressure = 10.5f;
    for (TBreaker& b : Cab.Breakers) b.On = 1;
    for (TSwitch& s : Cab.Switches) s.Position = 1;
    CabControls.Valve395Position = 5;
    CabControls.Valve254Position = -1;
    Vl82.SlashKeyHeld = 1;
    Vl82.ControllerPos = 20;
    Train.Velocity = 70 / 3.6;
    Train.SpeedMs = 70 / 3.6;
    Train.SpeedKmh = 70;
    World.AlsnCode = 2;
  }
  void TearDown() override {
    Counting = false;
    loco_test::TModelStepTest<TVl82>::TearDown();
  }
};

TEST_P(Vl82Allocations, StageHooksAllocateNothingAfterTheirFirstCall) {
  alloc_count::ExpectHooksAllocateNothing(std::span<const THook>(Hooks), [](const THook& h) { h.Step(); });
}

INSTANTIATE_TEST_SUITE_P(States, Vl82Allocations, ::testing::ValuesIn(AllocCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace vl82_test
