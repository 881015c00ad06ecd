// Whole runs of the M62 on the sample world: it loads without a load error and its diesel,
// compressor and air system run through the real stages.
#include <cstdlib>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"
#include "run_fixture.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
class M62Run : public WholeRun {
 protected:
  void StartM62() {
    // The no-op engine loads TGA pictures too, as handle 1.
    LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
      *Handle = 1;
      return 1;
    };
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=1462\r\n";  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    ASSERT_EQ(Cfg.LocomotiveType, 1462);
    InitProc();
  }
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

TEST_F(M62Run, FuelPumpStartAndKeyGiveTractionAndChargeTheReservoir) {
  StartM62();
  SwitchById(1).Position = 1;     // fuel pump on
  SwitchById(1505).Position = 1;  // safety-device key
  Ticks(4 * 95);                  // 95 stage-B steps: the pressure passes 9 at the 91st
  EXPECT_GT(M62.M62FuelPressure, 9.0f);
  EXPECT_EQ(M62.M62DieselState, 0.0f);
  SwitchById(2).Position = 1;  // start held through the next per-second steps
  Ticks(45);
  SwitchById(2).Position = 0;
  EXPECT_GT(M62.M62DieselState, 0.0f);
  Ticks(41 * 4);
  EXPECT_EQ(M62.M62DieselState, 1.0f);
  for (const TWheelset& w : Gear.Wheelsets) EXPECT_EQ(w.MotorElement, 1);
  const float before = VolumeById(8).Pressure;
  Ticks(400);  // 100 stage-B steps with the compressor on: +0.01 each
  EXPECT_GT(VolumeById(8).Pressure, before + 0.5f);
  EXPECT_EQ(Cab.CabLampLevels[0], 56);
  SwitchById(1).Position = 0;  // pump off stops the diesel
  Ticks(8);
  EXPECT_EQ(M62.M62DieselState, 0.0f);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  FreeProc();
}
// A driver's run with the M62's own keys. The cab's input step is not in the program yet, so the
// script does its share: the shared countdown, the hot-key controls and the brake valve's position
// are set here, and the M62's controls hook is called every tick as the input step will call it.
TEST_F(M62Run, DriversRunWithTheKeysNotchUpRunAndBrakeToAStop) {
  StartM62();
  static std::set<int32_t> held;
  held.clear();
  IsKeyPressed = [](int32_t Key) -> int32_t { return held.count(Key) ? 1 : 0; };
  const auto tick = [&](int N) {
    for (int i = 0; i < N; ++i) {
      if (View.KeyRepeatDelay > 0) --View.KeyRepeatDelay;
      M62ProcessControls();
      View.VigilanceKeyZ = 1;  // the driver keeps acknowledging the vigilance device
      World.AlsnCode = 3;  // a green code held by the instructor: no speed check of the device
      Ticks(1);
    }
  };
  M62PrepareToRun();
  held = {0x10, 'L'};  // cock 1 open
  tick(1);
  held.clear();
  SwitchById(1).Position = 1;     // fuel pump
  tick(4 * 95);
  SwitchById(2).Position = 1;     // start
  tick(45);
  SwitchById(2).Position = 0;
  tick(41 * 4);
  ASSERT_EQ(M62.M62DieselState, 1.0f);
  SwitchById(1505).Position = 1;  // safety-device key
  held = {'W'};
  tick(1);
  held = {'A'};
  tick(81);                       // W's countdown first, then a notch every 10 ticks: 8
  held.clear();
  EXPECT_EQ(Gear.Sections[1].TapPosition, 8.0f);
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);
  tick(40 * 60);
  const double top = Train.SpeedKmh;
  EXPECT_GT(top, 10.0);
  held = {'E'};
  tick(10);
  held.clear();
  EXPECT_EQ(Gear.Sections[1].TapPosition, 0.0f);
  View.Valve395Position = 5;  // service brake: the brake pipe follows the equalising reservoir down
  tick(40 * 5);
  EXPECT_LT(Gear.Sections[1].AirDistributor.BrakePipe.Pressure, 4.2f);
  View.Valve395Position = 4;  // lap
  View.Valve254Position = 3;  // and the locomotive's own brake
  tick(40 * 120);
  EXPECT_LT(Train.SpeedKmh, 0.5);
  EXPECT_GT(VolumeById(91).Pressure, 0.5f);
  EXPECT_EQ(VolumeById(92).Pressure, VolumeById(91).Pressure);
  EXPECT_GT(VolumeById(8).Pressure, 8.5f);  // charged toward the governor's 9.0
  SwitchById(1).Position = 0;
  tick(8);
  EXPECT_EQ(M62.M62DieselState, 0.0f);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  FreeProc();
}
#endif

}  // namespace
}  // namespace run_test
