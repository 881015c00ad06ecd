// The VL80t's stage hooks allocate nothing once they have run: the apparatus, pneumatic, per-tick
// and per-second steps, called again and again on the loaded model, cold and with every element
// live, the machines running and the tap changers moving. The program counts through
// allocation_counter.cpp, which replaces the global operator new, so it is a test program of its
// own (vl80t_alloc_tests).
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "tests/locos/allocation_counter.h"
#include "tests/locos/vl80t_fixture.h"

using alloc_count::Counting;

namespace vl80t_test {
namespace {

struct THook {
  const char* Name;
  void (*Step)();
  int Calls;
};
const THook Hooks[] = {
    {"Vl80tStepApparatus", Vl80tStepApparatus, 400},
    {"Vl80tStepPneumatics", Vl80tStepPneumatics, 400},
    {"Vl80tStepPerTick", Vl80tStepPerTick, 1600},
    {"Vl80tStepPerSecond", Vl80tStepPerSecond, 400},
};

class Vl80tAllocations : public Vl80tStepTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Vl80tStepTest::SetUp();
    SetSoundBackend(&alloc_count::NoAudioDevice);
    Load();
    if (!GetParam()) return;
    // Every element fed, carrying current and closed (both drives turn, so the taps stay put and
    // every group is set); breakers on; the reservoir full; motors loaded.
    alloc_count::EverythingLive(8.0f);
    for (TBreaker& b : Cab.Breakers) b.On = 1;
    Gear.Sections[1].TapPosition = Gear.Sections[2].TapPosition = 12.4f;
    for (TWheelset& w : Gear.Wheelsets) w.MotorCurrent = 400.0f;
    Gear.Sections[1].LineVoltage = Gear.Sections[2].LineVoltage = 25.0;
  }
  void TearDown() override {
    Counting = false;
    Vl80tStepTest::TearDown();
  }
};

TEST_P(Vl80tAllocations, StageHooksAllocateNothingAfterTheirFirstCall) {
  alloc_count::ExpectHooksAllocateNothing(std::span<const THook>(Hooks), [](const THook& h) { h.Step(); });
}

INSTANTIATE_TEST_SUITE_P(Starts, Vl80tAllocations, ::testing::Values(false, true),
                         [](const auto& Info) { return std::string(Info.param ? "AllLive" : "Cold"); });

}  // namespace
}  // namespace vl80t_test
