// Whole runs of the M62 on the sample world: it loads without a load error and its diesel,
// compressor and air system run through the real stages.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "devices/lpt_cab.h"
#include "locos/m62/m62_controls.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"
#include "run_fixture.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
class M62Run : public WholeRun {
 protected:
  void StartM62(const std::string& Extra = "") {
    // The no-op engine loads TGA pictures too, as handle 1.
    LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
      *Handle = 1;
      return 1;
    };
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=1462\r\n" << Extra;  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    ASSERT_EQ(Cfg.LocomotiveType, 1462);
    InitProc();
    held.clear();
    IsKeyPressed = [](int32_t Key) -> int32_t { return held.count(Key) ? 1 : 0; };
  }

  // N ticks through the program's own input step with Keys held (and the vigilance key Z, which
  // the driver keeps pressing), on a green code the instructor holds.
  void Drive(std::set<int32_t> Keys, int N) {
    Keys.insert('Z');
    held = Keys;
    for (int i = 0; i < N; ++i) {
      World.AlsnCode = 3;
      Ticks(1);
    }
    held.clear();
  }

  static inline std::set<int32_t> held;
};

TEST_F(M62Run, SampleWorldStartsTheM62WithoutLoadErrors) {
  StartM62();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Res.CabModels.Count(), 8);
  EXPECT_EQ(Res.CabTextures.Count(), 2);
  EXPECT_EQ(Gear.Wheelsets.Count(), 6);
  EXPECT_EQ(Cab.WalkPages.Count(), 1);
  FreeProc();
}

TEST_F(M62Run, UnsafeLocNumIsOneLoadErrorAndCountsAsEmpty) {
  static std::vector<std::string> models;
  models.clear();
  LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t {
    models.emplace_back(File);
    return 1;
  };
  StartM62("LocNum=..\\..\\x\r\n");
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{"недопустимое значение LocNum ..\\..\\x"});
  EXPECT_NE(std::find(models.begin(), models.end(), "data\\m62\\\\cab_pult.dmd"), models.end());
  FreeProc();
}

TEST_F(M62Run, FuelPumpStartAndKeyGiveTractionAndChargeTheReservoir) {
  StartM62();
  Drive({0x10, 'P'}, 1);        // Shift+P: fuel pump on
  Drive({}, 15);
  Drive({0x10, 'N'}, 1);        // Shift+N: safety-device key on
  Drive({}, 4 * 95 - 16);       // 95 stage-B steps: the pressure passes 9 at the 91st
  EXPECT_EQ(SwitchById(1).Position, 1);
  EXPECT_EQ(SwitchById(1505).Position, 1);
  EXPECT_GT(M62.M62FuelPressure, 9.0f);
  EXPECT_EQ(M62.M62DieselState, 0.0f);
  Drive({'K'}, 45);  // start held through the next per-second steps
  EXPECT_GT(M62.M62DieselState, 0.0f);
  Drive({}, 41 * 4);
  EXPECT_EQ(M62.M62DieselState, 1.0f);
  for (const TWheelset& w : Gear.Wheelsets) EXPECT_EQ(w.MotorElement, 1);
  const float before = VolumeById(8).Pressure;
  Ticks(400);  // 100 stage-B steps with the compressor on: +0.01 each
  EXPECT_GT(VolumeById(8).Pressure, before + 0.5f);
  EXPECT_EQ(Cab.CabLampLevels[0], 56);
  Drive({'P'}, 8);  // pump off stops the diesel
  EXPECT_EQ(M62.M62DieselState, 0.0f);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  FreeProc();
}
// A driver's run with the M62's own keys, through the program's input step: Ctrl+Delete, cock 1,
// fuel pump, start, key, reverser, notch up, run, notch down, brake to a stop, pump off.
TEST_F(M62Run, DriversRunWithTheKeysNotchUpRunAndBrakeToAStop) {
  StartM62();
  Drive({0x11, 0x2E}, 1);  // Ctrl+Delete: ready to run
  Drive({}, 15);
  Drive({0x10, 'L'}, 1);  // cock 1 open
  Drive({}, 15);
  Drive({0x10, 'P'}, 1);  // fuel pump
  Drive({}, 4 * 95);
  Drive({'K'}, 45);  // start
  Drive({}, 41 * 4);
  ASSERT_EQ(M62.M62DieselState, 1.0f);
  Drive({0x10, 'N'}, 1);  // safety-device key
  Drive({}, 15);
  Drive({'W'}, 1);
  Drive({}, 15);
  Drive({'A'}, 80);  // a notch every 10 ticks: 8
  EXPECT_EQ(Gear.Sections[1].TapPosition, 8.0f);
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);
  Drive({}, 40 * 90);
  const double top = Train.SpeedKmh;
  EXPECT_GT(top, 10.0);
  Drive({'E'}, 10);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 0.0f);
  View.Valve395Handle = 5;  // service brake: the brake pipe follows the equalising reservoir down
  Drive({}, 40 * 5);
  EXPECT_LT(Gear.Sections[1].AirDistributor.BrakePipe.Pressure, 4.2f);
  View.Valve395Handle = 3;    // lap
  View.Valve254Position = 3;  // and the locomotive's own brake
  Drive({}, 40 * 120);
  EXPECT_LT(Train.SpeedKmh, 0.5);
  EXPECT_GT(VolumeById(91).Pressure, 0.5f);
  EXPECT_EQ(VolumeById(92).Pressure, VolumeById(91).Pressure);
  EXPECT_GT(VolumeById(8).Pressure, 8.5f);  // charged toward the governor's 9.0
  Drive({'P'}, 8);
  EXPECT_EQ(M62.M62DieselState, 0.0f);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  FreeProc();
}

// The same kind of run from the parallel-port panel: the script switches the mode as F6/F7 do and
// sets the inputs as the panel's scan would; the program's input step calls the M62's controls.
TEST_F(M62Run, PanelRunDrivesDieselReverserControllerAndBrakeThenKeysTakeOver) {
  StartM62();
  static std::vector<std::pair<int32_t, int32_t>> lamps;
  lamps.clear();
  M62LampOutput = [](int32_t Line, int32_t State) { lamps.emplace_back(Line, State); };
  static std::set<int32_t> held;
  held.clear();
  IsKeyPressed = [](int32_t Key) -> int32_t { return held.count(Key) ? 1 : 0; };
  const auto tick = [&](int N) {
    for (int i = 0; i < N; ++i) {
      World.AlsnCode = 3;
      Ticks(1);
    }
  };
  const auto inputs = [](std::initializer_list<int> On) {
    for (auto& in : LptCab.LptInputs) in = 0;
    for (int k : On) LptCab.LptInputs[k] = 1;
  };
  M62PrepareToRun();
  held = {0x10, 'L'};
  tick(1);
  held.clear();
  SwitchById(1505).Position = 1;
  View.LptCabActive = 1;        // F6
  inputs({18, 2, 20, 22});      // diesel, forward, code k = 4 with input 20: position 8
  tick(40 * 60);
  EXPECT_EQ(M62.M62DieselState, 1.0f);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 8.0f);
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);
  for (const TWheelset& w : Gear.Wheelsets) EXPECT_EQ(w.MotorElement, 1);
  EXPECT_GT(Train.SpeedKmh, 10.0);
  // Lamp A on green: 8 of every 20 ticks.
  int litA = 0, callsA = 0;
  for (const auto& l : lamps)
    if (l.first == 4) ++callsA, litA += l.second;
  EXPECT_EQ(callsA, 40 * 60);  // one write a tick in panel mode
  EXPECT_EQ(litA, 8 * (callsA / 20));

  inputs({18, 2, 10, 14});  // controller 1, auxiliary brake second step
  tick(8);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 1.0f);
  EXPECT_EQ(Air.TrainAirDistributor.BrakeCylinder.Pressure, 2.4f);

  View.LptCabActive = 0;  // F7: the keys go on from the panel's state
  inputs({});
  held = {'D'};
  tick(1);
  held.clear();
  EXPECT_EQ(Gear.Sections[1].TapPosition, 0.0f);
  EXPECT_EQ(Gear.Bogies[1].Direction, 1);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  M62LampOutput = SetLptOutput;
  FreeProc();
}
#endif

}  // namespace
}  // namespace run_test
