// A trainee's first drive: each built model readied and driven on the sample world from the trainee
// guide's steps alone, to 40 km/h and back to a stop with the driver's brake valve. The driver
// presses keys and clicks as the trainee guide says and watches only what the cab shows (the
// ammeters, the speed, the vigilance alarm). Each run is made twice: with the stages in lockstep,
// and with the simulation thread in real time while the engine runs its ticks in bursts of four per
// frame, as it does at about 10 frames a second (the thread keeping up between frames, not within a
// burst).
#ifdef CABSIM_SAMPLE_WORLD_TOOL

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "app/stages.h"
#include "base/cp1251.h"
#include "core/air_tables.h"
#include "core/cab_controls.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "locos/m62/m62_state.h"
#include "trainee_run.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

using namespace trainee_keys;

enum class TPace { Lockstep, TenFps };

struct TFirstDrive {
  int32_t LocomotiveType;
  TLocoSlot Slot;
  TPace Pace;
};

class FirstDrive : public TraineeRun, public ::testing::WithParamInterface<TFirstDrive> {
 protected:
  void SetUp() override {
    TraineeRun::SetUp();
    if (GetParam().Pace == TPace::TenFps) SetRunThreadMode(TSimThreadMode::RealTime);
    PressTicks = 10;  // a quarter second
    ClickTicks = 3;
    AnswerTicks = 4;
  }

  // One fixed seed: some random starts leave the locomotive with a fault for the trainee to find,
  // and then the trainee guide's steps alone do not drive it.
  void StartOnSample() { TraineeRun::StartOnSample(GetParam().LocomotiveType, GetParam().Slot, 20261215); }

  // One process tick; at ten frames a second every fourth tick ends a burst with the frame, and
  // the simulation thread gets the rest of the frame's time.
  void Tick() override {
    ProcessProc();
    ++Ticked;
    if (GetParam().Pace == TPace::Lockstep) {
      DrawProc();
    } else if (Ticked % 4 == 0) {
      DrawProc();
      // The rest of the frame's time: the simulation thread finishes what the burst asked for, as
      // on a machine with a core to spare (a loaded test machine may need longer than a frame).
      for (int wait = 0; wait < 400 && !StagesDone(); ++wait)
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    Watch();
  }
  static bool StagesDone() {
    return Stages.StageStateA.load() == StageDone && Stages.StageStateB.load() == StageDone &&
           Stages.StageStateC.load() == StageDone;
  }

  void ExpectTheDrive() {
    EXPECT_GE(TopSpeed, 40.0);
    EXPECT_LT(Train.SpeedKmh, 0.1);
    EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
    ExpectAllFinite();
    FreeProc();
    const std::vector<int> speeds = StripSpeeds(Root);
    ASSERT_FALSE(speeds.empty());
    EXPECT_GE(*std::max_element(speeds.begin(), speeds.end()), 40);
    EXPECT_EQ(speeds.back(), 0);
  }

  // The energy the trailer of the run's strip gives, kWh ("Расход эл.эн. 12 кВт/ч").
  int StripEnergy() const {
    for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) {
      const std::string text = Cp1251ToUtf8(ReadBytes(e.path()));
      const std::string label = "Расход эл.эн. ";
      const size_t at = text.find(label);
      if (at != std::string::npos) return std::atoi(text.c_str() + at + label.size());
    }
    return -1;
  }

};

// The ChS4 family: the trainee guide's steps 1-6.
class Chs4FirstDrive : public FirstDrive {
 protected:
  // Steps 1-5: readied, main switch closed, reverser forward.
  void Ready() {
    WaitSeconds(2);
    Press({'2', '6'}, 1);  // the instructor opens the signals ahead
    Press({Ctrl, Delete}, 1);
    Click(500, 300, false);  // the plan
    Click(1010, 494, true);  // the end cock at the right end of the locomotive
    EXPECT_EQ(CockById(9712).Position, 1);
    Click(500, 300, false);  // back into the cab
    Press({Shift, 'L'}, 1);
    Press({Shift, 'N'}, 1);
    Press({LeftBracket}, 30);
    Press({Shift, 'I'}, 1);
    Press({Shift, 'O'}, 1);
    WaitSeconds(5);
    Press({'E'}, 1);
    WaitSeconds(10);
    Press({Shift, 'C'}, 1);
    Press({Shift, 'R'}, 1);
    Press({Shift, 'F'}, 1);
    Press({Shift, 'P'}, 1);
    Press({Shift, 'P'}, 1);
    ASSERT_TRUE(WaitFor([] { return ElementById(6).Closed == 1; }, 5)) << "the main switch did not close";
    Press({'W'}, 1);
    Press({'Z'}, 4);
  }
  // Step 5: Q held a second at a time, then let go until both motor ammeters have fallen below
  // 1,300 A, until the speedometer shows 45 km/h; then E.
  void NotchUpTo45() {
    const auto ammeters = [] { return std::max(Cab.Gauges[8].Shown, Cab.Gauges[9].Shown); };
    for (int hold = 0; hold < 60 && Train.SpeedKmh < 45; ++hold) {
      Press({'Q'}, TicksPerSecond);
      WaitFor([&] { return ammeters() < 1300 || Train.SpeedKmh >= 45; }, 30);
    }
    Press({'E'}, 1);
  }
};

TEST_P(Chs4FirstDrive, ReadmeStepsDriveTo40AndBrakeToAStop) {
  StartOnSample();
  Ready();
  NotchUpTo45();
  EXPECT_EQ(ElementById(8890).ReturnState, 0) << "the protection block tripped";
  EXPECT_EQ(ElementById(6).Closed, 1);
  BrakeToAStop();
  const double energy = Gear.Sections[1].Energy;
  ExpectTheDrive();
  // The strip's trailer gives the energy the run drew, as the counter had it.
  EXPECT_GT(energy, 1.0);
  EXPECT_EQ(StripEnergy(), static_cast<int>(std::nearbyint(energy)));
}

// Q held on from a standstill: the tap changer climbs on, the motor current passes the overload
// relays' setting, block 850 trips the main switch and lights its lamp; the trainee guide's way
// back (E, button 850 on its page, the main switch on again) closes it again.
TEST_P(Chs4FirstDrive, QHeldOnAtAStandstillTripsTheOverloadProtectionWithItsLamp) {
  StartOnSample();
  Ready();
  Hands.Keys.insert('Q');
  const bool tripped = WaitFor([] { return ElementById(8890).ReturnState == 1; }, 20);
  Hands.Keys.erase('Q');
  ASSERT_TRUE(tripped);
  EXPECT_LT(Train.SpeedKmh, 10.0);
  EXPECT_GT(Gear.Sections[1].TapPosition, 8.0f);
  WaitSeconds(1);
  EXPECT_EQ(ElementById(6).Closed, 0);  // the main switch is open: no traction
  EXPECT_EQ(Train.TractionForce, 0.0);
  Press({'E'}, 1);
  WaitSeconds(15);  // the tap changer back at zero
  // The button is on the rear wall of cab 1 on the ChS4, on the wall behind cab 1 on the KVR.
  const bool kvr = GetParam().LocomotiveType == 524;
  Click(500, 300, false);  // the plan
  Click(kvr ? 114 : 92, kvr ? 380 : 400, true);
  ASSERT_EQ(CabControls.CurrentPage, kvr ? 4 : 3);
  Click(290, 155, true, 10);     // button 850 pressed and let go
  Click(500, 300, false);        // the plan
  Click(500, 300, false);        // the cab
  Press({Shift, 'P'}, 1);        // switch-on
  EXPECT_TRUE(WaitFor([] { return ElementById(6).Closed == 1; }, 5)) << "the main switch did not close again";
  EXPECT_EQ(ElementById(8890).ReturnState, 0);
  FreeProc();
}

// The M62: the trainee guide's M62 steps.
class M62FirstDrive : public FirstDrive {};

TEST_P(M62FirstDrive, ReadmeStepsDriveTo40AndBrakeToAStop) {
  StartOnSample();
  WaitSeconds(2);
  Press({'2', '6'}, 1);  // the instructor opens the signals ahead
  Press({Ctrl, Delete}, 1);
  Press({Shift, 'L'}, 1);
  Click(500, 300, false);  // the machine room
  Press({RightArrow}, TicksPerSecond * 2);  // scrolled to its right end
  const int32_t offset = Cab.WalkPages[CabControls.CurrentPage].OffsetX;
  Click(1555 + offset, 376, true);  // the end cock
  EXPECT_EQ(CockById(3).Position, 1);
  Click(500, 300, false);           // back into the cab
  Press({Shift, 'P'}, 1);           // fuel pump
  WaitSeconds(10);
  Press({'K'}, TicksPerSecond * 2);  // start held until the diesel starts
  ASSERT_TRUE(WaitFor([] { return M62.DieselState == 1.0f; }, 10)) << "the diesel did not run up";
  Press({Shift, 'N'}, 1);
  Press({'W'}, 1);
  Press({'Z'}, 4);
  WaitSeconds(30);  // the brake pipe and the cars' brakes charged and released
  Press({'A'}, TicksPerSecond * 2);  // controller to 8
  WaitSeconds(15);
  Press({'A'}, TicksPerSecond * 2);  // to 15
  EXPECT_TRUE(WaitFor([] { return Train.SpeedKmh >= 45; }, 180)) << Train.SpeedKmh;
  Press({'E'}, TicksPerSecond);  // controller to 0
  BrakeToAStop();
  ExpectTheDrive();
}

INSTANTIATE_TEST_SUITE_P(Models, M62FirstDrive,
                         ::testing::Values(TFirstDrive{1462, slM62, TPace::Lockstep},
                                           TFirstDrive{1462, slM62, TPace::TenFps}),
                         [](const auto& Info) {
                           return std::string(Info.param.Pace == TPace::Lockstep ? "Lockstep" : "TenFps");
                         });

INSTANTIATE_TEST_SUITE_P(Models, Chs4FirstDrive,
                         ::testing::Values(TFirstDrive{523, slChs4, TPace::Lockstep},
                                           TFirstDrive{523, slChs4, TPace::TenFps},
                                           TFirstDrive{524, slChs4kvr, TPace::Lockstep},
                                           TFirstDrive{524, slChs4kvr, TPace::TenFps}),
                         [](const auto& Info) {
                           return "Type" + std::to_string(Info.param.LocomotiveType) +
                                  (Info.param.Pace == TPace::Lockstep ? "Lockstep" : "TenFps");
                         });

}  // namespace
}  // namespace run_test

#endif
