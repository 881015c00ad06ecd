// Whole runs in real time: the simulation thread's stages overlap the process ticks and the frames,
// as in cabsim, while a key script or a model's driver works the controls, the jumper tool and the
// instructor's events.
// These runs are also built with ThreadSanitizer (realtime_tsan_tests, in every build), where any
// data race between the two threads stops the run with a report.
//
// A locomotive model adds its own whole run with one row in RealTimeRuns below: its settings, its
// driver (tests/drivers) and the states the run must reach, which prove that its traction and
// drives ran beside the frame.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "locos/loco_models.h"
#include "locos/vl82/vl82_load.h"
#include "tests/app/run_fixture.h"
#include "tests/core/test_locomotive.h"
#include "tests/drivers/chs4_driver.h"
#include "tests/drivers/chs8_driver.h"
#include "tests/drivers/m62_driver.h"
#include "tests/drivers/noop_frames.h"
#include "tests/drivers/vl80t_driver.h"
#include "tests/drivers/vl82_driver.h"

namespace run_test {
namespace {

// Windows virtual-key codes of the instructor's keys.
constexpr uint8_t Ctrl = 17, Home = 36, Delete = 46, Minus = 189, Equals = 187;
constexpr uint8_t Numpad(int Digit) { return static_cast<uint8_t>(96 + Digit); }

// A state the run must reach at some tick, read on the engine thread after each tick.
struct TReached {
  const char* What;
  bool (*Now)();
};
struct TRealTimeRunCase {
  const char* Name;
  const char* Settings;        // besides the lines every run has
  // Puts the model's hooks in place and writes its files under Root.
  void (*Install)(const std::filesystem::path& Root);
  std::vector<TKeyHold> Keys;  // the key script, or
  void (*Drive)(drivers::TDriver& D);  // the model's driver
  std::vector<TReached> Reached;  // states the run must reach
  int Ticks;                      // the run's length, whether or not the driver is done
};

// The sample world's pictures of every model, written once for the generator's build and kept
// under the temporary directory: the rows run in processes of their own, side by side, so the
// first writes it into a folder of its own and renames it into place, and the others find it.
const std::filesystem::path& SampleWorld() {
  static const std::filesystem::path root = [] {
    namespace fs = std::filesystem;
    const auto built = fs::last_write_time(CABSIM_SAMPLE_WORLD_TOOL).time_since_epoch().count();
    const fs::path r = fs::temp_directory_path() / ("cabsim-realtime-sample-world-" + std::to_string(static_cast<unsigned long long>(built)));
    if (fs::exists(r / "Settings.ini")) return r;
    std::string pattern = (fs::temp_directory_path() / "cabsim-realtime-sample-world-XXXXXX").string();
    const fs::path mine = mkdtemp(pattern.data());
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + mine.string() + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::error_code ec;
    fs::rename(mine, r, ec);
    if (ec) fs::remove_all(mine, ec);  // another process's is in place
    return r;
  }();
  return root;
}

// The real models, with their cab and page pictures (the folders under Data of the sample world
// besides its sounds and traffic, which the run writes its own), linked rather than copied.
void InstallModels(const std::filesystem::path& Root) {
  InstallLocoHooks();
  for (const auto& e : std::filesystem::directory_iterator(SampleWorld() / "Data")) {
    const std::string name = e.path().filename().string();
    if (!e.is_directory() || name == "sound" || name == "traffic") continue;
    std::filesystem::copy(e.path(), Root / "Data" / name,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
  }
}

using namespace test_loco;

// The test locomotive under way: control on, the tap wound up and back, a jumper placed and
// removed, a walk page opened, and the instructor's events that reach into the stages toggled.
const std::vector<TKeyHold> TestLocomotiveKeys = {
    {10, 20, {KeySwitchOn}},
    {40, 120, {KeyTapUp}},
    {100, 101, {'3', '5'}},     // slow brake-pipe leak on
    {150, 151, {'1', '5'}},     // contact voltage down
    {200, 201, {'3', '0'}},     // end cock closed
    {250, 251, {'4', '7'}},     // poor adhesion on
    {300, 301, {'3', Minus}},   // low brake pressure on
    {350, 351, {'2', '9'}},     // cab-signal code forced
    {400, 401, {'3', '5'}},     // slow leak off
    {420, 421, {'3', '7'}},     // cars' brakes released
    {450, 451, {'3', '7'}},
    {500, 501, {KeyJumperPlace}},
    {520, 521, {KeyJumperFinish}},
    {600, 604, {Home, Numpad(4)}},  // a break of element 40, typed
    {604, 608, {Home, Numpad(0)}},
    {700, 701, {KeyPage}},
    {800, 801, {'4', '8'}},     // a jolt
    {900, 901, {KeyJumperRemove}},
    {1000, 1001, {'8', Equals}},  // pantograph wear
    {1050, 1051, {'1', '6'}},     // contact voltage up
    {1100, 1110, {Delete}},       // faults and fires cleared
    {1300, 1302, {Ctrl, Delete}}, // ready to run
    {1500, 1580, {KeyTapDown}},
    {1600, 1601, {KeySwitchOff}},
    {1700, 1701, {'3', '6'}},     // fast leak on
    {1800, 1801, {'2', Equals}},  // cab-signal code back to normal
};

// A driven model's run: from cold to notching up by the model's own driver (tests/drivers), then
// the instructor's events that reach into the stages while the train runs, and a brake to a stop.
// The stages read what the keys set while the ticks go on.
void InstructorEventsUnderWay(drivers::TDriver& D) {
  D.Hold({'1', '5'}, 1).Wait(40)    // contact voltage down
      .Hold({'3', '5'}, 1).Wait(40)  // slow brake-pipe leak on
      .Hold({'3', '5'}, 1).Wait(40)  // and off
      .Hold({'1', '6'}, 1).Wait(40)  // contact voltage up
      .Hold({'3', '8'}, 1).Wait(40);  // electro-pneumatic brake off
}
void DriveChs4Family(drivers::TDriver& D) {
  D.Vigilance('Z', 400);
  drivers::Chs4ReadyToRun(D);
  drivers::Chs4NotchUpTo(D, 6.0, 40 * 40);
  InstructorEventsUnderWay(D);
  drivers::Chs4BrakeToAStop(D);
}
void DriveM62(drivers::TDriver& D) {
  D.Vigilance('Z', 400);
  drivers::M62ReadyToRun(D);
  drivers::M62NotchUpTo(D, 8);
  drivers::M62WaitForSpeed(D, 6.0, 40 * 40);
  InstructorEventsUnderWay(D);
  drivers::M62BrakeToAStop(D);
}
void DriveChs8(drivers::TDriver& D) {
  D.Vigilance('Z', 400);
  drivers::Chs8ReadyToRun(D);
  drivers::Chs8NotchUpTo(D, 6.0, 40 * 40);
  InstructorEventsUnderWay(D);
  drivers::Chs8BrakeToAStop(D);
}

void DriveVl82(drivers::TDriver& D) {
  D.Vigilance('Z', drivers::Vl82VigilancePeriod);
  drivers::Vl82ReadyToRun(D);
  drivers::Vl82NotchUpTo(D, 12);
  D.WaitUntil([] { return drivers::Vl82SpeedShownAbove(6.0); }, 40 * 120, "speed reached");
  InstructorEventsUnderWay(D);
  drivers::Vl82BrakeToAStop(D);
}

bool SpeedAbove5() { return Train.SpeedKmh > 5.0; }
bool TapAbove0() { return Gear.Sections[1].TapPosition > 0.0f; }
const std::vector<TReached> Chs4FamilyReached = {
    {"reverser set", [] { return SwitchById(3401).Position != 1; }},
    {"tap above 0", TapAbove0},
    {"motor current flowing", [] { return Gear.Wheelsets[1].MotorCurrent > 100.0f; }},
    {"speed above 5 km/h", SpeedAbove5},
};
const std::vector<TReached> Chs8Reached = {
    {"both sections' reversers set forward",
     [] {
       for (int32_t b = 1; b <= 4; ++b)
         if (Gear.Bogies[b].Direction != 1) return false;
       return SwitchById(34031).Position == 0;
     }},
    {"tap above 0 on both sections",
     [] { return Gear.Sections[1].TapPosition > 0.0f && Gear.Sections[2].TapPosition > 0.0f; }},
    {"motor current on both sections' wheelsets",
     [] { return Gear.Wheelsets[1].MotorCurrent > 100.0f && Gear.Wheelsets[8].MotorCurrent > 100.0f; }},
    {"speed above 5 km/h", SpeedAbove5},
};
const std::vector<TReached> M62Reached = {
    {"diesel running", drivers::M62DieselRunning},
    {"a controller position", TapAbove0},
    {"speed above 5 km/h", SpeedAbove5},
};

// The VL80t from cold on the AC wire of the test track, notched until the run's end.
void DriveVl80t(drivers::TDriver& D) {
  D.Vigilance('Z', drivers::Vl80tVigilancePeriod);
  drivers::Vl80tReadyToRun(D);
  drivers::Vl80tNotchUpToTheTop(D);
}
const std::vector<TReached> Vl80tReached = {
    {"feed switches closed", drivers::Vl80tFeedSwitchesClosed},
    {"both taps above 0",
     [] { return Gear.Sections[1].TapPosition > 0.0f && Gear.Sections[2].TapPosition > 0.0f; }},
    {"motor current on both sections' wheelsets",
     [] { return Gear.Wheelsets[1].MotorCurrent > 100.0f && Gear.Wheelsets[8].MotorCurrent > 100.0f; }},
    {"speed above 5 km/h", SpeedAbove5},
};

// The VL82's TapPosition is its starting rheostat's resistance, which notching takes out.
const std::vector<TReached> Vl82Reached = {
    {"pantographs raised",
     [] { return std::min<double>(Gear.Sections[1].Pantograph1Position, Gear.Sections[2].Pantograph1Position) > 0.9; }},
    {"rheostat below its start", [] { return Gear.Sections[1].TapPosition < Vl82StartRheostat; }},
    {"motor current flowing", [] { return Gear.Wheelsets[1].MotorCurrent > 100.0f; }},
    {"speed above 5 km/h", SpeedAbove5},
};

const TRealTimeRunCase RealTimeRuns[] = {
    {"TestLocomotive", "Hour=21\r\nMinute=59\r\nWagonsAmount=5\r\nStartMeter=3\r\nAdhesion=0.3\r\n",
     [](const std::filesystem::path& Root) {
       InstallTestLocomotive(slChs4);
       WriteTestLocomotivePictures(Root);
     },
     TestLocomotiveKeys, nullptr, {}, 2000},
    // The models with their own load, their cab and page pictures the sample world's (the other
    // files of the sample world are not written here, so those are load errors; the run does not
    // depend on them). The ChS4s run with the sample world's adhesion: with none their wheels
    // spin at the first notches, and the speed recorder their driver reads shows the spin.
    {"Chs4", "WagonsAmount=5\r\nStartMeter=3\r\nAdhesion=0.3\r\n", InstallModels, {}, DriveChs4Family, Chs4FamilyReached, 3000},
    {"Chs4kvr", "LocomotiveType=524\r\nWagonsAmount=5\r\nStartMeter=3\r\nAdhesion=0.3\r\n", InstallModels, {}, DriveChs4Family,
     Chs4FamilyReached, 3000},
    {"Chs8", "LocomotiveType=812\r\nWagonsAmount=5\r\nStartMeter=3\r\n", InstallModels, {}, DriveChs8, Chs8Reached,
     3600},
    {"M62", "LocomotiveType=1462\r\nWagonsAmount=5\r\nStartMeter=3\r\n", InstallModels, {}, DriveM62, M62Reached,
     4000},
    {"Vl80t", "LocomotiveType=880\r\nWagonsAmount=5\r\nStartMeter=3\r\n", InstallModels, {}, DriveVl80t, Vl80tReached,
     6000},
    // The VL82 too: its driver waits for the speed the recorder shows, which a spin would fake.
    {"Vl82", "LocomotiveType=882\r\nWagonsAmount=5\r\nStartMeter=3\r\nAdhesion=0.3\r\n", InstallModels, {}, DriveVl82,
     Vl82Reached, 9000},
};

// The rows tick some hundred times faster than the program does (a quarter millisecond's pause
// against 25 ms), and a tick requests a stage again only once the stage has run: where the
// simulation thread falls behind, as on a loaded machine, the steps it did not run in time are
// lost, and the model's seconds (a diesel's fuel pressure, which builds by stage B's steps) run
// slower than the ticks. A driver's waits of the guide's lengths count ticks, as the trainee counts
// seconds in the program, where the stages keep pace. So before a tick that will request stage A
// or B again, the one requested before is given time to finish (at most a bound, so that a stuck
// stage does not hang the run). The stages still overlap the ticks and frames that requested them.
// It sleeps between its looks rather than spinning: the rows run beside other tests, whose
// real-time runs must not be starved of the CPU.
constexpr auto StageBound = std::chrono::milliseconds(200);
constexpr auto StageLook = std::chrono::microseconds(100);
void StageDoneOrBound(const std::atomic<uint8_t>& State) {
  const auto until = std::chrono::steady_clock::now() + StageBound;
  while (State.load(std::memory_order_acquire) != StageDone && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(StageLook);
}
void StagesKeepPace() {
  if (Train.TenthTickCounter + 1 == static_cast<int32_t>(::Run.TicksPerSecond / 10)) StageDoneOrBound(Stages.StageStateB);
  if (Train.SecondTickCounter == static_cast<int32_t>(::Run.TicksPerSecond)) StageDoneOrBound(Stages.StageStateA);
}

class RealTime : public RealTimeRun, public ::testing::WithParamInterface<TRealTimeRunCase> {};

TEST_P(RealTime, RunsWholeWithTheStagesOverlappingTheTicks) {
  const TRealTimeRunCase& c = GetParam();
  WriteWorld({30, 2.0, {}});
  c.Install(Root);
  // A driver's run: the pictures with their sizes, so that the cab's hot spots are where they are
  // drawn, and the frames the driver looks at.
  if (c.Drive) drivers::SeeNoOpEngineFrames();
  drivers::TDriver driver;
  if (c.Drive) {
    c.Drive(driver);
    drivers::BindDriverInput(&driver);  // before the simulation thread starts
  }
  Start(c.Settings);
  ASSERT_EQ(SimulationThreadMode(), TSimThreadMode::RealTime);
  std::vector<bool> reached(c.Reached.size(), false);
  const auto watch = [&] {
    for (size_t i = 0; i < c.Reached.size(); ++i) reached[i] = reached[i] || c.Reached[i].Now();
    StagesKeepPace();
  };
  if (c.Drive) DrivenTicks(driver, c.Ticks, watch);
  else ScriptedTicks(c.Keys, c.Ticks);
  FreeProc();
  drivers::BindDriverInput(nullptr);
  drivers::StopSeeingNoOpEngineFrames();
  for (size_t i = 0; i < c.Reached.size(); ++i)
    EXPECT_TRUE(reached[i]) << c.Reached[i].What << "; waits missed: " << ::testing::PrintToString(driver.Missed());
  // The driver looked at the plan and saw the end cock open after his click.
  for (const char* seen : {"a frame seen", "end cock shows open"})
    EXPECT_EQ(std::count(driver.Missed().begin(), driver.Missed().end(), seen), 0) << seen;
  EXPECT_TRUE(std::isfinite(Train.Velocity));
  EXPECT_TRUE(std::isfinite(Train.Distance));
  EXPECT_TRUE(std::isfinite(test_loco::EngineReadSum()));
}

INSTANTIATE_TEST_SUITE_P(Runs, RealTime, ::testing::ValuesIn(RealTimeRuns),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace run_test
