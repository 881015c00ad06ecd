// The ChS4 family's stage hooks allocate nothing once they have run: the apparatus, pneumatic,
// per-tick and per-second steps of both models, called again and again on the loaded model, cold,
// readied and with every element live. The program counts through allocation_counter.cpp, which
// replaces the global operator new, so it is a test program of its own (chs4_alloc_tests).
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tests/locos/allocation_counter.h"
#include "tests/locos/chs4_fixture.h"

namespace chs4_test {
namespace {

using alloc_count::Counting;
using alloc_count::TStart;

struct TAllocCase {
  const char* Name;
  TChs4Model (*Model)();
  TStart Start;
};
void PrintTo(const TAllocCase& C, std::ostream* Out) { *Out << C.Name; }

const TAllocCase AllocCases[] = {
    {"Chs4Cold", Chs4Model, TStart::Cold},           {"Chs4Ready", Chs4Model, TStart::Ready},
    {"Chs4AllLive", Chs4Model, TStart::AllLive},     {"Chs4kvrCold", Chs4kvrModel, TStart::Cold},
    {"Chs4kvrReady", Chs4kvrModel, TStart::Ready},   {"Chs4kvrAllLive", Chs4kvrModel, TStart::AllLive},
};

struct THook {
  const char* Name;
  void (*Step)(const TChs4Model&);
  int Calls;  // as many as an hour's few seconds give each stage
};
const THook Hooks[] = {
    {"Chs4StepApparatus", Chs4FamilyStepApparatus, 400},
    {"Chs4StepPneumatics", Chs4FamilyStepPneumatics, 400},
    {"Chs4StepPerTick", Chs4FamilyStepPerTick, 1600},
    {"Chs4StepPerSecond", Chs4FamilyStepPerSecond, 400},
};

class Chs4Allocations : public Chs4Test, public ::testing::WithParamInterface<TAllocCase> {
 protected:
  void SetUp() override {
    Chs4Test::SetUp();
    // The recorder writes strings down; this device does nothing, and it is open (unlike the run
    // fixture's), so the steps' sound calls go all the way to it.
    SetSoundBackend(&alloc_count::NoAudioDevice);
    const TChs4Model m = GetParam().Model();
    Load(m);
    if (GetParam().Start == TStart::Cold) return;
    Chs4FamilyPrepareToRun(m);
    ApplyRequests();
    if (GetParam().Start == TStart::Ready) return;
    // Every element fed, carrying current and closed; full air; the tap changer mid-way with its
    // drive moving; the train at 70 km/h (the grille's draw runs above 60).
    alloc_count::EverythingLive(6.0f);
    VolumeById(1580).Pressure = 4.5f;
    VolumeById(1590).Pressure = 0.5f;
    CockById(996).Position = 1;
    Gear.Sections[1].TapPosition = 10.0f;
    for (TWheelset& w : Gear.Wheelsets) w.MotorCurrent = 400.0f;
    Train.Velocity = 70 / 3.6;
    Train.SpeedMs = 70 / 3.6;
    Train.SpeedKmh = 70;
    HeldKeys = {0xBF};  // the '/' key the pneumatic step reads
  }
  void TearDown() override {
    Counting = false;
    Chs4Test::TearDown();
  }
};

TEST_P(Chs4Allocations, StageHooksAllocateNothingAfterTheirFirstCall) {
  const TChs4Model m = GetParam().Model();
  alloc_count::ExpectHooksAllocateNothing(std::span<const THook>(Hooks), [&](const THook& h) { h.Step(m); });
}

INSTANTIATE_TEST_SUITE_P(Models, Chs4Allocations, ::testing::ValuesIn(AllocCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace chs4_test
