// Every model's dials read true on the faces the trainee sees: the cab at a known speed on the
// sample world, its recorder's needle as the frame draws it, read on the face the sample world
// printed for that cab's folder (the generator's own layout of that face), against the speed the
// F1 overlay shows; its brake-pipe gauge, read as the model's driver reads it, against the pipe;
// and the ammeters, line voltmeters and pressure gauges the guide names figures on, each needle read
// on the scale printed on its own face.
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/gear_tables.h"
#include "tests/drivers/chs4_driver.h"
#include "tests/drivers/chs8_driver.h"
#include "tests/drivers/driver.h"
#include "tests/drivers/m62_driver.h"
#include "tests/drivers/vl80t_driver.h"
#include "tests/drivers/vl82_driver.h"
#include "base/tessaroth_header.h"
#include "core/cab_tables.h"
#include "core/sim_state.h"
#include "tests/drivers/drawn_cab.h"
#include "tools/sample/cab_boards.h"
#include "tools/sample/cab_dials.h"
#include "tools/sample/cab_folders.h"
#include "tools/sample/chs4.h"
#include "tools/sample/chs8.h"
#include "tools/sample/m62.h"
#include "tools/sample/vl80t_cab.h"
#include "tools/sample/vl82.h"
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

// A gauge the guide asks the trainee to read, at the guide's figure: the cab's smoothed state of
// the gauge (what the cab turns its needle by) held at Value for the frame drawn.
struct TGaugeRow {
  const char* Dial;  // the name printed on its face
  int32_t Gauge;
  double Value;
};
struct TGaugeCase {
  int32_t LocomotiveType;
  TLocoSlot Slot;
  std::vector<TGaugeRow> Rows;
};

void PrintTo(const TGaugeCase& C, std::ostream* Os) { *Os << "LocomotiveType " << C.LocomotiveType; }

class GaugesReadTrue : public TraineeRun, public ::testing::WithParamInterface<TGaugeCase> {};

// Each needle as the frame draws it, read on the scale printed on its own face, shows the value the
// gauge holds, within one minor division of that face, and the figure stands on the face.
TEST_P(GaugesReadTrue, NeedleReadOnItsFaceShowsTheGauge) {
  const TGaugeCase& m = GetParam();
  StartOnSample(m.LocomotiveType, m.Slot, 20261218);
  Wait(TicksPerSecond);
  const std::vector<sample::TBoardItem> board = sample::CabBoardItems(m.LocomotiveType);
  for (const TGaugeRow& row : m.Rows) {
    SCOPED_TRACE(row.Dial);
    const sample::TBoardItem* face = nullptr;
    for (const sample::TBoardItem& item : board)
      if (!item.Text && item.Name == row.Dial) face = &item;
    ASSERT_NE(face, nullptr) << "no face printed with that name";
    const sample::TDialScale& scale = face->Scale;
    EXPECT_GE(row.Value, scale.Min);
    EXPECT_LE(row.Value, scale.Max) << "the figure is off the printed scale";
    for (const double value : {scale.Min, row.Value}) {
      SCOPED_TRACE(value);
      Cab.Gauges[row.Gauge].Shown = value;
      const auto parts = drivers::DrawnParts(DrawRecordedFrame());
      const sample::Vec3 p = face->Placed;
      const auto turn = face->TurnsAboutY ? drivers::DrawnTurnYAt(parts, p.X, p.Y, p.Z)
                                          : drivers::DrawnTurnXAt(parts, p.X, p.Y, p.Z);
      ASSERT_TRUE(turn.has_value()) << "no needle drawn at the face's pivot";
      EXPECT_NEAR(sample::DialReading(scale, *turn), value, scale.Step);
    }
  }
}

// The guide's figures: the ChS4's "below 1,300 A", the ChS8's "about 900 A", the VL82's 450 A, the
// VL80t's 1,200 A; the line voltages; the M62's cylinders at about 3.8 bar and its reservoir at 9.
INSTANTIATE_TEST_SUITE_P(
    Models, GaugesReadTrue,
    ::testing::Values(
        TGaugeCase{523, slChs4, {{"ТЭД 1, А", 8, 1300}, {"ТЭД 6, А", 9, 1300}, {"сеть, кВ", 10, 25}}},
        TGaugeCase{524, slChs4kvr, {{"ТЭД 1, А", 8, 1300}, {"ТЭД 6, А", 9, 1300}, {"сеть, кВ", 10, 25}}},
        TGaugeCase{812, slChs8, {{"ТЭД 1, А", 12, 900}, {"сеть, кВ", 17, 25}}},
        TGaugeCase{882, slVl82,
                   {{"ТЭД 1, А", 7, 450}, {"ТЭД 8, А", 8, 450}, {"сеть =, кВ", 9, 3}}},
        TGaugeCase{880, slVl80t, {{"ТЭД 1, А", 5, 1200}, {"ТЭД 8, А", 6, 1200}, {"сеть, кВ", 7, 25}}},
        TGaugeCase{1462, slM62, {{"ТЦ, кгс/см²", 4, 3.8}, {"ГР/ТМ, кгс/см²", 3, 9}}}),
    [](const auto& Info) { return std::to_string(Info.param.LocomotiveType); });

#endif

}  // namespace
}  // namespace run_test
