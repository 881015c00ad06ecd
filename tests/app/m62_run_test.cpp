// Whole runs of the M62 on the sample world: it loads without a load error and its diesel,
// compressor and air system run through the real stages.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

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
#endif

}  // namespace
}  // namespace run_test
