// Whole runs in real time: the simulation thread's stages overlap the process ticks and the frames,
// as in cabsim, while a key script works the controls, the jumper tool and the instructor's events.
// These runs are also built with ThreadSanitizer (realtime_tsan_tests, in every build), where any
// data race between the two threads stops the run with a report.
//
// A locomotive model adds its own whole run with one row in RealTimeRuns below.
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "locos/loco_models.h"
#include "tests/app/run_fixture.h"
#include "tests/core/test_locomotive.h"

namespace run_test {
namespace {

// Windows virtual-key codes of the instructor's keys.
constexpr uint8_t Ctrl = 17, Home = 36, Delete = 46, Minus = 189, Equals = 187;
constexpr uint8_t Numpad(int Digit) { return static_cast<uint8_t>(96 + Digit); }

struct TRealTimeRunCase {
  const char* Name;
  const char* Settings;        // besides the lines every run has
  // Puts the model's hooks in place and writes its files under Root (nullptr: the model's own).
  void (*Install)(const std::filesystem::path& Root);
  std::vector<TKeyHold> Keys;  // the key script
  int Ticks;
};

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

// A driver's run of a ChS4-family locomotive with its own keys: ready, brake valves, pantographs,
// tap changer to zero, main switch, reverser, notch up and down, brake; instructor events on the
// way. The stages read what the keys set while the ticks go on.
constexpr uint8_t Shift = 16, LeftBracket = 0xDB, Quote = 0xDE, Semicolon = 0xBA;
const std::vector<TKeyHold> Chs4FamilyKeys = {
    {10, 12, {Ctrl, Delete}},      // ready to run
    {40, 41, {Shift, 'L'}},        // driver's brake valve cut in
    {60, 61, {Shift, 'N'}},        // safety device on
    {80, 110, {LeftBracket}},      // locomotive brake valve to the train position
    {120, 121, {Shift, 'I'}},      // pantographs up
    {130, 131, {Shift, 'O'}},
    {200, 201, {'E'}},             // tap changer to zero
    {500, 501, {Shift, 'P'}},      // main switch on, then switch-on
    {520, 521, {Shift, 'P'}},
    {600, 601, {'W'}},             // reverser forward
    {620, 624, {'Z'}},
    {650, 900, {'Q'}},             // notching up
    {700, 701, {'1', '5'}},        // contact voltage down
    {800, 801, {'3', '5'}},        // slow brake-pipe leak on
    {950, 951, {'E'}},             // notching down
    {1000, 1004, {'Z'}},
    {1100, 1122, {Quote}},         // driver's brake valve to service
    {1200, 1201, {'3', '5'}},      // slow leak off
    {1300, 1308, {Semicolon}},     // to lap
    {1400, 1401, {'1', '6'}},      // contact voltage up
    {1500, 1504, {'Z'}},
    {1600, 1601, {'3', '8'}},      // electro-pneumatic brake off
    {1700, 1701, {'P'}},           // main switch off
};

const TRealTimeRunCase RealTimeRuns[] = {
    {"TestLocomotive", "Hour=21\r\nMinute=59\r\nWagonsAmount=5\r\nStartMeter=3\r\nAdhesion=0.3\r\n",
     [](const std::filesystem::path& Root) {
       InstallTestLocomotive(slChs4);
       WriteTestLocomotivePictures(Root);
     },
     TestLocomotiveKeys, 2000},
    // The family models with their own load (their cab and page pictures are not written here, so
    // those files are load errors; the run does not depend on them).
    {"Chs4", "WagonsAmount=5\r\nStartMeter=3\r\n", [](const std::filesystem::path&) { InstallLocoHooks(); },
     Chs4FamilyKeys, 2000},
    {"Chs4kvr", "LocomotiveType=524\r\nWagonsAmount=5\r\nStartMeter=3\r\n",
     [](const std::filesystem::path&) { InstallLocoHooks(); }, Chs4FamilyKeys, 2000},
};

class RealTime : public RealTimeRun, public ::testing::WithParamInterface<TRealTimeRunCase> {};

TEST_P(RealTime, RunsWholeWithTheStagesOverlappingTheTicks) {
  const TRealTimeRunCase& c = GetParam();
  WriteWorld({30, 2.0, {}});
  if (c.Install) c.Install(Root);
  Start(c.Settings);
  ASSERT_EQ(SimulationThreadMode(), TSimThreadMode::RealTime);
  ScriptedTicks(c.Keys, c.Ticks);
  FreeProc();
  EXPECT_TRUE(std::isfinite(Train.Velocity));
  EXPECT_TRUE(std::isfinite(Train.Distance));
  EXPECT_TRUE(std::isfinite(test_loco::EngineReadSum()));
}

INSTANTIATE_TEST_SUITE_P(Runs, RealTime, ::testing::ValuesIn(RealTimeRuns),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace run_test
