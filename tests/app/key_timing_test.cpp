// Keys of given lengths, as a keyboard sends them (times in seconds), into the program on the wall
// clock with its frames slowed to 15 a second, as a busy training-room PC draws them, and at 60:
// a hold gives the steps its length promises and a tap one step at 15 frames a second as at 60,
// and each press of F1, F2 and F9 toggles once, however long. What a press did is read where the
// trainee reads it, in the last frame drawn: the brake valve No. 395's handle, the VL82's and the
// VL80t's line at the top of the cab view, F1's band and F9's lines.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cab_controls.h"
#include "core/resources.h"
#include "headless_fixture.h"
#include "world/exterior_parts.h"

namespace run_test {
namespace {

constexpr int Second = 40;  // ticks

// Taps of a key, each Length seconds, one every Every seconds from From on; as key-script lines.
std::string Taps(const char* Key, int Count, double From, double Length = 0.12, double Every = 0.3) {
  std::string lines;
  for (int i = 0; i < Count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%.3fs-%.3fs key %s\n", From + i * Every, From + i * Every + Length, Key);
    lines += line;
  }
  return lines;
}

std::string Hold(const char* Key, double From, double Length) { return Taps(Key, 1, From, Length); }

// The last frame of a draw log, a line an entry.
std::vector<std::string> LastFrame(const std::string& Log) {
  std::vector<std::string> frame;
  std::istringstream in(Log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("frame ", 0) == 0) frame.clear();
    frame.push_back(line);
  }
  return frame;
}

bool Writes(const std::vector<std::string>& Frame, const std::string& Text) {
  for (const std::string& line : Frame)
    if (line.rfind("DrawText2D ", 0) == 0 && line.find("\"" + Text + "\"") != std::string::npos) return true;
  return false;
}

bool WritesStarting(const std::vector<std::string>& Frame, const std::string& Text) {
  for (const std::string& line : Frame)
    if (line.rfind("DrawText2D ", 0) == 0 && line.find("\"" + Text) != std::string::npos) return true;
  return false;
}

// The step the brake valve No. 395's handle is drawn at (0 I .. 6 VI), read off its turn; -1: not drawn.
int Valve395Step(const std::vector<std::string>& Frame) {
  const std::string handle = "DrawModel " + std::to_string(Res.CommonModels[Valve395HandleModel]) + " ";
  double turn = 0;
  for (const std::string& line : Frame) {
    std::sscanf(line.c_str(), "RotateZ %lf", &turn);
    if (line.rfind(handle, 0) == 0) {
      const double step = (-20 - turn) / 12.5;  // I and VI are drawn a little beyond: -1.2, 7.3
      return step < 0 ? 0 : step > 6.5 ? 6 : static_cast<int>(std::lround(step));
    }
  }
  return -1;
}

struct TTimingCase {
  const char* Name;
  int32_t LocomotiveType;
  TLocoSlot Slot;
  int Fps;
  std::string Keys;
  double Seconds;
  std::function<void(const std::vector<std::string>& Frame, int BriefingAtStart)> Check;
};

class KeyTiming : public HeadlessRun, public ::testing::WithParamInterface<TTimingCase> {};

TEST_P(KeyTiming, PressesGiveTheirStepsAtTheFrameRate) {
  const TTimingCase& c = GetParam();
  StartOnSample(c.LocomotiveType, c.Slot);
  Export<void (*)(int32_t)>("HeadlessSetWallClock")(1);
  Export<void (*)(int32_t)>("HeadlessSetFps")(c.Fps);
  const int32_t limit = static_cast<int32_t>(c.Seconds * Second);
  int briefingAtStart = -1;
  AfterTick = [&](int64_t Tick) {
    if (Tick == 1) briefingAtStart = CabControls.BriefingShown;
    if (Tick == limit - 10) Export<void (*)(int32_t)>("HeadlessRecordDraws")(1);
  };
  const int64_t ticks = RunEngine(c.Keys, limit);
  Export<void (*)(int32_t)>("HeadlessSetWallClock")(0);
  Export<void (*)(int32_t)>("HeadlessSetFps")(60);
  Export<void (*)(int32_t)>("HeadlessRecordDraws")(0);
  ASSERT_EQ(ticks, limit);
  const std::vector<std::string> frame = LastFrame(Export<const char* (*)()>("HeadlessDrawLog")());
  ASSERT_GT(frame.size(), 10u);
  c.Check(frame, briefingAtStart);
}

// The brake valve from train position (II): four steps to service (V), two back to lap (IV), by
// the guide's old holds (0.6 s and 0.2 s) or by taps.
void ServiceThenLap(const std::vector<std::string>& Frame, int) { EXPECT_EQ(Valve395Step(Frame), 3); }
void SlowService(const std::vector<std::string>& Frame, int) { EXPECT_EQ(Valve395Step(Frame), 4); }

const std::string Holds395 = Hold("Quote", 1.01, 0.6) + Hold("Semicolon", 3.01, 0.2);
const std::string Taps395 = Taps("Quote", 4, 1.01) + Taps("Semicolon", 2, 3.01);

// F1 pressed 2 s after W, F2 and F9, each 0.35 s (longer than a repeat countdown), once or twice.
std::string FunctionKeys(int Presses) {
  return Hold("W", 0.5, 0.12) + Taps("F1", Presses, 2.5, 0.35, 1.0) + Taps("F9", Presses, 4.5, 0.35, 1.0) +
         Taps("F2", Presses, 6.5, 0.35, 1.0);
}

void ShownOnce(const std::vector<std::string>& Frame, int BriefingAtStart) {
  EXPECT_TRUE(WritesStarting(Frame, "Фактическая скорость=")) << "F1's band";
  EXPECT_TRUE(Writes(Frame, "Данные ВР поезда:")) << "F9's lines";
  EXPECT_EQ(CabControls.BriefingShown, 1 - BriefingAtStart) << "F2";
}

void ShownAndHiddenAgain(const std::vector<std::string>& Frame, int BriefingAtStart) {
  EXPECT_FALSE(WritesStarting(Frame, "Фактическая скорость=")) << "F1's band";
  EXPECT_FALSE(Writes(Frame, "Данные ВР поезда:")) << "F9's lines";
  EXPECT_EQ(CabControls.BriefingShown, BriefingAtStart) << "F2";
}

const TTimingCase Cases[] = {
    {"Chs8ValveHoldsAt60", 812, slChs8, 60, Holds395, 5, ServiceThenLap},
    {"Chs8ValveHoldsAt15", 812, slChs8, 15, Holds395, 5, ServiceThenLap},
    {"Chs8ValveTapsAt15", 812, slChs8, 15, Taps395, 5, ServiceThenLap},
    {"Chs8ValveThreeTapsAt15", 812, slChs8, 15, Taps("Quote", 3, 1.01), 3, SlowService},
    {"Vl82TenTapsOfAAt15", 882, slVl82, 15, Taps("A", 10, 1.01), 5,
     [](const std::vector<std::string>& Frame, int) { EXPECT_TRUE(Writes(Frame, "КМЭ 10")); }},
    {"Vl80tTapsAt15", 880, slVl80t, 15, Hold("W", 0.5, 0.12) + Taps("A", 5, 1.01) + Taps("D", 1, 3.01), 4,
     [](const std::vector<std::string>& Frame, int) {
       EXPECT_TRUE(Writes(Frame, "ВП ПП"));
       EXPECT_TRUE(Writes(Frame, "КМЭ ФП"));  // РП, one tap down
     }},
    {"FunctionKeysOncePerPressAt15", 523, slChs4, 15, FunctionKeys(1), 8, ShownOnce},
    {"FunctionKeysPressedTwiceAt15", 523, slChs4, 15, FunctionKeys(2), 9, ShownAndHiddenAgain},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTiming, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace run_test

#endif
