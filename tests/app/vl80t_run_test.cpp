// A whole run of the VL80t on the sample world: it loads with every file its load names present,
// so the load-error list and errors.log stay empty; its records stand for the run, and the first
// draws of the program's generator are the overload currents and the hand brakes. Then the VL80t
// driven from cold, headless in lockstep on the AC section at the start of the sample route, by its
// driver (tests/drivers/vl80t_driver.h): both feed switches closed, the auxiliary machines started,
// the taps notched to the top, run down, braked with the driver's brake valve to a stop.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/train_state.h"
#include "headless_fixture.h"
#include "run_fixture.h"
#include "tests/drivers/vl80t_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
TEST_F(WholeRun, SampleWorldStartsTheVl80tWithoutLoadErrors) {
  // The no-op engine loads TGA pictures too, as handle 1.
  LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = 1;
    return 1;
  };
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=880\r\n";  // the last line wins
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  ASSERT_EQ(Cfg.LocomotiveType, 880);
  SetRandSeed(0);  // as the program starts
  InitProc();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Res.CabModels.Count(), 8);
  EXPECT_EQ(Res.CabTextures.Count(), 2);
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Cab.WalkPages.Count(), 17);
  EXPECT_EQ(Cab.Switches.Count(), 41);
  // Nothing of the start draws before the load's overload currents and hand brakes.
  const int16_t overloads[] = {1200, 1203, 1286, 1220, 1227, 1267, 1231, 1216};
  for (int w = 1; w <= 8; ++w) EXPECT_EQ(Gear.Wheelsets[w].OverloadCurrent, overloads[w - 1]) << w;
  EXPECT_EQ(Gear.HandBrakes[1].Applied, 0);
  EXPECT_EQ(Gear.HandBrakes[2].Applied, 0);
  FreeProc();
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}
#endif

#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)
// What the run looked like as it went.
struct TVl80tSeen {
  bool FeedSwitchesHeld = false;   // both closed once K was let go
  bool FeedSwitchDropped = false;  // either opened between that and the notching down
  bool LineContactorsIn = false;   // all eight carrying current at once
  bool LineContactorsInWhileNotching = false;
  bool LineContactorDropped = false;  // one dropped while notching up, once in
  float TopTap1 = 0.0f, TopTap2 = 0.0f;
  float WidestTapGap = 0.0f;  // between the sections while notching up
  int WheelsetsPulling = 0;   // the most wheelsets with force at once
  float TopMotorCurrent = 0.0f;
  float LowestMainReservoir = 100.0f, HighestMainReservoir = 0.0f;  // from the feed switches on
  bool GovernorCutIn = false, GovernorCutOut = false;
  float CylindersAtService = -1.0f, TopCylindersAfter = 0.0f;
  double TopKmh = 0.0;
};

// Ticks the program's run goes on after the driver's last key.
constexpr int ProgramStandingTicks = 40 * 240;
constexpr int32_t MainReservoir = 8, LocomotiveCylinders = 17, GovernorContact = 230112;

TVl80tSeen WatchVl80t(const drivers::TDriver& D, TVl80tSeen Seen) {
  const int64_t held = D.MarkTick("feed switches closed"), notching = D.MarkTick("notching up");
  const int64_t down = D.MarkTick("notching down"), service = D.MarkTick("service");
  const int64_t now = D.Ticks();
  const bool afterHeld = held > 0 && now >= held, beforeDown = down < 0 || now < down;
  if (afterHeld && beforeDown) {
    const bool closed = drivers::Vl80tFeedSwitchesClosed();
    Seen.FeedSwitchesHeld = Seen.FeedSwitchesHeld || closed;
    Seen.FeedSwitchDropped = Seen.FeedSwitchDropped || !closed;
    const float p = VolumeById(MainReservoir).Pressure;
    Seen.LowestMainReservoir = std::min(Seen.LowestMainReservoir, p);
    Seen.HighestMainReservoir = std::max(Seen.HighestMainReservoir, p);
    const bool governor = ElementById(GovernorContact).Closed == 1;
    Seen.GovernorCutIn = Seen.GovernorCutIn || governor;
    Seen.GovernorCutOut = Seen.GovernorCutOut || (Seen.GovernorCutIn && !governor);
  }
  const bool lineIn = drivers::Vl80tLineContactorsIn();
  Seen.LineContactorsIn = Seen.LineContactorsIn || lineIn;
  if (notching > 0 && now > notching && beforeDown) {
    // They come in once the controller leaves 0.
    Seen.LineContactorsInWhileNotching = Seen.LineContactorsInWhileNotching || lineIn;
    Seen.LineContactorDropped = Seen.LineContactorDropped || (Seen.LineContactorsInWhileNotching && !lineIn);
    const float t1 = Gear.Sections[1].TapPosition, t2 = Gear.Sections[2].TapPosition;
    Seen.TopTap1 = std::max(Seen.TopTap1, t1);
    Seen.TopTap2 = std::max(Seen.TopTap2, t2);
    Seen.WidestTapGap = std::max(Seen.WidestTapGap, std::fabs(t1 - t2));
    int pulling = 0;
    for (const TWheelset& w : Gear.Wheelsets) {
      if (w.MotorForce > 0.0f) ++pulling;
      Seen.TopMotorCurrent = std::max<float>(Seen.TopMotorCurrent, w.MotorCurrent);
    }
    Seen.WheelsetsPulling = std::max(Seen.WheelsetsPulling, pulling);
  }
  if (service > 0 && now >= service) {
    const float cylinders = VolumeById(LocomotiveCylinders).Pressure;
    if (Seen.CylindersAtService < 0.0f) Seen.CylindersAtService = cylinders;
    Seen.TopCylindersAfter = std::max(Seen.TopCylindersAfter, cylinders);
  }
  Seen.TopKmh = std::max<double>(Seen.TopKmh, Train.SpeedKmh);
  return Seen;
}

// The seed is the fixture's, 20261215: the random starts and the per-second trips are the same
// every run.
TEST_F(HeadlessRun, Vl80tDriverRunsFromColdToTheTopPositionAndBrakesToAStop) {
  StartOnSample(880, slVl80t);
  drivers::TDriver d;
  d.Vigilance('Z', drivers::Vl80tVigilancePeriod);
  drivers::Vl80tReadyToRun(d);
  drivers::Vl80tNotchUpToTheTop(d);
  d.Wait(40 * 30);  // run at the top
  drivers::Vl80tBrakeToAStop(d);

  static TVl80tSeen seen;
  seen = TVl80tSeen{};
  static std::vector<int64_t> zeroBefore;
  zeroBefore.clear();
  // The keys the driver held at each tick, for the program's run below.
  static std::vector<std::vector<uint8_t>> held;
  held.clear();
  // And the mouse where a button was held (the clicks on the plan), "X Y left" or "".
  static std::vector<std::string> clicks;
  clicks.clear();
  AfterTick = [&d](int64_t Tick) {
    // The zero element record, the return node, as the load left it.
    if (Tick == 1) zeroBefore = ZeroElementRecord();
    seen = WatchVl80t(d, seen);
    std::vector<uint8_t> keys;
    for (int k = 3; k < 256; ++k)  // 1 and 2 are the mouse buttons
      if (d.KeyHeld(k)) keys.push_back(static_cast<uint8_t>(k));
    held.push_back(std::move(keys));
    int32_t x = 0, y = 0;
    d.Cursor(&x, &y);
    const bool left = d.ButtonHeld(drivers::TButton::Left), right = d.ButtonHeld(drivers::TButton::Right);
    clicks.push_back(left || right ? std::to_string(x) + " " + std::to_string(y) + (left ? " left" : "") +
                                         (right ? " right" : "")
                                   : std::string());
  };
  const int64_t ticks = DriveEngine(d, 40 * 60 * 15);
  ExpectDrivenThrough(d);

  EXPECT_TRUE(seen.FeedSwitchesHeld);
  EXPECT_FALSE(seen.FeedSwitchDropped);
  EXPECT_TRUE(seen.LineContactorsIn);
  EXPECT_FALSE(seen.LineContactorDropped);
  EXPECT_EQ(seen.TopTap1, 38.0f);
  EXPECT_EQ(seen.TopTap2, 38.0f);
  EXPECT_LE(seen.WidestTapGap, 1.0f);  // the comparison chains keep them in step
  EXPECT_EQ(seen.WheelsetsPulling, 8);
  EXPECT_GT(seen.TopMotorCurrent, 100.0f);
  EXPECT_LT(seen.TopMotorCurrent, 1200.0f);  // under every overload current
  // The compressors keep the main reservoir between the governor's limits.
  EXPECT_GT(seen.LowestMainReservoir, 7.0f);
  EXPECT_LT(seen.HighestMainReservoir, 9.5f);
  EXPECT_GT(seen.TopCylindersAfter, seen.CylindersAtService + 0.5f);
  ExpectStripRoseAndFell(Root, 30);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
  ASSERT_FALSE(zeroBefore.empty());
  EXPECT_EQ(ZeroElementRecord(), zeroBefore);

#ifdef CABSIM_HEADLESS_PROGRAM
  // The same keys and clicks, tick for tick, as the headless program's key script, on a world of its own, in
  // lockstep from the same seed: the program reaches about the same top speed and stands at the end.
  const std::filesystem::path program = Root / "program";
  std::filesystem::create_directories(program);
  const std::string world = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + program.string() + " > /dev/null";
  ASSERT_EQ(std::system(world.c_str()), 0);
  std::ofstream(program / "Settings.ini", std::ios::app) << "LocomotiveType=880\r\nIsWriteStrip=1\r\n";
  {
    std::ofstream script(program / "script.txt");
    for (size_t from = 0; from < held.size();) {
      size_t to = from;
      while (to + 1 < held.size() && held[to + 1] == held[from]) ++to;
      if (!held[from].empty()) {
        script << from + 1 << "-" << to + 1 << " key";
        for (uint8_t k : held[from]) script << " " << static_cast<int>(k);
        script << "\n";
      }
      from = to + 1;
    }
    for (size_t tick = 0; tick < clicks.size(); ++tick)
      if (!clicks[tick].empty()) script << tick + 1 << " mouse " << clicks[tick] << "\n";
    // The program's run is not tick for tick the same as this one (its brake pipe charges faster
    // from the first second on), so it gets time to come to a stand after the last key.
    script << ticks + ProgramStandingTicks << " console quit\n";
  }
  const std::string command = "cd '" + program.string() +
                              "' && TESSAROTH_SEED=20261215 TESSAROTH_SCRIPT=script.txt TESSAROTH_TICKS=" +
                              std::to_string(ticks + ProgramStandingTicks + 10) + " DISPLAY= SDL_VIDEODRIVER=dummy " +
                              CABSIM_HEADLESS_PROGRAM + " > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes(program / "out.txt");
  const std::vector<int> here = StripSpeeds(Root), there = StripSpeeds(program);
  ASSERT_FALSE(there.empty());
  const int top = *std::max_element(here.begin(), here.end());
  EXPECT_NEAR(*std::max_element(there.begin(), there.end()), top, top / 5);
  EXPECT_EQ(there.back(), 0);
  EXPECT_EQ(ReadBytes(program / "errors.log"), "");
#endif
}
#endif

}  // namespace
}  // namespace run_test
