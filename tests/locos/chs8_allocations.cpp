// The ChS8's stage hooks allocate nothing once they have run: the apparatus, pneumatic, per-tick
// and per-second steps, called again and again on the loaded model, cold, readied and with every
// element live (the drives turning, the trains at speed, the mishap's button held under load). The
// program counts through allocation_counter.cpp, which replaces the global operator new, so it is a
// test program of its own (chs8_alloc_tests).
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "tests/locos/allocation_counter.h"
#include "tests/locos/chs8_fixture.h"

namespace chs8_test {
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
  int Calls;  // as many as a few of an hour's seconds give each stage
};
const THook Hooks[] = {
    {"Chs8StepApparatus", Chs8StepApparatus, 400},
    {"Chs8StepPneumatics", Chs8StepPneumatics, 400},
    {"Chs8StepPerTick", Chs8StepPerTick, 1600},
    {"Chs8StepPerSecond", Chs8StepPerSecond, 400},
};

class Chs8Allocations : public loco_test::TModelStepTest<TChs8>, public ::testing::WithParamInterface<TAllocCase> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TChs8>::SetUp();
    SetSoundBackend(&alloc_count::NoAudioDevice);
    Load();
    if (GetParam().Start == TStart::Cold) return;
    Chs8PrepareToRun();
    ApplyRequests();
    if (GetParam().Start == TStart::Ready) return;
    alloc_count::EverythingLive(6.0f);
    for (int32_t cock : {10041, 10042}) CockById(cock).Position = 1;
    VolumeById(15801).Pressure = 4.5f;
    VolumeById(15901).Pressure = 0.5f;
    VolumeById(15802).Pressure = 0.5f;
    VolumeById(15902).Pressure = 4.5f;
    for (int32_t s = 1; s <= 2; ++s) Gear.Sections[s].TapPosition = 10.0f;
    for (TWheelset& w : Gear.Wheelsets) w.MotorCurrent = 1500.0f;
    for (TBogie& b : Gear.Bogies) b.MotorsOff = 1;
    SwitchById(26901).Position = 1;
    SwitchById(26902).Position = 1;
    Train.Velocity = 70 / 3.6;
    Train.SpeedMs = 70 / 3.6;
    Train.SpeedKmh = 70;
    Train.VelocityKmh = 70;
  }
  void TearDown() override {
    Counting = false;
    loco_test::TModelStepTest<TChs8>::TearDown();
  }
};

TEST_P(Chs8Allocations, StageHooksAllocateNothingAfterTheirFirstCall) {
  alloc_count::ExpectHooksAllocateNothing(std::span<const THook>(Hooks), [](const THook& h) { h.Step(); });
}

INSTANTIATE_TEST_SUITE_P(Starts, Chs8Allocations, ::testing::ValuesIn(AllocCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace chs8_test
