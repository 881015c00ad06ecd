// The VL82 driven from its cab console, headless in lockstep: the port on the slave side of a
// pseudo-terminal standing in for COM3, the test at the master side playing the console. The
// driver makes the locomotive ready by the keys (tests/drivers/vl82_driver.h), switches the console
// on with F6, and from the console's first frame on its handles drive: the controller notched up,
// run, notched down, the driver's brake valve to service and lap, the vigilance button answered
// from the desk, until the train stands; F7 then frees the port.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/virtual_keys.h"
#include "core/cab_tables.h"
#include "core/stage_states.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "headless_fixture.h"
#include "locos/vl82/vl82_console.h"
#include "locos/vl82/vl82_state.h"
#include "run_fixture.h"
#include "tests/devices/pty_line.h"
#include "tests/drivers/vl82_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)

constexpr int TicksPerSecond = 40;

// Polls Done every 100 us for at most five seconds: the port's threads answer within a few.
bool SoonTrue(const std::function<bool()>& Done) {
  for (int i = 0; i < 50000; ++i) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return Done();
}

int32_t Position(int32_t Control) { return SwitchById(Control).Position; }

// The console's frame with its handles and toggles where the cab's stand: what a desk whose
// switches are set like the cab's sends.
TConsoleBytes FrameLikeTheCab() {
  TConsoleBytes f{};
  const auto bit = [](bool On, int Bit) { return static_cast<uint8_t>(On ? 1u << Bit : 0u); };
  f[0] = static_cast<uint8_t>(Vl82ControllerPosition() < 0 ? 39 : Vl82ControllerPosition());
  f[1] = static_cast<uint8_t>(Position(341) + 2);
  const int32_t reverser = Position(340);
  f[2] = static_cast<uint8_t>(reverser == 1 ? 0 : reverser == 0 ? 1 : reverser);
  struct TBit {
    int32_t Control;
    size_t Byte;
    int Bit;
  };
  const TBit toggles[] = {{2238, 3, 5},  {22310, 3, 4}, {22312, 3, 3}, {22314, 3, 2}, {22316, 3, 1},
                          {22318, 3, 0}, {2244, 4, 6},  {22410, 4, 4}, {22412, 4, 3}, {22414, 4, 2},
                          {22416, 4, 1}, {22418, 4, 0}, {2286, 9, 2},  {2284, 9, 1},  {2282, 9, 0}};
  for (const TBit& t : toggles) f[t.Byte] |= bit(Position(t.Control) == 1, t.Bit);
  f[3] |= bit(Position(2234) == 1, 7);
  f[4] |= bit(Position(2248) == 0, 5);  // inverted
  f[5] = static_cast<uint8_t>((CabControls.Valve254Position + 2) | bit(Position(2234) == 2, 7));
  f[6] = static_cast<uint8_t>(CabControls.Valve395Handle + 1);
  f[8] = static_cast<uint8_t>(bit(Position(8192) >= 1, 4) | bit(Position(8192) == 2, 1));
  f[10] = ConsoleMarker;
  return f;
}

// The console at the master side. After every stage B that found the port open it answers with one
// frame of its handles and waits until the port holds that frame whole: a console answering each
// frame once, well within the 100 ms to the next, so every stage after its first answer takes
// exactly one frame. It reads the program's frames as they come; the port's writer sends at most
// every 100 ms of the wall clock, so most lockstep stages' frames are replaced before they go out,
// and every few seconds of the run the console waits for the next one to arrive.
struct TFakeConsole {
  device_test::TPtyPair Pty;
  TConsoleBytes Handles{};
  bool Answering = false;  // from the first frame after F6
  uint32_t Round = 0;
  std::vector<uint8_t> Line;  // the program's bytes not yet taken as a frame
  int32_t Answers = 0, Frames = 0, TopSpeedByte = 0, LastSpeedByte = -1, LostAnswers = 0;
  static constexpr int32_t WaitForAFrameEvery = 40;  // stages
  // The vigilance button pressed for eight ticks every four seconds.
  static constexpr int VigilancePeriod = TicksPerSecond * 4, VigilanceHold = 8;

  static std::shared_ptr<TCommPort> Port() {
    std::lock_guard<std::mutex> lock(Vl82Console.HandOver);
    return Vl82Console.ConsolePort;
  }

  void AfterTick(int64_t Tick) {
    // Each stage B begins one traction step.
    const uint32_t round = Stages.MotorsRound.load(std::memory_order_acquire);
    const bool stageRan = round != Round;
    Round = round;
    const std::shared_ptr<TCommPort> port = Port();
    if (!stageRan || Vl82Console.ConsoleActive == 0 || !port || !port->GetOpen()) return;
    const size_t want = Line.size() + (Answers % WaitForAFrameEvery == 0 ? 16 : 0);
    SoonTrue([&] {
      const std::vector<uint8_t> more = device_test::ReadAvailable(Pty.Master);
      Line.insert(Line.end(), more.begin(), more.end());
      return Line.size() >= want;
    });
    // Frame by frame from its marker (a frame the port began to send just as the stage replaced it
    // would leave a stray part).
    while (Line.size() >= 16) {
      if (Line[0] != ConsoleMarker) {
        Line.erase(Line.begin());
        continue;
      }
      ++Frames;
      LastSpeedByte = Line[1];
      TopSpeedByte = std::max<int32_t>(TopSpeedByte, Line[1]);
      Line.erase(Line.begin(), Line.begin() + 16);
    }
    ++Answers;
    if (!Answering) {
      Handles = FrameLikeTheCab();
      Answering = true;
    }
    Handles[7] = static_cast<uint8_t>(Tick % VigilancePeriod < VigilanceHold ? 0x80 : 0);
    const std::vector<uint8_t> frame(Handles.begin(), Handles.begin() + ConsoleInputFrameSize);
    const int32_t before = port->InCount();
    if (!device_test::SendFromFarEnd(Pty.Master, frame) ||
        !SoonTrue([&] { return port->InCount() == before + ConsoleInputFrameSize; }))
      ++LostAnswers;
  }
};

// The driver's hand on the console: the console's controller to P, until the cab's stands there.
void ConsoleController(drivers::TDriver& D, TFakeConsole& C, int P) {
  D.Do([&C, P] { C.Handles[0] = static_cast<uint8_t>(P); })
      .WaitUntil([P] { return Vl82ControllerPosition() == P; }, TicksPerSecond,
                 "console controller at " + std::to_string(P));
}

// The console's handle of the driver's brake valve to Handle.
void ConsoleValve395(drivers::TDriver& D, TFakeConsole& C, int Handle, const char* Mark) {
  D.Do([&C, Handle] { C.Handles[6] = static_cast<uint8_t>(Handle + 1); })
      .WaitUntil([Handle] { return CabControls.Valve395Handle == Handle; }, TicksPerSecond, Mark)
      .Mark(Mark);
}

TEST_F(HeadlessRun, Vl82DrivenFromItsCabConsoleOnASerialLine) {
  StartOnSample(882, slVl82);  // the fixed seed is the fixture's, 20261215
  static TFakeConsole console;
  console = TFakeConsole{};
  ASSERT_TRUE(device_test::OpenPtyPair(console.Pty));
  device_test::SetSetting("COM3", console.Pty.Name);
  const size_t descriptors = device_test::OpenDescriptors();

  drivers::TDriver d;
  d.Vigilance('Z', drivers::Vl82VigilancePeriod);
  drivers::Vl82ReadyToRun(d);
  d.Hold({static_cast<uint8_t>(VkF(6))}, 2)
      .WaitUntil([] { return TakeConsoleFrame().Live; }, TicksPerSecond, "the console's first frame")
      .Mark("console");
  constexpr int Top = 22, ServiceHandle = 5, LapHandle = 3;
  for (int p = 1; p <= Top; ++p) {
    ConsoleController(d, console, p);
    d.Wait(TicksPerSecond / 2)
        .WaitUntil([] { return Gear.Wheelsets[1].MotorCurrent < 450.0f; }, TicksPerSecond * 20,
                   "motor current settled at " + std::to_string(p));
  }
  d.Wait(TicksPerSecond * 30);
  for (int p = Top - 1; p >= 0; --p) ConsoleController(d, console, p);
  ConsoleValve395(d, console, ServiceHandle, "service");
  d.Wait(TicksPerSecond * 8);
  ConsoleValve395(d, console, LapHandle, "lap");
  drivers::WaitStanding(d);
  d.Hold({static_cast<uint8_t>(VkF(7))}, 2).Wait(4);

  AfterTick = [](int64_t Tick) { console.AfterTick(Tick); };
  DriveEngine(d, TicksPerSecond * 60 * 12);
  ExpectDrivenThrough(d);

  // Frames went out from F6 on; the speed byte rose and fell.
  EXPECT_GT(console.Answers, 1000);  // stages: more than 100 s driven from the console
  EXPECT_GE(console.Frames, console.Answers / TFakeConsole::WaitForAFrameEvery);
  EXPECT_GT(console.TopSpeedByte, 30);
  EXPECT_EQ(console.LastSpeedByte, 0);
  // Each answer was taken whole by the next stage: the only miss is the stage before the first.
  EXPECT_EQ(console.LostAnswers, 0);
  EXPECT_EQ(Vl82Console.ConsoleMissCount, 1);
  // F7 closed and freed the port.
  EXPECT_EQ(Vl82Console.ConsoleActive, 0);
  EXPECT_EQ(TFakeConsole::Port(), nullptr);
  EXPECT_EQ(device_test::OpenDescriptors(), descriptors);

  ExpectStripRoseAndFell(Root, 30);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
  device_test::ClosePtyPair(console.Pty);
}

#endif

}  // namespace
}  // namespace run_test
