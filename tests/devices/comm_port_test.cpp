// The serial-port component without a device, on a pseudo-terminal pair (the test holds the
// master side and plays the far end of the line), and under threads that open and close it while
// others use it.
#include "devices/comm_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "devices/comm_line.h"
#include "pty_line.h"
#include "wait_helpers.h"

namespace {

using namespace device_test;

class CommPortNoDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.Reset();
    CommPortSettleMs = 0;
  }
  void TearDown() override {
    Settings.Reset();
    CommPortSettleMs = 100;
  }
};

TEST_F(CommPortNoDevice, DefaultsAfterCreation) {
  TCommPort port;
  EXPECT_EQ(port.ComNumber(), 2);
  EXPECT_EQ(port.BaudRate(), cbr19200);
  EXPECT_EQ(port.GetBaud(), 19200);
  EXPECT_EQ(port.Parity(), paNone);
  EXPECT_EQ(port.Stopbits(), sb1_0);
  EXPECT_EQ(port.Databits(), 8);
  EXPECT_EQ(port.InSize(), 2048);
  EXPECT_EQ(port.OutSize(), 4096);
  EXPECT_FALSE(port.GetOpen());
  EXPECT_FALSE(port.DTR());
  EXPECT_FALSE(port.RTS());
  EXPECT_EQ(port.MonitorEvents(), 0x1FF);
  EXPECT_FALSE(port.HandleValid());
  EXPECT_FALSE(port.OnOpen || port.OnCTSSignal || port.OnTriggerAvail || port.OnErrorSignal);
  EXPECT_EQ(port.InCount(), 0);
  EXPECT_EQ(port.OutFree(), 4096);
}

TEST_F(CommPortNoDevice, BaudTakesOnlyTheRatesOfItsTable) {
  TCommPort port;
  const int32_t rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                           19200, 38400, 56000, 57600, 115200, 128000, 256000};
  for (int i = 0; i < 15; ++i) {
    port.SetBaud(rates[i]);
    EXPECT_EQ(port.BaudRate(), static_cast<TBaudRate>(i)) << rates[i];
    EXPECT_EQ(port.GetBaud(), rates[i]);
  }
  port.SetBaud(115200);
  for (int32_t other : {100000, 0, -9600, 230400}) {
    port.SetBaud(other);
    EXPECT_EQ(port.BaudRate(), cbr115200) << other;
  }
}

TEST_F(CommPortNoDevice, ClosedPortStoresSettingsAndTakesNoBytes) {
  TCommPort port;
  port.SetComNumber(7);
  port.SetBaudRate(cbr56000);
  port.SetParity(paMark);
  port.SetStopbits(sb1_5);
  port.SetDatabits(7);
  port.SetInSize(16);
  port.SetOutSize(32);
  port.SetDTR(true);
  port.SetRTS(true);
  port.SetMonitorEvents(0x003);
  EXPECT_EQ(port.ComNumber(), 7);
  EXPECT_EQ(port.BaudRate(), cbr56000);
  EXPECT_EQ(port.GetBaud(), 56000);
  EXPECT_EQ(port.Parity(), paMark);
  EXPECT_EQ(port.Stopbits(), sb1_5);
  EXPECT_EQ(port.Databits(), 7);
  EXPECT_EQ(port.InSize(), 16);
  EXPECT_EQ(port.OutSize(), 32);
  EXPECT_TRUE(port.DTR());
  EXPECT_TRUE(port.RTS());
  EXPECT_EQ(port.MonitorEvents(), 0x003);

  const char bytes[20] = {};
  char in[20];
  EXPECT_EQ(port.Write(bytes, 20), 0);
  EXPECT_EQ(port.WriteByte(1), 0);
  EXPECT_EQ(port.Read(in, 11), 0);
  EXPECT_EQ(port.InCount(), 0);
  EXPECT_EQ(port.OutFree(), 32);
  port.PurgeIn();
  port.PurgeOut();
  port.SetOpen(false);  // closing a closed port changes nothing
  EXPECT_FALSE(port.GetOpen());
  EXPECT_EQ(port.DispatchCommEvents(), 0);
}

TEST_F(CommPortNoDevice, PortsThatAreNoTerminalUnderDevStayClosed) {
  // A folder per process: the same test runs side by side in the ThreadSanitizer build.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cabsim-comm-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "plain") << "not a line";
  EXPECT_EQ(CommDevicePath(3), "/dev/ttyS2");
  const struct {
    const char* Setting;  // value of COM3, empty: the default device of a port that does not exist
    int32_t Number;
  } cases[] = {
      {"/dev/cabsim-no-such-line", 3},
      {"", 250},                             // /dev/ttyS249
      {"/dev/null", 3},                      // under /dev/ but no terminal
      {"", 3},                               // replaced below by the regular file
      {"/dev/../tmp/cabsim-comm-test/plain", 3},
  };
  for (const auto& c : cases) {
    Settings.Reset();
    std::string value = c.Setting;
    if (value.empty() && c.Number == 3) value = (dir / "plain").string();
    if (!value.empty()) SetSetting("COM3", value);
    SCOPED_TRACE(value);
    TCommPort port;
    port.SetComNumber(c.Number);
    port.SetOpen(true);
    EXPECT_FALSE(port.GetOpen());
    EXPECT_FALSE(port.HandleValid());
    EXPECT_EQ(port.Write("x", 1), 0);
    EXPECT_EQ(port.OutFree(), 4096);
    EXPECT_TRUE(ThreadsNamedAre("comm ", 0));
  }
  std::filesystem::remove_all(dir);
}

TEST_F(CommPortNoDevice, ThousandFailedOpensKeepNoDescriptorOrThread) {
  SetSetting("COM3", "/dev/cabsim-no-such-line");
  TCommPort port;
  port.SetComNumber(3);
  port.SetOpen(true);  // the first attempt may set up what any later one reuses
  const size_t fds = OpenDescriptors(), threads = SettledThreads();
  for (int i = 0; i < 1000; ++i) port.SetOpen(true);
  EXPECT_FALSE(port.GetOpen());
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_TRUE(ThreadsAre(threads));
}

// ---------------------------------------------------------------------------------------------
// On a pseudo-terminal: the port opens the slave side as COM3, the test holds the master side.

class CommPortOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.Reset();
    CommPortSettleMs = 0;
    TPtyPair pty;
    ASSERT_TRUE(OpenPtyPair(pty));
    Master = pty.Master;
    Slave = pty.Slave;
    SetSetting("COM3", pty.Name);
    Port.SetComNumber(3);
    // The far end's modem lines, as the status thread reads them each round.
    Port.SetModemStatusSeam([this](uint32_t& L) {
      L = Lines.load();
      ++SeamCalls;
      return true;
    });
  }
  void TearDown() override {
    Port.SetOpen(false);
    if (Master >= 0) close(Master);
    close(Slave);
    Settings.Reset();
    CommPortSettleMs = 100;
  }

  void SendFromFarEnd(const std::vector<uint8_t>& Bytes) { ASSERT_TRUE(device_test::SendFromFarEnd(Master, Bytes)); }
  // Lets the status thread take at least two more rounds.
  void LetStatusRun() {
    const int32_t seen = SeamCalls.load();
    ASSERT_TRUE(WaitUntil([&] { return SeamCalls.load() >= seen + 2; }));
  }

  int Master = -1, Slave = -1;
  std::atomic<uint32_t> Lines{ModemCtsOn | ModemDsrOn};
  std::atomic<int32_t> SeamCalls{0};
  TCommPort Port;
};

TEST_F(CommPortOnPty, OpenMakesARawLineWithTheRateAndFlowControl) {
  Port.SetBaud(115200);
  Port.SetBaudRate(cbr115200);
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  termios t{};
  ASSERT_EQ(tcgetattr(Slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INPCK), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);

  // Stop bits and the rate change on the open line (a pseudo-terminal keeps 8 data bits and no
  // parity whatever it is told; those flags are checked below).
  const struct {
    TStopbits Stop;
    tcflag_t Bits;
  } stops[] = {{sb1_0, 0}, {sb1_5, CSTOPB}, {sb2_0, CSTOPB}};
  for (const auto& s : stops) {
    Port.SetStopbits(s.Stop);
    ASSERT_EQ(tcgetattr(Slave, &t), 0);
    EXPECT_EQ(t.c_cflag & CSTOPB, s.Bits) << int(s.Stop);
  }
  for (int32_t rate : BaudRateValues) {
    Port.SetBaud(rate);
    EXPECT_EQ(LineSpeed(Slave), static_cast<uint32_t>(rate));
  }
}

// The line as the test left it before the open is the line after the close.
TEST_F(CommPortOnPty, TheLinesSettingsArePutBackAtTheClose) {
  termios before{};
  ASSERT_EQ(tcgetattr(Slave, &before), 0);
  before.c_lflag |= ICANON | ECHO | ISIG;
  before.c_iflag |= ICRNL | IXON;
  before.c_oflag |= OPOST;
  cfsetispeed(&before, B9600);
  cfsetospeed(&before, B9600);
  ASSERT_EQ(tcsetattr(Slave, TCSANOW, &before), 0);
  ASSERT_EQ(tcgetattr(Slave, &before), 0);

  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  termios open{};
  ASSERT_EQ(tcgetattr(Slave, &open), 0);
  EXPECT_EQ(open.c_lflag & ICANON, 0u);
  EXPECT_EQ(LineSpeed(Slave), 19200u);

  Port.SetOpen(false);
  termios after{};
  ASSERT_EQ(tcgetattr(Slave, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

// The far end goes away mid-run (the master closed, as an unplugged adapter): the port no longer
// counts as open, and the owner's reopen, on a line that is back, opens it afresh with three
// workers, not six.
TEST_F(CommPortOnPty, AHangUpWhileOpenClosesThePortForTheReopen) {
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  SendFromFarEnd({1, 2});
  ASSERT_TRUE(WaitUntil([&] { return Port.InCount() == 2; }));

  close(Master);
  Master = -1;
  ASSERT_TRUE(WaitUntil([&] { return !Port.GetOpen(); }));

  TPtyPair again;
  ASSERT_TRUE(OpenPtyPair(again));
  Master = again.Master;
  close(Slave);
  Slave = again.Slave;
  Settings.Reset();
  SetSetting("COM3", again.Name);
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  EXPECT_TRUE(ThreadsNamedAre("comm ", 3));
  SendFromFarEnd({7});
  ASSERT_TRUE(WaitUntil([&] { return Port.InCount() == 1; }));
  uint8_t b = 0;
  EXPECT_EQ(Port.Read(&b, 1), 1);
  EXPECT_EQ(b, 7);
}

// The program's own controlling terminal is never taken as a port (a child process of its own
// session, whose controlling terminal the slave is, tries to open it).
TEST_F(CommPortOnPty, TheControllingTerminalIsRefused) {
  char name[128] = {};
  ASSERT_EQ(ttyname_r(Slave, name, sizeof name), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0) _exit(10);
    const int fd = open(name, O_RDWR | O_NOCTTY);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(11);
    if (tcgetsid(fd) != getsid(0)) _exit(12);
    TCommPort port;
    port.SetComNumber(3);
    port.SetOpen(true);
    _exit(port.GetOpen() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The same line, not controlling this process, opens.
  Port.SetOpen(true);
  EXPECT_TRUE(Port.GetOpen());
}

TEST_F(CommPortOnPty, SettingsStoredWhileClosedApplyAtTheNextOpen) {
  Port.SetBaud(14400);
  Port.SetParity(paEven);
  Port.SetStopbits(sb2_0);
  Port.SetDatabits(7);
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  termios t{};
  ASSERT_EQ(tcgetattr(Slave, &t), 0);
  EXPECT_EQ(LineSpeed(Slave), 14400u);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST(CommLine, ParityStopAndDataBitFlags) {
  const struct {
    uint8_t Parity;
    uint32_t Bits;
  } parities[] = {{paNone, 0},
                  {paOdd, PARENB | PARODD},
                  {paEven, PARENB},
                  {paMark, PARENB | PARODD | CMSPAR},
                  {paSpace, PARENB | CMSPAR}};
  for (const auto& p : parities) {
    uint32_t flags = CREAD | CS8 | PARENB | PARODD | CMSPAR;
    ASSERT_TRUE(LineParityFlags(flags, p.Parity));
    EXPECT_EQ(flags, CREAD | CS8 | p.Bits) << int(p.Parity);
  }
  uint32_t flags = CS8;
  EXPECT_FALSE(LineParityFlags(flags, 5));
  const uint32_t stops[] = {0, CSTOPB, CSTOPB};
  for (uint8_t s = 0; s < 3; ++s) {
    flags = CS8 | (s == 0 ? CSTOPB : 0);
    ASSERT_TRUE(LineStopBitFlags(flags, s));
    EXPECT_EQ(flags, CS8 | stops[s]);
  }
  EXPECT_FALSE(LineStopBitFlags(flags, 3));
  const uint32_t sizes[] = {CS5, CS6, CS7, CS8};
  for (int32_t bits = 5; bits <= 8; ++bits) {
    flags = CSTOPB | CSIZE;
    ASSERT_TRUE(LineByteSizeFlags(flags, bits));
    EXPECT_EQ(flags, CSTOPB | sizes[bits - 5]);
  }
  for (int32_t bits : {0, 4, 9}) EXPECT_FALSE(LineByteSizeFlags(flags, bits)) << bits;
  EXPECT_EQ(flags, CSTOPB | CS8);
}

TEST_F(CommPortOnPty, BytesGoBothWaysInOrder) {
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  const uint8_t out[] = {0x55, 0x00, 0xFF, 0x0A, 0x0D, 0x11, 0x13, 0x03};  // no byte is special
  EXPECT_EQ(Port.Write(out, sizeof out), 8);
  std::vector<uint8_t> got;
  ASSERT_TRUE(WaitUntil([&] {
    const auto more = ReadAvailable(Master);
    got.insert(got.end(), more.begin(), more.end());
    return got.size() >= 8;
  }));
  EXPECT_EQ(got, std::vector<uint8_t>(out, out + 8));

  SendFromFarEnd({0x13, 0x11, 0x0D, 0x0A, 0x00, 0x7F, 0x80});
  ASSERT_TRUE(WaitUntil([&] { return Port.InCount() == 7; }));
  uint8_t in[16] = {};
  EXPECT_EQ(Port.Read(in, sizeof in), 7);
  EXPECT_EQ(std::vector<uint8_t>(in, in + 7), (std::vector<uint8_t>{0x13, 0x11, 0x0D, 0x0A, 0x00, 0x7F, 0x80}));
  EXPECT_EQ(Port.InCount(), 0);
}

TEST_F(CommPortOnPty, WriteTakesOnlyTheRoomLeftAndReadTheBytesWaiting) {
  Lines = ModemDsrOn;  // CTS low: nothing leaves the queue
  Port.SetOutSize(64);
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  std::vector<uint8_t> bytes(64, 0x42);
  EXPECT_EQ(Port.Write(bytes.data(), 54), 54);
  EXPECT_EQ(Port.OutFree(), 10);
  EXPECT_EQ(Port.Write(bytes.data(), 20), 10);  // 20 offered, 10 free
  EXPECT_EQ(Port.OutFree(), 0);
  EXPECT_EQ(Port.WriteByte(1), 0);

  // 20 waiting: a read of 11 takes the first 11 and leaves the last 9 at the front.
  std::vector<uint8_t> frame;
  for (uint8_t i = 1; i <= 20; ++i) frame.push_back(i);
  SendFromFarEnd(frame);
  ASSERT_TRUE(WaitUntil([&] { return Port.InCount() == 20; }));
  uint8_t in[11] = {};
  EXPECT_EQ(Port.Read(in, 11), 11);
  EXPECT_EQ(std::vector<uint8_t>(in, in + 11), std::vector<uint8_t>(frame.begin(), frame.begin() + 11));
  EXPECT_EQ(Port.InCount(), 9);
  EXPECT_EQ(Port.Read(in, 11), 9);
  EXPECT_EQ(std::vector<uint8_t>(in, in + 9), std::vector<uint8_t>(frame.begin() + 11, frame.end()));
  EXPECT_EQ(Port.InCount(), 0);
  EXPECT_EQ(Port.Read(in, 11), 0);
}

TEST_F(CommPortOnPty, InputQueueNeverHoldsMoreThanItsSizeUnderAFlood) {
  Port.SetInSize(64);
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  std::vector<uint8_t> sent(5000);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + i / 256);
  size_t written = 0;
  std::vector<uint8_t> got;
  int32_t most = 0;
  ASSERT_TRUE(WaitUntil([&] {
    if (written < sent.size()) {
      const ssize_t n = write(Master, sent.data() + written, sent.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
    }
    most = std::max(most, Port.InCount());
    uint8_t buf[23];
    const int32_t n = Port.Read(buf, sizeof buf);
    got.insert(got.end(), buf, buf + n);
    return got.size() == sent.size();
  }));
  EXPECT_LE(most, 64);
  EXPECT_EQ(got, sent);
}

TEST_F(CommPortOnPty, CtsLowHoldsTheOutputUntilItRises) {
  Lines = ModemDsrOn;
  Port.SetOutSize(32);
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  std::vector<uint8_t> bytes(40);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(Port.Write(bytes.data(), 40), 32);
  LetStatusRun();
  EXPECT_TRUE(ReadAvailable(Master).empty());
  EXPECT_EQ(Port.OutFree(), 0);

  Lines = ModemCtsOn | ModemDsrOn;
  std::vector<uint8_t> got;
  // The bytes can reach the other end a moment before the write thread gives their room back.
  ASSERT_TRUE(WaitUntil([&] {
    const auto more = ReadAvailable(Master);
    got.insert(got.end(), more.begin(), more.end());
    return got.size() >= 32 && Port.OutFree() == 32;
  }));
  EXPECT_EQ(got, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32));
}

TEST_F(CommPortOnPty, PurgesEmptyBothQueues) {
  Lines = 0;
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  EXPECT_EQ(Port.Write("abcdef", 6), 6);
  EXPECT_EQ(Port.OutFree(), 4090);
  Port.PurgeOut();
  EXPECT_EQ(Port.OutFree(), 4096);
  SendFromFarEnd({1, 2, 3});
  ASSERT_TRUE(WaitUntil([&] { return Port.InCount() == 3; }));
  Port.PurgeIn();
  EXPECT_EQ(Port.InCount(), 0);
  uint8_t in[4];
  EXPECT_EQ(Port.Read(in, 4), 0);
  // Nothing purged reaches the far end once the line lets bytes through.
  Lines = ModemCtsOn;
  LetStatusRun();
  EXPECT_TRUE(ReadAvailable(Master).empty());
}

// The cab console's pattern: a 16-byte lamp frame out (one byte, then fifteen), an 11-byte input
// frame taken when exactly 11 bytes wait, every stage B.
TEST_F(CommPortOnPty, ConsoleExchangeOfLampAndInputFrames) {
  TCommPort* port = &Port;
  port->SetBaud(115200);
  port->SetBaudRate(cbr115200);
  port->SetComNumber(3);
  port->SetOpen(true);
  ASSERT_TRUE(port->GetOpen());
  uint8_t lamps[15];
  for (uint8_t i = 0; i < 15; ++i) lamps[i] = static_cast<uint8_t>(0xA0 + i);
  auto stageB = [&](std::vector<uint8_t>& Input) {
    if (!port->GetOpen()) port->SetOpen(true);
    port->PurgeOut();
    if (port->OutFree() > 15) {
      port->WriteByte(0x7E);
      port->Write(lamps, 15);
    }
    if (port->GetOpen()) {
      if (port->InCount() == 11) {
        Input.resize(11);
        port->Read(Input.data(), 11);
      }
      port->PurgeIn();
    }
  };
  std::vector<uint8_t> input;
  stageB(input);
  std::vector<uint8_t> got;
  ASSERT_TRUE(WaitUntil([&] {
    const auto more = ReadAvailable(Master);
    got.insert(got.end(), more.begin(), more.end());
    return got.size() >= 16;
  }));
  std::vector<uint8_t> frame{0x7E};
  frame.insert(frame.end(), lamps, lamps + 15);
  EXPECT_EQ(got, frame);

  const std::vector<uint8_t> console{3, 1, 2, 0, 0, 0x83, 4, 0, 0, 0, 0};
  SendFromFarEnd(console);
  ASSERT_TRUE(WaitUntil([&] { return port->InCount() == 11; }));
  stageB(input);
  EXPECT_EQ(input, console);
  EXPECT_EQ(port->InCount(), 0);
}

TEST_F(CommPortOnPty, SecondOpenAndSecondCloseChangeNothing) {
  const size_t fds = OpenDescriptors();
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  EXPECT_TRUE(ThreadsNamedAre("comm ", 3));
  EXPECT_EQ(OpenDescriptors(), fds + 1);
  Port.SetOpen(true);
  EXPECT_TRUE(Port.GetOpen());
  EXPECT_TRUE(ThreadsNamedAre("comm ", 3));
  EXPECT_EQ(OpenDescriptors(), fds + 1);
  Port.SetDTR(true);
  Port.SetOpen(false);
  EXPECT_FALSE(Port.GetOpen());
  EXPECT_FALSE(Port.DTR());  // a close drops DTR
  EXPECT_TRUE(ThreadsNamedAre("comm ", 0));
  EXPECT_EQ(OpenDescriptors(), fds);
  Port.SetOpen(false);
  EXPECT_FALSE(Port.GetOpen());
  EXPECT_TRUE(ThreadsNamedAre("comm ", 0));
  // And it opens again with the same settings.
  Port.SetOpen(true);
  EXPECT_TRUE(Port.GetOpen());
  EXPECT_EQ(Port.Write("x", 1), 1);
}

TEST_F(CommPortOnPty, HandlersRunOnTheOwnersThreadInOrder) {
  std::vector<std::string> calls;
  const std::thread::id owner = std::this_thread::get_id();
  bool elsewhere = false;
  auto note = [&](const char* What) {
    return [&, What](TCustomCommPort*) {
      elsewhere = elsewhere || std::this_thread::get_id() != owner;
      calls.push_back(What);
    };
  };
  Port.OnRLSDSignal = note("rlsd");
  Port.OnCTSSignal = note("cts");
  Port.OnDSRSignal = note("dsr");
  Port.OnRingSignal = note("ring");
  Port.OnDTRSignal = note("dtr");
  Port.OnOpen = [&](TCustomCommPort* Sender, int32_t Error) {
    EXPECT_EQ(Sender, &Port);
    calls.push_back("open " + std::to_string(Error));
  };
  int32_t available = 0;
  Port.OnTriggerAvail = [&](TCustomCommPort*, int32_t Count) { available = Count; };

  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  EXPECT_EQ(Port.DispatchCommEvents(), 5);
  // The status thread's first look at the lines, then the open itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"rlsd", "cts", "dsr", "ring", "open 0"}));

  calls.clear();
  Lines = ModemDsrOn;  // CTS drops
  ASSERT_TRUE(WaitUntil([&] {
    Port.DispatchCommEvents();
    return !calls.empty();
  }));
  EXPECT_EQ(calls, (std::vector<std::string>{"cts"}));

  calls.clear();
  Lines = ModemCtsOn | ModemRlsdOn;  // CTS back, DSR gone, carrier detected: one event, in order
  // The watcher may queue the three handlers just as a dispatch runs: wait for all three.
  ASSERT_TRUE(WaitUntil([&] {
    Port.DispatchCommEvents();
    return calls.size() >= 3;
  }));
  EXPECT_EQ(calls, (std::vector<std::string>{"rlsd", "cts", "dsr"}));

  calls.clear();
  Port.SetDTR(true);
  SendFromFarEnd({9, 9, 9});
  ASSERT_TRUE(WaitUntil([&] {
    Port.DispatchCommEvents();
    return available == 3;
  }));
  EXPECT_EQ(calls, (std::vector<std::string>{"dtr"}));
  EXPECT_FALSE(elsewhere);

  // Calls still queued at a close are dropped.
  calls.clear();
  Lines = ModemDsrOn;
  LetStatusRun();
  Port.SetOpen(false);
  EXPECT_EQ(Port.DispatchCommEvents(), 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CommPortOnPty, AHandlerMayCloseThePortWithoutADeadlock) {
  Port.OnCTSSignal = [](TCustomCommPort*) {};
  Port.OnTriggerAvail = [this](TCustomCommPort*, int32_t) { Port.SetOpen(false); };
  Port.SetOpen(true);
  ASSERT_TRUE(Port.GetOpen());
  SendFromFarEnd({1});
  ASSERT_TRUE(WaitUntil([&] {
    Port.DispatchCommEvents();
    return !Port.GetOpen();
  }));
}

// Operations looping on one thread while another opens and closes the port: nothing may touch a
// queue that a close has freed (run under AddressSanitizer and ThreadSanitizer too).
TEST_F(CommPortOnPty, OperationsRaceOpenAndCloseSafely) {
  std::atomic<bool> stop{false};
  std::thread user([&] {
    uint8_t buf[32] = {};
    while (!stop.load()) {
      Port.Write(buf, 20);
      Port.WriteByte(7);
      Port.Read(buf, 11);
      (void)Port.InCount();
      (void)Port.OutFree();
      (void)Port.GetOpen();
      Port.PurgeIn();
      Port.PurgeOut();
      Port.DispatchCommEvents();
    }
  });
  std::thread farEnd([&] {
    const uint8_t bytes[16] = {};
    while (!stop.load()) {
      [[maybe_unused]] ssize_t n = write(Master, bytes, sizeof bytes);
      ReadAvailable(Master);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < 200; ++i) {
    Port.SetOpen(true);
    ASSERT_TRUE(Port.GetOpen());
    Port.SetOpen(false);
  }
  stop = true;
  user.join();
  farEnd.join();
  EXPECT_FALSE(Port.GetOpen());
  EXPECT_EQ(Port.InCount(), 0);
  EXPECT_EQ(Port.OutFree(), 4096);
}

}  // namespace
