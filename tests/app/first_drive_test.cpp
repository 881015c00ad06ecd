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
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/stages.h"
#include "base/pascal.h"
#include "base/cp1251.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_controls.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "locos/m62/m62_state.h"
#include "run_fixture.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

enum class TPace { Lockstep, TenFps };

struct TFirstDrive {
  int32_t LocomotiveType;
  TLocoSlot Slot;
  TPace Pace;
};

// What the driver's hands and eyes reach: the held keys, the cursor and its buttons.
struct THands {
  std::set<int32_t> Keys;
  int32_t X = 500, Y = 300;
  bool Left = false, Right = false;
};
THands Hands;

constexpr int32_t Shift = 0x10, Ctrl = 0x11, Delete = 0x2E, LeftBracket = 0xDB, Quote = 0xDE, Semicolon = 0xBA;
constexpr int TicksPerSecond = 40;

class FirstDrive : public WholeRun, public ::testing::WithParamInterface<TFirstDrive> {
 protected:
  void SetUp() override {
    WholeRun::SetUp();
    // One fixed seed: some random starts leave the locomotive with a fault for the trainee to find,
    // and then the trainee guide's steps alone do not drive it.
    SetRandomizeFixedSeed(true, 20261215);
    if (GetParam().Pace == TPace::TenFps) SetRunThreadMode(TSimThreadMode::RealTime);
    Hands = THands{};
    IsKeyPressed = [](int32_t Key) -> int32_t { return Hands.Keys.count(Key) ? 1 : 0; };
    GetMousePos = [](int32_t* X, int32_t* Y) {
      *X = Hands.X;
      *Y = Hands.Y;
    };
    IsLeftMouseButtonPressed = []() -> int32_t { return Hands.Left ? 1 : 0; };
    IsRightMouseButtonPressed = []() -> int32_t { return Hands.Right ? 1 : 0; };
    // Every picture 40 x 40 pixels, so the page's buttons have a box to click.
    GetTextureInfo = [](TTextureInfo* Info, uint32_t) {
      Info->Width = 40;
      Info->Height = 40;
    };
    LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
      *Handle = 1;
      return 1;
    };
  }

  void StartOnSample() {
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app)
        << "LocomotiveType=" << GetParam().LocomotiveType << "\r\n";  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    if (GetSetting("IsWriteStrip").IntValue == 1) ::Run.StripEnabled = 1;
    LocoModels[GetParam().Slot].Hooks = SavedModels[GetParam().Slot].Hooks;  // the real model
    InitProc();
  }

  // One process tick; at ten frames a second every fourth tick ends a burst with the frame, and
  // the simulation thread gets the rest of the frame's time.
  void Tick() {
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
  // Between the driver's actions: the alarm of the safety device answered with Z, as the trainee
  // guide says, whenever it sounds.
  void Watch() {
    TopSpeed = std::max(TopSpeed, static_cast<double>(Train.SpeedKmh));
    if (Safety.VigilanceAlarm != 0 && AnswerLeft == 0) AnswerLeft = 4;
    if (AnswerLeft > 0) {
      --AnswerLeft;
      if (AnswerLeft == 0) Hands.Keys.erase('Z');
      else Hands.Keys.insert('Z');
    }
  }

  void Wait(int Ticks) {
    for (int i = 0; i < Ticks; ++i) Tick();
  }
  void WaitSeconds(double Seconds) { Wait(static_cast<int>(Seconds * TicksPerSecond)); }
  // Waits until Done or Seconds have passed; true when Done.
  bool WaitFor(const std::function<bool()>& Done, double Seconds) {
    for (int i = 0; i < Seconds * TicksPerSecond; ++i) {
      if (Done()) return true;
      Wait(1);
    }
    return Done();
  }
  // Keys held together for Ticks ticks (a press of a quarter second unless said), then let go.
  void Press(std::set<int32_t> Keys, int Ticks = 10) {
    for (int32_t k : Keys) Hands.Keys.insert(k);
    Wait(Ticks);
    for (int32_t k : Keys) Hands.Keys.erase(k);
    Wait(10);
  }
  void Click(int32_t X, int32_t Y, bool Left, int Ticks = 3) {
    Hands.X = X;
    Hands.Y = Y;
    (Left ? Hands.Left : Hands.Right) = true;
    Wait(Ticks);
    (Left ? Hands.Left : Hands.Right) = false;
    Wait(15);
  }

  // The trainee guide's last step for every model: the driver's brake valve from train position
  // four steps to service (held 0.6 s), then back to lap; the train stops.
  void BrakeToAStop() {
    Press({Quote}, 25);
    WaitSeconds(6);
    Press({Semicolon}, 8);
    EXPECT_TRUE(WaitFor([] { return Train.SpeedKmh < 0.1; }, 180)) << Train.SpeedKmh;
    WaitSeconds(2);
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

  int64_t Ticked = 0;
  int AnswerLeft = 0;
  double TopSpeed = 0;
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
class M62FirstDrive : public FirstDrive {
 protected:
  void SetUp() override {
    FirstDrive::SetUp();
    // The pictures by name, so the machine room has its size and scrolls as on screen.
    Pictures.clear();
    LoadTextureFromFile = [](const char* File, int32_t, int32_t) -> uint32_t {
      Pictures.emplace_back(File);
      return static_cast<uint32_t>(Pictures.size());
    };
    GetTextureInfo = [](TTextureInfo* Info, uint32_t Handle) {
      const bool room = Handle >= 1 && Handle <= Pictures.size() &&
                        Pictures[Handle - 1].find("machinnoe") != std::string::npos;
      Info->Width = room ? 1650 : 40;
      Info->Height = room ? 560 : 40;
    };
  }
  static inline std::vector<std::string> Pictures;
};

TEST_P(M62FirstDrive, ReadmeStepsDriveTo40AndBrakeToAStop) {
  StartOnSample();
  WaitSeconds(2);
  Press({'2', '6'}, 1);  // the instructor opens the signals ahead
  Press({Ctrl, Delete}, 1);
  Press({Shift, 'L'}, 1);
  Click(500, 300, false);  // the machine room
  Press({0x27}, TicksPerSecond * 2);  // scrolled to its right end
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
