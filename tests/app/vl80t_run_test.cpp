// A whole run of the VL80t on the sample world: it loads with every file its load names present,
// so the load-error list and errors.log stay empty; its records stand for the run, and the first
// draws of the program's generator are the overload currents and the hand brakes.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/pascal.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "headless_fixture.h"
#include "run_fixture.h"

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

}  // namespace
}  // namespace run_test
