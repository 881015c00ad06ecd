// A whole run of the VL82 on the sample world: it loads with every file its load names present,
// so the load-error list and errors.log stay empty, and its records stand for the run.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "headless_fixture.h"
#include "run_fixture.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
TEST_F(WholeRun, SampleWorldStartsTheVl82WithoutLoadErrors) {
  // The no-op engine loads TGA pictures too, as handle 1.
  LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = 1;
    return 1;
  };
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=882\r\n";  // the last line wins
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  ASSERT_EQ(Cfg.LocomotiveType, 882);
  InitProc();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Res.CabModels.Count(), 15);
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Gear.Wheelsets.Count(), 8);
  EXPECT_EQ(Cab.WalkPages.Count(), 13);
  EXPECT_EQ(Cab.Indicators.Count(), 45);
  FreeProc();
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}
#endif

}  // namespace
}  // namespace run_test
