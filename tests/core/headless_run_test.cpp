// A whole run on the headless engine, driven by a key script: the engine runs init, the ticks with
// their frames and free in its own loop, and the console's lines arrive as a user would type them.
#ifdef CABSIM_HEADLESS_ENGINE

#include <filesystem>

#include <gtest/gtest.h>

#include "headless_fixture.h"

namespace run_test {
namespace {

TEST_F(HeadlessRun, ConsoleCommandsDriveTheRunAndQuitEndsIt) {
  WriteWorld({30, 0.0, {{20, "750"}}});
  ReadRunSettings("IsWriteStrip=1\r\n");
  const int64_t ticks = RunEngine(
      "2 console speed 36\n"      // 10 m/s at once
      "3 console goto 20000\n"    // outside the console's range: refused
      "4 console goto 99\n"       // outside the route's 30 segments: ignored
      "100 console goto 20\n"
      "120 console hour 7\n"
      "200 console quit\n",
      1000);
  EXPECT_EQ(ticks, 200);  // quit ends the loop at the tick it was typed
  EXPECT_EQ(Train.TrackPos, 20);
  EXPECT_EQ(Cfg.ClockHour, 7);
  // 10 m/s from tick 3 on, slowing by about 0.02 m/s² (the jump moves the train, not the odometer).
  EXPECT_GT(Train.Distance, 48.0);
  EXPECT_LT(Train.Distance, 49.5);
  // The exit wrote the strip's trailer and an empty errors.log.
  std::vector<std::filesystem::path> strips;
  for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) strips.push_back(e.path());
  ASSERT_EQ(strips.size(), 1u);
  const std::string strip = ReadBytes(strips[0]);
  EXPECT_NE(strip.find(Utf8ToCp1251("\r\nНеисправности: Перемычки:")), std::string::npos);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

}  // namespace
}  // namespace run_test

#endif
