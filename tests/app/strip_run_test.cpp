// The strip's rows as a run writes them: what the recorder reads and when a row is due.
#include <filesystem>

#include <gtest/gtest.h>

#include "run_fixture.h"

namespace run_test {
namespace {

TEST_F(WholeRun, Vl82RecorderAtASteady60KmhWritesOnlyWhenForced) {
  WriteWorld({30, 0.0, {}});
  // Wheels of 1200 mm: the wheel speed is the train's speed.
  Start("LocomotiveType=882\r\nWheelDiametr=1200\r\nWagonsAmount=2\r\nStartMeter=10\r\nHour=10\r\nIsWriteStrip=1\r\n");
  // A wheelset for the recorder to read; the traction step turns it with the train.
  ASSERT_NE(Gear.Wheelsets.Append(TWheelset{}), nullptr);
  Sim.ConsoleSpeed = 60;
  Ticks(43);
  // The VL82's recorder shows 1.5 times the wheel speed: one row when the train got going, none
  // while it keeps its speed (it slows by far less than the wheel ratio in a second).
  std::vector<std::string> rows = StripRows(Root);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(rows[0].find(';')), ";90;0;0;36000;0.000;0;0;");
  // Tab: 500 m more on the distance column from the next row on, and that row forced.
  const double distance = Train.Distance;
  Strip.StripDistanceOffset += 500;
  Strip.StripForceRow = 1;
  Ticks(1);
  FreeProc();
  rows = StripRows(Root);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], FixedThree(500 + distance) + ";90;0;0;36001;0.000;0;0;");
}

}  // namespace
}  // namespace run_test
