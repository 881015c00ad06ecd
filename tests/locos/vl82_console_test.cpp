// The VL82 console's line as F6 and F7 switch it: on a pseudo-terminal standing in for COM3, and
// on a COM3 that does not exist.
#include "locos/vl82/vl82_console.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "base/settings.h"

namespace {

class Vl82ConsoleLine : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.Reset();
    CommPortSettleMs = 0;
    ResetVl82Console();
  }
  void TearDown() override {
    ResetVl82Console();
    Settings.Reset();
    CommPortSettleMs = 100;
  }
  static void SetCom3(const std::string& Device) {
    TSettingRec& rec = Settings.Append();
    rec.Name = "COM3";
    rec.Value = Device;
  }
};

TEST_F(Vl82ConsoleLine, OnOpensCom3At115200AndOffClosesAndFreesIt) {
  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  SetCom3(name);

  SwitchConsoleOn();
  EXPECT_EQ(Vl82Console.ConsoleActive, 1);
  ASSERT_NE(Vl82Console.ConsolePort, nullptr);
  EXPECT_TRUE(Vl82Console.ConsolePort->GetOpen());
  EXPECT_EQ(Vl82Console.ConsolePort->ComNumber(), 3);
  EXPECT_EQ(Vl82Console.ConsolePort->BaudRate(), cbr115200);
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));

  SwitchConsoleOff();
  EXPECT_EQ(Vl82Console.ConsoleActive, 0);
  EXPECT_EQ(Vl82Console.ConsolePort, nullptr);
  close(master);
  close(slave);
}

TEST_F(Vl82ConsoleLine, AMissingLineLeavesThePortClosedForTheStageToRetry) {
  SetCom3("/dev/cabsim-no-such-line");
  SwitchConsoleOn();
  EXPECT_EQ(Vl82Console.ConsoleActive, 1);
  ASSERT_NE(Vl82Console.ConsolePort, nullptr);
  EXPECT_FALSE(Vl82Console.ConsolePort->GetOpen());
}

}  // namespace
