// A whole run of the ChS8 on the sample world: every file it loads is there, so the load leaves no
// load error, and its records stand as the load registers them.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/load_errors.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "run_fixture.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
class Chs8Run : public WholeRun {};

TEST_F(Chs8Run, SampleWorldStartsTheChs8WithoutLoadErrors) {
  // The no-op engine loads TGA pictures too, as handle 1.
  LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = 1;
    return 1;
  };
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=812\r\n";  // the last line wins
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  ASSERT_EQ(Cfg.LocomotiveType, 812);
  InitProc();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Res.CabModels.Count(), 25);
  EXPECT_EQ(Res.CabTextures.Count(), 19);
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Cab.WalkPages.Count(), 26);
  EXPECT_EQ(Cab.Terminals.Count(), 491);
  FreeProc();
}
#endif

}  // namespace
}  // namespace run_test
