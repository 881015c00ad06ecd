// The ChS4KVR on the sample world: with LocomotiveType=524 the real KVR load finds every file it
// asks for.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "run_fixture.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
TEST_F(WholeRun, SampleWorldStartsTheChs4kvrWithoutLoadErrors) {
  // The no-op engine loads TGA pictures too (the console texture, door 1), as handle 1.
  LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
    *Handle = 1;
    return 1;
  };
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=524\r\n";  // the last line wins
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  ASSERT_EQ(Cfg.LocomotiveType, 524);
  InitProc();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Circuit.Elements.Count(), 680);  // the KVR's 679 and the contact wire
  EXPECT_EQ(Cab.Switches.Count(), 36);
  EXPECT_EQ(Circuit.SchemePages.Count(), 2);
  EXPECT_EQ(Res.CabModels.Count(), 1);
  FreeProc();
}
#endif

}  // namespace
}  // namespace run_test
