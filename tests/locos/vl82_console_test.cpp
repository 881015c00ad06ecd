// The VL82 console on its line: the port on the slave side of a pseudo-terminal standing in for
// COM3, the test at the master side playing the console. F6 and F7 go through the cab's input step,
// the exchange through the two calls the apparatus step makes, and the frame reaches the handles,
// the toggles and the brake valves through the cab's tick. Also a COM3 that does not exist, and the
// exit.
#include "locos/vl82/vl82_console.h"

#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "base/virtual_keys.h"
#include "cab/input.h"
#include "core/cab_tables.h"
#include "core/loco_hooks.h"
#include "core/stage_requests.h"
#include "core/cab_controls.h"
#include "devices/message_log.h"
#include "locos/loco_models.h"
#include "tests/devices/pty_line.h"
#include "tests/locos/vl82_fixture.h"

namespace vl82_test {
namespace {

using namespace device_test;

// --- The port alone ------------------------------------------------------------------------------

class Vl82ConsoleLine : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.Reset();
    CommPortSettleMs = 0;
    ResetVl82Console();
    ResetMessageLog();
  }
  void TearDown() override {
    ResetVl82Console();
    ResetMessageLog();
    Settings.Reset();
    CommPortSettleMs = 100;
  }
};

TEST_F(Vl82ConsoleLine, OnOpensCom3At115200AndOffClosesAndFreesIt) {
  TPtyPair pty;
  ASSERT_TRUE(OpenPtyPair(pty));
  SetSetting("COM3", pty.Name);

  SwitchConsoleOn();
  EXPECT_EQ(Vl82Console.ConsoleActive, 1);
  ASSERT_NE(Vl82Console.ConsolePort, nullptr);
  EXPECT_TRUE(Vl82Console.ConsolePort->GetOpen());
  EXPECT_EQ(Vl82Console.ConsolePort->ComNumber(), 3);
  EXPECT_EQ(Vl82Console.ConsolePort->BaudRate(), cbr115200);
  EXPECT_EQ(Vl82Console.ConsolePort->GetBaud(), 115200);
  termios t{};
  ASSERT_EQ(tcgetattr(pty.Slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_TRUE(MessageLines()[0].empty()) << "an open port says nothing";

  SwitchConsoleOff();
  EXPECT_EQ(Vl82Console.ConsoleActive, 0);
  EXPECT_EQ(Vl82Console.ConsolePort, nullptr);
  ClosePtyPair(pty);
}

TEST_F(Vl82ConsoleLine, AMissingLineLeavesThePortClosedForTheStageToRetry) {
  SetSetting("COM3", "/dev/cabsim-no-such-line");
  SwitchConsoleOn();
  EXPECT_EQ(Vl82Console.ConsoleActive, 1);
  ASSERT_NE(Vl82Console.ConsolePort, nullptr);
  EXPECT_FALSE(Vl82Console.ConsolePort->GetOpen());
}

// --- The console through the cab ------------------------------------------------------------------

class Vl82ConsoleOnPty : public loco_test::TModelStepTest<TVl82> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TVl82>::SetUp();
    ResetVl82Console();
    ResetCabDevices();
    CabDevices.StartPanel = nullptr;  // no parallel-port panel here: F6 reaches only the console
    ResetMessageLog();
    CommPortSettleMs = 0;
    SavedModels = LocoModels;
    InstallLocoHooks();
    Cfg.LocomotiveType = LocoVl82;
    Load();
    ASSERT_TRUE(OpenPtyPair(Pty));
    SetSetting("COM3", Pty.Name);
    Fds = OpenDescriptors();
  }
  void TearDown() override {
    ResetVl82Console();
    ClosePtyPair(Pty);
    LocoModels = SavedModels;
    CommPortSettleMs = 100;
    loco_test::TModelStepTest<TVl82>::TearDown();
  }

  // One process tick of the cab with these keys held.
  static void Tick(std::set<int32_t> Keys = {}) {
    loco_test::HeldKeys = std::move(Keys);
    ProcessInput();
    loco_test::HeldKeys.clear();
  }
  // A key pressed for one tick and released at the next.
  static void Press(int32_t Key) {
    Tick({Key});
    Tick();
  }
  // Stage B as far as the console goes: the requests, the send (step 5), the receive (step 13).
  static void Stage() {
    ApplyStageRequests(TStageQueue::B);
    Vl82ConsoleSend();
    Vl82ConsoleReceive();
  }
  TCommPort& Port() const { return *Vl82Console.ConsolePort; }
  // Sends bytes from the console and waits until the port has them all.
  void Send(const std::vector<uint8_t>& Bytes) {
    const int32_t before = Port().InCount();
    ASSERT_TRUE(SendFromFarEnd(Pty.Master, Bytes));
    ASSERT_TRUE(WaitUntil([&] { return Port().InCount() == before + static_cast<int32_t>(Bytes.size()); }));
  }
  static int Position(int32_t Id) { return SwitchById(Id).Position; }
  static int MessagesSaying(const std::string& Text) {
    int n = 0;
    for (const std::string& line : MessageLines()) n += line.find(Text) != std::string::npos ? 1 : 0;
    return n;
  }

  TPtyPair Pty;
  size_t Fds = 0;
  decltype(LocoModels) SavedModels{};
};

// Controller 10, field handle 2, reverser 2 (sent as 2), 2234 at 2 with every byte-3 toggle, the
// vigilance keys, 8192 at 1, the three byte-9 toggles; valve 254 at 1, valve 395 handle 6.
const std::vector<uint8_t> DrivingFrame = {10, 4, 2, 0xBF, 0x5F, 0x80 | 3, 7, 0x81, 0x10, 0x07, ConsoleMarker};

TEST_F(Vl82ConsoleOnPty, F6SendsAFrameEveryStageAndF7StopsThem) {
  Press(VkF(6));
  ASSERT_EQ(Vl82Console.ConsoleActive, 1);
  ASSERT_TRUE(Port().GetOpen());
  for (int step = 0; step < 3; ++step) {
    Stage();
    const std::vector<uint8_t> got = ReadAtLeast(Pty.Master, 16);
    ASSERT_EQ(got.size(), 16u) << "step " << step;
    EXPECT_EQ(got[0], 0xAA);
    EXPECT_TRUE(std::equal(got.begin() + 1, got.end(), Vl82Console.ConsoleOutput.begin()));
  }
  // No frame came back: three misses.
  EXPECT_EQ(Vl82Console.ConsoleMissCount, 3);
  Press(VkF(7));
  EXPECT_EQ(Vl82Console.ConsoleActive, 0);
  Stage();
  EXPECT_TRUE(ReadAvailable(Pty.Master).empty());
  EXPECT_EQ(Vl82Console.ConsoleMissCount, 3);
}

TEST_F(Vl82ConsoleOnPty, TheKeysDriveUntilTheFirstFrameAndTheFrameFromThenOn) {
  Press(VkF(6));
  const int valve254 = CabControls.Valve254Position;
  // No frame yet: the keys move the controller and the brake valve, frames still go out.
  Tick({'A'});
  EXPECT_EQ(Vl82ControllerPosition(), 1);
  Tick({VkQuote});
  EXPECT_EQ(CabControls.Valve395Handle, 2);
  Stage();
  EXPECT_EQ(ReadAtLeast(Pty.Master, 16).size(), 16u);

  Send(DrivingFrame);
  Stage();
  EXPECT_EQ(Vl82Console.ConsoleMissCount, 1) << "only the step before the frame came";
  Tick();
  EXPECT_EQ(Vl82ControllerPosition(), 10);
  EXPECT_EQ(Position(341), 2);
  EXPECT_EQ(Position(340), 2);
  EXPECT_EQ(Position(2234), 2);
  for (int32_t id : {2238, 22310, 22312, 22314, 22316, 22318, 2244, 22410, 22412, 22414, 22416, 22418, 2286, 2284, 2282})
    EXPECT_EQ(Position(id), 1) << id;
  EXPECT_EQ(Position(2248), 1) << "its bit clear";
  EXPECT_EQ(Position(8192), 1);
  EXPECT_EQ(CabControls.Valve254Position, 1);
  EXPECT_NE(valve254, 1);
  EXPECT_EQ(CabControls.Valve395Handle, 6);
  EXPECT_EQ(CabControls.VigilanceKeyZ, 1);
  EXPECT_EQ(CabControls.VigilanceKeyM, 1);

  // The keys no longer move what the console holds, at the next tick or at once.
  Tick({'D', 'S', 'P', 'Q', VkOpenBracket, VkSemicolon});
  EXPECT_EQ(Vl82ControllerPosition(), 10);
  EXPECT_EQ(Position(340), 2);
  EXPECT_EQ(Position(341), 2);
  EXPECT_EQ(Position(22318), 1);
  EXPECT_EQ(CabControls.Valve254Position, 1);
  EXPECT_EQ(CabControls.Valve395Handle, 6);
}

TEST_F(Vl82ConsoleOnPty, SplitDoubledAndStrayBytesAreDroppedAndCounted) {
  Press(VkF(6));
  Send(DrivingFrame);
  Stage();
  ASSERT_EQ(Vl82Console.ConsoleMissCount, 0);

  std::vector<uint8_t> other = DrivingFrame;
  other[0] = 20;
  struct TRow {
    const char* What;
    std::vector<uint8_t> Bytes;
    int Misses;
  };
  std::vector<uint8_t> doubled = other;
  doubled.insert(doubled.end(), other.begin(), other.end());
  std::vector<uint8_t> wrongMarker = other;
  wrongMarker[10] = 0xAB;
  const TRow rows[] = {
      {"first part of a split frame", {other.begin(), other.begin() + 5}, 1},
      {"its rest", {other.begin() + 5, other.end()}, 2},
      {"two frames in one step", doubled, 3},
      {"stray bytes", {0x55, 0xAA, 0x00}, 4},
      {"ten bytes", {other.begin(), other.begin() + 10}, 5},
      {"twelve bytes", [&] {
         std::vector<uint8_t> v = other;
         v.push_back(0xAA);
         return v;
       }(), 6},
      {"eleven bytes with a wrong end marker", wrongMarker, 6},
  };
  for (const TRow& r : rows) {
    Send(r.Bytes);
    Stage();
    EXPECT_EQ(Vl82Console.ConsoleMissCount, r.Misses) << r.What;
    EXPECT_EQ(Port().InCount(), 0) << r.What;
    Tick();
    EXPECT_EQ(Vl82ControllerPosition(), 10) << r.What << ": the last good frame stays";
  }
  Send(other);
  Stage();
  Tick();
  EXPECT_EQ(Vl82ControllerPosition(), 20);
  EXPECT_EQ(Vl82Console.ConsoleMissCount, 6);
}

TEST_F(Vl82ConsoleOnPty, F7FreesThePortAndTheNextF6MakesANewOne) {
  Press(VkF(6));
  std::weak_ptr<TCommPort> first = Vl82Console.ConsolePort;
  ASSERT_TRUE(Port().GetOpen());
  EXPECT_GT(OpenDescriptors(), Fds);
  Send(DrivingFrame);
  Stage();
  Tick();
  ASSERT_EQ(Vl82ControllerPosition(), 10);
  Press(VkF(7));
  EXPECT_EQ(Vl82Console.ConsolePort, nullptr);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(OpenDescriptors(), Fds);
  EXPECT_TRUE(ThreadsNamedAre("comm ", 0));

  // Off, the keys drive again.
  Tick({'D'});
  EXPECT_EQ(Vl82ControllerPosition(), 9);

  Press(VkF(6));
  ASSERT_NE(Vl82Console.ConsolePort, nullptr);
  EXPECT_TRUE(Port().GetOpen());
  EXPECT_GT(OpenDescriptors(), Fds);
  // The frame of before does not drive the new session until one comes.
  for (int i = 0; i < 8; ++i) Tick();  // the controller's repeat delay
  Tick({'A'});
  EXPECT_EQ(Vl82ControllerPosition(), 10);
  Press(VkF(7));
  EXPECT_EQ(OpenDescriptors(), Fds);
}

TEST_F(Vl82ConsoleOnPty, WithoutADeviceOneMessageTheKeysDriveAndTheStageRetries) {
  Settings.Reset();
  SetSetting("COM3", "/dev/cabsim-no-such-line");
  Press(VkF(6));
  EXPECT_EQ(Vl82Console.ConsoleActive, 1);
  EXPECT_EQ(MessagesSaying("Пульт машиниста не подключен (COM3)"), 1);
  for (int i = 0; i < 5; ++i) Stage();
  EXPECT_EQ(MessagesSaying("Пульт машиниста не подключен (COM3)"), 1) << "the retries say nothing";
  EXPECT_EQ(Vl82Console.ConsoleMissCount, 0) << "a closed port reads nothing";
  Tick({'A'});
  EXPECT_EQ(Vl82ControllerPosition(), 1);
  Tick({VkQuote});
  EXPECT_EQ(CabControls.Valve395Handle, 2);

  // The device appears: the next stage opens it and frames go out.
  Settings.Reset();
  SetSetting("COM3", Pty.Name);
  Stage();
  ASSERT_TRUE(Port().GetOpen());
  const std::vector<uint8_t> got = ReadAtLeast(Pty.Master, 16);
  ASSERT_EQ(got.size(), 16u);
  EXPECT_EQ(got[0], 0xAA);

  // F7 stays the way out; a second F6 without the device says so once more.
  Press(VkF(7));
  EXPECT_EQ(Vl82Console.ConsoleActive, 0);
  Settings.Reset();
  SetSetting("COM3", "/dev/cabsim-no-such-line");
  Press(VkF(6));
  EXPECT_EQ(MessagesSaying("Пульт машиниста не подключен (COM3)"), 2);
}

TEST_F(Vl82ConsoleOnPty, TheExitClosesThePort) {
  Press(VkF(6));
  ASSERT_TRUE(Port().GetOpen());
  ASSERT_GT(OpenDescriptors(), Fds);
  LocoFree();
  EXPECT_EQ(Vl82Console.ConsolePort, nullptr);
  EXPECT_EQ(OpenDescriptors(), Fds);
  EXPECT_TRUE(ThreadsNamedAre("comm ", 0));
}

}  // namespace
}  // namespace vl82_test
