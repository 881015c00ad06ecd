// The parallel-port cab panel on a fake register connection, and its ppdev connection on devices
// that are missing or refuse to be claimed.
#include "devices/lpt_cab.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "core/circuit_tables.h"
#include "core/loco_hooks.h"
#include "base/load_errors.h"
#include "base/settings.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/message_log.h"
#include "tests/devices/fake_lpt.h"

namespace {

class LptPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLptCab();
    ResetMessageLog();
    ResetViewState();
    ResetCabControls();
    ResetCabIndications();
    ResetCircuitTables();
    Settings.Reset();
    Cfg.LocomotiveType = 0;
    LptConnectionFactory = [this] { return std::make_unique<TFakeLpt>(Board, BoardReady); };
  }
  void TearDown() override {
    LptConnectionFactory = nullptr;
    ResetLptCab();
    ResetCircuitTables();
    Settings.Reset();
    Cfg.LocomotiveType = 0;
  }
  std::vector<TLptOp> Writes() const {
    std::vector<TLptOp> w;
    for (const TLptOp& op : Board.Ops)
      if (op.Kind == 'w') w.push_back(op);
    return w;
  }
  std::vector<uint8_t> Inputs() const {
    std::vector<uint8_t> in;
    for (const auto& v : LptCab.LptInputs) in.push_back(v);
    return in;
  }

  TFakeLptBoard Board;
  bool BoardReady = true;
};

TEST(LptStatus, DecodeTakesOnlyBytesWithTheLowThreeBitsSet) {
  const struct {
    uint8_t Status;
    std::array<int32_t, 5> In;  // In1..In5 afterwards, starting from 1, 0, 1, 0, 1
  } cases[] = {
      {0x87, {1, 1, 1, 1, 1}},  // busy set, the others clear: every input active
      {0x7F, {0, 0, 0, 0, 0}},
      {0x3F, {1, 0, 0, 0, 0}},
      {0xC7, {0, 1, 1, 1, 1}},
      {0xB7, {1, 1, 0, 0, 1}},
      {0x80, {1, 0, 1, 0, 1}},  // bits 0-2 not all set: unchanged
      {0x00, {1, 0, 1, 0, 1}},
      {0xFE, {1, 0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    ResetLptCab();
    LptCab.LptLineState = {0, 1, 0, 1, 0, 1};
    DecodeLptStatus(c.Status);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(LptCab.LptLineState[k], c.In[k - 1]) << std::hex << int(c.Status) << " In" << k;
  }
}

TEST_F(LptPanel, ReadyStartWritesZeroToDataThenControl) {
  CabControls.LptCabActive = 1;
  LptCab.LptLatch = 0x1F;
  LptCab.LptControl = 4;
  EXPECT_TRUE(InitLptCab());
  EXPECT_EQ(CabControls.LptCabActive, 0);  // the caller switches the panel on
  EXPECT_TRUE(LptCab.LptReadyError.empty());
  EXPECT_EQ(LptCab.LptFailed, 0);
  EXPECT_EQ(LptCab.LptLatch, 0);
  EXPECT_EQ(LptCab.LptControl, 0);
  EXPECT_EQ(Board.Ops, (std::vector<TLptOp>{{'w', 0x20, 0}, {'w', 0x22, 0}}));
  EXPECT_TRUE(MessageLines()[0].empty());
}

TEST_F(LptPanel, FailedStartKeepsNoConnectionAndTouchesNoPort) {
  BoardReady = false;
  EXPECT_FALSE(InitLptCab());
  EXPECT_EQ(LptCab.LptFailed, 1);
  EXPECT_EQ(LptCab.LptReadyError, "Error! LPT port isn't ready!");
  EXPECT_EQ(LptCab.LptConnection, nullptr);
  EXPECT_EQ(Board.Destroyed, 1);
  // The log line is the function key's, once per press; the start itself writes none.
  EXPECT_TRUE(MessageLines()[0].empty());
  ScanLptCab();
  SetLptOutput(4, 1);
  EXPECT_TRUE(Board.Ops.empty());
  EXPECT_EQ(LptCab.LptOutputState[4], 0);
  // A later start clears the text; a ready one keeps the failure flag of the earlier start.
  BoardReady = true;
  EXPECT_TRUE(InitLptCab());
  EXPECT_TRUE(LptCab.LptReadyError.empty());
  EXPECT_EQ(LptCab.LptFailed, 1);
}

TEST_F(LptPanel, SecondStartReusesTheHeldConnectionAndFreeReleasesIt) {
  ASSERT_TRUE(InitLptCab());
  SetLptOutput(4, 1);
  Board.Ops.clear();
  CabControls.LptCabActive = 1;
  EXPECT_TRUE(InitLptCab());  // F6 after F7: same connection, lamps as they were
  EXPECT_EQ(Board.Created, 1);
  EXPECT_EQ(CabControls.LptCabActive, 0);
  EXPECT_TRUE(Board.Ops.empty());
  EXPECT_EQ(LptCab.LptLatch, 0x08);

  FreeLptCab();
  EXPECT_EQ(Board.Destroyed, 1);
  EXPECT_EQ(LptCab.LptConnection, nullptr);
  ScanLptCab();
  EXPECT_TRUE(Board.Ops.empty());
  FreeLptCab();  // nothing held: nothing happens
  EXPECT_TRUE(InitLptCab());
  EXPECT_EQ(Board.Created, 2);
}

TEST_F(LptPanel, ScanSelectsEachRowAndKeepsTheLampBits) {
  ASSERT_TRUE(InitLptCab());
  SetLptOutput(4, 1);
  SetLptOutput(5, 1);
  ASSERT_EQ(LptCab.LptLatch, 0x18);
  Board.Ops.clear();
  ScanLptCab();
  // One read first, then for rows 1..7, 0 the row-select writes and one read each.
  const std::vector<std::vector<uint8_t>> rows = {{1},          {0, 2},          {0, 2, 3},    {2, 0, 4},
                                                  {0, 4, 5},    {1, 0, 4, 6},    {2, 0, 4, 6, 7}, {3, 1, 0}};
  std::vector<TLptOp> expected{{'r', 0x21, 0}};
  for (const auto& row : rows) {
    for (uint8_t v : row) expected.push_back({'w', 0x20, static_cast<uint8_t>(0x18 | v)});
    expected.push_back({'r', 0x21, 0});
  }
  EXPECT_EQ(Board.Ops, expected);
  EXPECT_EQ(Writes().size(), 24u);
  EXPECT_EQ(Board.Ops.size() - Writes().size(), 9u);
  EXPECT_EQ(LptCab.LptLatch, 0x18);  // ends with row 0 selected
}

TEST_F(LptPanel, EachInputAloneLandsAtItsOwnIndex) {
  ASSERT_TRUE(InitLptCab());
  for (int row = 0; row < 8; ++row) {
    for (int k = 1; k <= 5; ++k) {
      Board.Status = [row, k](uint8_t Latch) { return (Latch & 7) == row ? StatusWithInput(k) : uint8_t{0x7F}; };
      ScanLptCab();
      std::vector<uint8_t> expected(40, 0);
      expected[static_cast<size_t>((row + 7) % 8 + 8 * (k - 1))] = 1;
      EXPECT_EQ(Inputs(), expected) << "row " << row << " input " << k;
    }
  }
  // The fake's switch matrix by input numbers (the whole runs' panel) gives each input back alone.
  std::set<int> on;
  Board.Status = PanelStatus(on);
  for (int i = 0; i < LptInputCount; ++i) {
    on = {i};
    ScanLptCab();
    std::vector<uint8_t> expected(40, 0);
    expected[static_cast<size_t>(i)] = 1;
    EXPECT_EQ(Inputs(), expected) << "input " << i;
  }
  // A status of 0x3F after row 3 is selected: input 1 of row 3 at 2, the others of it clear.
  Board.Status = [](uint8_t Latch) { return (Latch & 7) == 3 ? uint8_t{0x3F} : uint8_t{0x7F}; };
  ScanLptCab();
  for (size_t i : {2u, 10u, 18u, 26u, 34u}) EXPECT_EQ(LptCab.LptInputs[i], i == 2 ? 1 : 0) << i;
  // A byte that cannot be a status (a failed read gives 0) keeps the row's inputs of the scan before.
  Board.Status = [](uint8_t Latch) { return (Latch & 7) == 3 ? uint8_t{0x00} : uint8_t{0x7F}; };
  ScanLptCab();
  EXPECT_EQ(LptCab.LptInputs[10], 0);
  EXPECT_EQ(LptCab.LptInputs[2], 0);  // decoded from row 2's byte, which came just before
}

// A panel that stops answering after its start: the failed scan clears every input (a held
// vigilance input must not go on acknowledging) and switches the panel off, so the keys drive
// again; the first failure says so in the message log, later ones are only counted.
TEST_F(LptPanel, FailedReadsAfterTheStartClearTheInputsAndSwitchThePanelOff) {
  std::set<int> on = {0, 17, 39};
  Board.Status = PanelStatus(on);
  ASSERT_TRUE(InitLptCab());
  CabControls.LptCabActive = 1;
  ScanLptCab();
  ASSERT_EQ(Inputs()[17], 1);
  EXPECT_EQ(LptCab.LptReadFailures, 0);

  for (int failure = 1; failure <= 2; ++failure) {
    SCOPED_TRACE(failure);
    Board.FailReads = true;
    ScanLptCab();
    EXPECT_EQ(LptCab.LptReadFailures, failure);
    EXPECT_EQ(Inputs(), std::vector<uint8_t>(LptInputCount, 0));
    EXPECT_EQ(CabControls.LptCabActive, 0);
    const std::vector<std::string> lines = MessageLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("LPT port read failed") != std::string::npos; }),
              1);
    EXPECT_TRUE(lines[1].empty());
    // F6 again: the held connection is reused, and the panel reads again while it answers.
    Board.FailReads = false;
    ASSERT_TRUE(InitLptCab());
    CabControls.LptCabActive = 1;
    ScanLptCab();
    EXPECT_EQ(Inputs()[39], 1);
  }
  EXPECT_EQ(Board.Created, 1);
}

TEST_F(LptPanel, Chs4LampsFollowTheirElements) {
  Cfg.LocomotiveType = LocoChs4;
  AddCircuitElement(3781, 3781, 1, 1, 0, 0, 0, 0);
  AddCircuitElement(3782, 3782, 1, 1, 0, 0, 0, 0);
  ASSERT_TRUE(InitLptCab());
  const struct {
    uint8_t A, B;       // return states of 3781, 3782
    uint8_t Latch;      // after the scan (row 0 selected)
    size_t LampWrites;  // writes after the scan's 24
  } steps[] = {
      {0, 0, 0x00, 0}, {1, 0, 0x08, 1}, {1, 0, 0x08, 0}, {1, 1, 0x18, 1},
      {2, 1, 0x10, 1}, {0, 1, 0x10, 1}, {0, 2, 0x00, 1}, {0, 0, 0x00, 1},
  };
  for (const auto& s : steps) {
    ElementById(3781).ReturnState = s.A;
    ElementById(3782).ReturnState = s.B;
    Board.Ops.clear();
    ScanLptCab();
    SCOPED_TRACE(testing::Message() << int(s.A) << " " << int(s.B));
    EXPECT_EQ(LptCab.LptLatch, s.Latch);
    const auto w = Writes();
    ASSERT_EQ(w.size(), 24 + s.LampWrites);
    for (size_t i = 24; i < w.size(); ++i) EXPECT_EQ(w[i].Value & 7, 0);  // row bits unchanged
  }
  // Another model leaves the lamps to its own controls.
  Cfg.LocomotiveType = LocoVl82;
  ElementById(3781).ReturnState = 1;
  Board.Ops.clear();
  ScanLptCab();
  EXPECT_EQ(Writes().size(), 24u);
}

TEST_F(LptPanel, LampOutputWritesTheLatchOncePerChange) {
  ASSERT_TRUE(InitLptCab());
  Board.Ops.clear();
  const struct {
    int32_t Line, State;
    uint8_t Latch;
    bool Write;
  } steps[] = {
      {4, 1, 0x08, true},  {4, 1, 0x08, false}, {5, 1, 0x18, true}, {4, 0, 0x10, true},
      {7, 1, 0x10, true},  {7, 1, 0x10, false}, {5, 0, 0x00, true}, {5, 2, 0x00, true},
      {0, 1, 0x00, false}, {11, 1, 0x00, false}, {-3, 1, 0x00, false},
  };
  for (const auto& s : steps) {
    const size_t before = Board.Ops.size();
    SetLptOutput(s.Line, s.State);
    SCOPED_TRACE(testing::Message() << s.Line << " " << s.State);
    EXPECT_EQ(LptCab.LptLatch, s.Latch);
    ASSERT_EQ(Board.Ops.size(), before + (s.Write ? 1 : 0));
    if (s.Write) {
      EXPECT_EQ(Board.Ops.back(), (TLptOp{'w', 0x20, s.Latch}));
    }
  }
}

TEST_F(LptPanel, DetectPortByReadBackOrByControlAndStatus) {
  const struct {
    const char* Name;
    std::function<uint8_t(uint8_t Code, uint8_t Stored)> Filter;
    bool Present;
  } cases[] = {
      {"data reads back", nullptr, true},
      {"all 0xFF", [](uint8_t, uint8_t) { return uint8_t{0xFF}; }, false},
      {"data 0xFF, control 0xCC",
       [](uint8_t Code, uint8_t) { return (Code & 7) == LptControlRegister ? uint8_t{0xCC} : uint8_t{0xFF}; }, true},
      {"data 0xFF, control 0xFF, status 0x78",
       [](uint8_t Code, uint8_t) { return (Code & 7) == LptStatusRegister ? uint8_t{0x78} : uint8_t{0xFF}; }, true},
      {"all 0", [](uint8_t, uint8_t) { return uint8_t{0}; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeLptBoard board;
    board.Registers[0x20] = 0x5A;
    board.Registers[0x22] = 0x04;
    board.Registers[0x21] = 0x7F;
    board.ReadFilter = c.Filter;
    TFakeLpt port(board, true);
    EXPECT_EQ(port.DetectPort(LptPort2), c.Present);
    // Whatever it found, the data register got its old value back.
    const auto writes = std::count_if(board.Ops.begin(), board.Ops.end(), [](const TLptOp& op) { return op.Kind == 'w'; });
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(board.Registers[0x20], c.Filter ? c.Filter(0x20, 0x5A) : 0x5A);
  }
  TFakeLptBoard board;
  TFakeLpt absent(board, false);
  EXPECT_FALSE(absent.DetectPort(LptPort2));
  EXPECT_EQ(absent.ReadPort(LptPort2, LptStatusRegister), 0);
}

// ---------------------------------------------------------------------------------------------
// The ppdev connection on what the machine has.

class LptDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.Reset();
    ResetLptCab();
    LptConnectionFactory = nullptr;
    // One folder per process: ctest runs the tests of this fixture side by side.
    Dir = std::filesystem::temp_directory_path() / ("cabsim-lpt-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    ResetLptCab();
    Settings.Reset();
    std::filesystem::remove_all(Dir);
  }
  void UseDevice(const std::string& Path) {
    TSettingRec& rec = Settings.Append();
    rec.Name = "LPT2";
    rec.Value = Path;
  }
  std::filesystem::path Dir;
};

TEST_F(LptDevice, DefaultDeviceIsTheFirstParallelPort) { EXPECT_EQ(LptDevicePath(), "/dev/parport0"); }

// A character device under /dev/ the user may not open, if the machine has one.
std::string LockedDevice() {
  for (const char* path : {"/dev/console", "/dev/tty0", "/dev/mem", "/dev/kmsg"}) {
    if (!IsDevCharacterDevice(path)) continue;
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      continue;
    }
    if (errno == EACCES || errno == EPERM) return path;
  }
  return {};
}

// Setting LPT2 names something other than a character device under /dev/ (links followed): one
// load error however often F6 is pressed, and nothing is opened.
TEST_F(LptDevice, ASettingThatIsNoCharacterDeviceUnderDevIsOneLoadErrorAndNoPanel) {
  std::ofstream(Dir / "plain") << "x";
  std::filesystem::create_symlink("/dev/null", Dir / "to-null");
  std::filesystem::create_symlink(Dir / "plain", Dir / "to-plain");
  TFakeLptBoard board;
  LptConnectionFactory = [&board] { return std::make_unique<TFakeLpt>(board, true); };
  const struct {
    std::string Path;
    bool Allowed;
  } cases[] = {
      {(Dir / "plain").string(), false},
      {(Dir / "to-plain").string(), false},
      {"/dev/cabsim-no-parport", false},
      {"/dev/../" + (Dir / "plain").relative_path().string(), false},
      {Dir.string(), false},
      {"/dev/null", true},
      {(Dir / "to-null").string(), true},  // a link to a device under /dev/
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    Settings.Reset();
    ResetLptCab();
    ClearLoadErrors();
    UseDevice(c.Path);
    const int created = board.Created;
    for (int press = 0; press < 2; ++press) {
      EXPECT_EQ(InitLptCab(), c.Allowed);
      if (!c.Allowed) { EXPECT_EQ(LptCab.LptReadyError, "Error! LPT port isn't ready!"); }
    }
    EXPECT_EQ(board.Created - created, c.Allowed ? 1 : 0);
    EXPECT_EQ(LoadErrorList().size(), c.Allowed ? 0u : 1u);
    if (!c.Allowed) { EXPECT_NE(LoadErrorList()[0].find(c.Path), std::string::npos); }
  }
  LptConnectionFactory = nullptr;
  ResetLptCab();
  ClearLoadErrors();
}

TEST_F(LptDevice, UnusableDevicesAreNotReadyWithTheReasonOnStandardError) {
  const std::string locked = LockedDevice();
  const struct {
    std::string Path;
    const char* Reason;
  } cases[] = {
      {"/dev/null", "Inappropriate ioctl"},  // opened, but no port to claim
      {locked, "group lp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    if (c.Path.empty()) continue;  // no device the user is kept from (root opens them all)
    Settings.Reset();
    UseDevice(c.Path);
    testing::internal::CaptureStderr();
    const bool ready = InitLptCab();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ready);
    EXPECT_EQ(LptCab.LptFailed, 1);
    EXPECT_EQ(LptCab.LptConnection, nullptr);
    EXPECT_NE(err.find(c.Path), std::string::npos) << err;
    EXPECT_NE(err.find(c.Reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// Only where a port is named: CABSIM_REAL_PARPORT=/dev/parport0.
TEST_F(LptDevice, RealPortStartsAndAnswers) {
  const char* device = std::getenv("CABSIM_REAL_PARPORT");
  if (device == nullptr) GTEST_SKIP() << "no CABSIM_REAL_PARPORT";
  UseDevice(device);
  ASSERT_TRUE(InitLptCab());
  EXPECT_TRUE(LptCab.LptConnection->IsReady());
  EXPECT_TRUE(LptCab.LptConnection->DetectPort(LptPort2));
  EXPECT_EQ(LptCab.LptConnection->ReadPort(LptPort1, LptDataRegister), 0);  // only LPT2 is reached
  ScanLptCab();
  FreeLptCab();
}

}  // namespace
