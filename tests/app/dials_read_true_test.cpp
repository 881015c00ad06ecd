// Every model's speed recorder reads true on the face the trainee sees: the cab at a known speed on
// the sample world, its recorder's needle as the frame draws it, read on the face the sample world
// printed for that cab's folder (the generator's own layout of that face), against the speed the
// F1 overlay shows; and its brake-pipe gauge, read as the model's driver reads it, against the pipe.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/gear_tables.h"
#include "tests/drivers/chs4_driver.h"
#include "tests/drivers/chs8_driver.h"
#include "tests/drivers/driver.h"
#include "tests/drivers/m62_driver.h"
#include "tests/drivers/vl80t_driver.h"
#include "tests/drivers/vl82_driver.h"
#include "base/tessaroth_header.h"
#include "core/sim_state.h"
#include "tests/drivers/drawn_cab.h"
#include "tools/sample/cab_folders.h"
#include "tools/sample/instruments.h"
#include "recorded_frame.h"
#include "trainee_run.h"
#include "world/exterior_parts.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL

struct TModelCase {
  int32_t LocomotiveType;
  TLocoSlot Slot;
  std::optional<double> (*BrakePipeShown)();
};

// The brake pipe held at the guide's "4.5 bar or more".
constexpr float PipeBar = 4.5f;

class DialsReadTrue : public TraineeRun, public ::testing::WithParamInterface<TModelCase> {};

TEST_P(DialsReadTrue, RecorderShowsTheSpeedF1ShowsAndPipeGaugeThePipe) {
  const TModelCase& m = GetParam();
  StartOnSample(m.LocomotiveType, m.Slot, 20261215);
  uint8_t faceKind = 255;
  for (const sample::TModelCabFolder& f : sample::SampleCabFolders())
    if (f.LocomotiveType == m.LocomotiveType) faceKind = f.Cab.RecorderKind;
  ASSERT_NE(faceKind, 255) << "no face printed for the model's cab folder";

  for (const double kmh : {40.0, 95.0, 140.0}) {
    SCOPED_TRACE(kmh);
    // Held at the speed, as the console's "speed" sets it, long enough for the recorder to sample
    // it and its needle to settle.
    for (int i = 0; i < 5 * TicksPerSecond; ++i) {
      Sim.ConsoleSpeed = static_cast<int32_t>(kmh);
      Gear.Sections[1].AirDistributor.BrakePipe.Pressure = PipeBar;  // the pipe held, as a charged one
      Tick();
    }
    const auto parts = drivers::DrawnParts(DrawRecordedFrame());
    const auto turn = drivers::DrawnSpeedRecorderTurn(parts);
    ASSERT_TRUE(turn.has_value()) << "no recorder drawn";
    // What the face printed for this cab reads where the drawn needle points.
    const double read = sample::RecorderFaceKmh(faceKind, *turn + 90);
    const double shown = std::round(std::fabs(Gear.Wheelsets[1].WheelSpeedKmh));  // F1's figure
    EXPECT_NEAR(shown, kmh, kmh * 0.1);  // the wheels' speed as the speedometer takes it, near the train's
    EXPECT_NEAR(read, shown, RecorderMarkKmh);
    EXPECT_LE(read, RecorderFullScale[RecorderKindIndex(faceKind)]);
  }
  // The same frame through the driver's eyes: the brake pipe's gauge on the guide's 4.5 bar, within
  // its face's half-bar marks.
  drivers::BindDrawnFrames({[](bool) {}, [] { return RecordedFrame; }, [] {}});
  const auto pipe = m.BrakePipeShown();
  drivers::BindDrawnFrames({});
  ASSERT_TRUE(pipe.has_value()) << "no brake-pipe needle drawn";
  EXPECT_NEAR(*pipe, PipeBar, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Models, DialsReadTrue,
                         ::testing::Values(TModelCase{523, slChs4, drivers::Chs4BrakePipeShown},
                                           TModelCase{524, slChs4kvr, drivers::Chs4BrakePipeShown},
                                           TModelCase{812, slChs8, drivers::Chs8BrakePipeShown},
                                           TModelCase{882, slVl82, drivers::Vl82BrakePipeShown},
                                           TModelCase{880, slVl80t, drivers::Vl80tBrakePipeShown},
                                           TModelCase{1462, slM62, drivers::M62BrakePipeShown}),
                         [](const auto& Info) { return std::to_string(Info.param.LocomotiveType); });

#endif

}  // namespace
}  // namespace run_test
