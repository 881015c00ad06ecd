// The ChS8's pneumatics step allocates nothing once it has run: called again and again on the
// loaded model, cold, readied and with every element live and every valve open. The program counts
// with allocation_counter.cpp's global operator new, so it is a test program of its own
// (chs8_alloc_tests).
#include <cstdint>
#include <ostream>
#include <string>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "devices/sound.h"
#include "tests/locos/allocation_counter.h"
#include "tests/locos/chs8_fixture.h"

using alloc_count::Allocations;
using alloc_count::Counting;
using alloc_count::NoAudioDevice;

namespace chs8_test {
namespace {

// How a case sets the locomotive up before its hook is called.
enum class TStart { Cold, Ready, AllLive };
void PrintTo(TStart S, std::ostream* Out) {
  *Out << (S == TStart::Cold ? "Cold" : S == TStart::Ready ? "Ready" : "AllLive");
}

class Chs8Allocations : public loco_test::TModelStepTest<TChs8>,
                        public ::testing::WithParamInterface<TStart> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TChs8>::SetUp();
    // An open device that does nothing, so the step's sounds go all the way to it.
    SetSoundBackend(&NoAudioDevice);
    Load();
    if (GetParam() == TStart::Cold) return;
    Chs8PrepareToRun();
    ApplyRequests();
    if (GetParam() == TStart::Ready) return;
    // Every element fed, carrying current and closed; every valve open; full air and the safety
    // valve blowing; the train at 90 km/h (the relays' speed factor).
    for (TCircuitElement& e : Circuit.Elements) {
      e.Potential = 1;
      e.ReturnState = rsLoad;
      e.Closed = 1;
    }
    for (TAirPipe& p : Air.AirPipes) p.Active = 1;
    for (TAirVolume& v : Air.AirVolumes) v.Pressure = 6.0f;
    VolumeById(902).Pressure = 10.5f;
    for (TCock& c : Air.Cocks) c.Position = 1;
    Train.SpeedKmh = 90;
  }
  void TearDown() override {
    Counting = false;
    loco_test::TModelStepTest<TChs8>::TearDown();
  }
};

TEST_P(Chs8Allocations, PneumaticsStepAllocatesNothingAfterItsFirstCall) {
  Chs8StepPneumatics();  // a first call may set up what it keeps
  Allocations = 0;
  Counting = true;
  for (int i = 0; i < 400; ++i) Chs8StepPneumatics();
  Counting = false;
  EXPECT_EQ(Allocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, Chs8Allocations,
                         ::testing::Values(TStart::Cold, TStart::Ready, TStart::AllLive),
                         [](const auto& Info) {
                           return std::string(Info.param == TStart::Cold    ? "Cold"
                                              : Info.param == TStart::Ready ? "Ready"
                                                                            : "AllLive");
                         });

}  // namespace
}  // namespace chs8_test
