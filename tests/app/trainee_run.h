// A trainee at the cab of a model on the sample world, in-process: the keys held, the cursor and its
// buttons are all the run's input (the engine's input queries answer from them), and the trainee
// answers the vigilance alarm with Z whenever it sounds. The first drives (first_drive_test.cpp)
// and the random starts (random_start_test.cpp) drive with it.
#pragma once

#ifdef CABSIM_SAMPLE_WORLD_TOOL

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/engine_procs.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "core/brake_valves.h"
#include "core/train_state.h"
#include "run_fixture.h"

namespace run_test {

// What the trainee's hands and eyes reach: the held keys, the cursor and its buttons.
struct TTraineeHands {
  std::set<int32_t> Keys;
  int32_t X = 500, Y = 300;
  bool Left = false, Right = false;
};

namespace trainee_keys {
constexpr int32_t Shift = 0x10, Ctrl = 0x11, Delete = 0x2E, LeftBracket = 0xDB, Quote = 0xDE, Semicolon = 0xBA,
                  RightArrow = 0x27;
}  // namespace trainee_keys

class TraineeRun : public WholeRun {
 protected:
  static constexpr int TicksPerSecond = 40;

  void SetUp() override {
    WholeRun::SetUp();
    Hands = TTraineeHands{};
    IsKeyPressed = [](int32_t Key) -> int32_t { return Hands.Keys.count(Key) ? 1 : 0; };
    GetMousePos = [](int32_t* X, int32_t* Y) {
      *X = Hands.X;
      *Y = Hands.Y;
    };
    IsLeftMouseButtonPressed = []() -> int32_t { return Hands.Left ? 1 : 0; };
    IsRightMouseButtonPressed = []() -> int32_t { return Hands.Right ? 1 : 0; };
    // Every picture 40 x 40 pixels, so the page's buttons have a box to click, but the plans that
    // are wider than the screen and scroll as the sample world's do.
    Pictures.clear();
    LoadTextureFromFile = [](const char* File, int32_t, int32_t) -> uint32_t {
      Pictures.emplace_back(File);
      return static_cast<uint32_t>(Pictures.size());
    };
    GetTextureInfo = [](TTextureInfo* Info, uint32_t Handle) {
      const std::string name = Handle >= 1 && Handle <= Pictures.size() ? Pictures[Handle - 1] : "";
      Info->Width = 40;
      Info->Height = 40;
      if (name.find("vl80t\\machinnoe") != std::string::npos) Info->Width = 2049, Info->Height = 768;
      if (name.find("m62\\machinnoe") != std::string::npos) Info->Width = 1650, Info->Height = 560;
    };
    LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
      *Handle = 1;
      return 1;
    };
  }

  // The sample world with the model chosen, its random draws from Seed, the real model in its slot.
  void StartOnSample(int32_t LocomotiveType, TLocoSlot Slot, uint32_t Seed) {
    SetRandomizeFixedSeed(true, Seed);
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=" << LocomotiveType << "\r\n";  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    if (GetSetting("IsWriteStrip").IntValue == 1) ::Run.StripEnabled = 1;
    LocoModels[Slot].Hooks = SavedModels[Slot].Hooks;
    InitProc();
  }

  // One process tick and its frame; a pace of its own overrides it and calls Watch after the tick.
  virtual void Tick() {
    ProcessProc();
    DrawProc();
    ++Ticked;
    Watch();
  }
  // Between the trainee's actions: the top speed seen, and the vigilance alarm answered with Z held
  // AnswerTicks ticks whenever it sounds.
  void Watch() {
    TopSpeed = std::max(TopSpeed, static_cast<double>(Train.SpeedKmh));
    if (!AnswerAlarms) return;
    if (Safety.VigilanceAlarm != 0 && AnswerLeft == 0) AnswerLeft = AnswerTicks;
    if (AnswerLeft > 0) {
      --AnswerLeft;
      if (AnswerLeft == 0) Hands.Keys.erase('Z');
      else Hands.Keys.insert('Z');
    }
  }

  void Wait(int Ticks) {
    for (int i = 0; i < Ticks; ++i) Tick();
  }
  void WaitSeconds(double Seconds) { Wait(static_cast<int>(Seconds * TicksPerSecond)); }
  // Waits until Done or Seconds have passed; true when Done.
  bool WaitFor(const std::function<bool()>& Done, double Seconds) {
    for (int i = 0; i < Seconds * TicksPerSecond; ++i) {
      if (Done()) return true;
      Wait(1);
    }
    return Done();
  }
  // Keys held together for Ticks ticks (PressTicks unless said), then let go for a quarter second.
  void Press(std::set<int32_t> Keys, int Ticks = 0) {
    for (int32_t k : Keys) Hands.Keys.insert(k);
    Wait(Ticks > 0 ? Ticks : PressTicks);
    for (int32_t k : Keys) Hands.Keys.erase(k);
    Wait(10);
  }
  // A button at (X, Y) held Ticks ticks (ClickTicks unless said), then the cursor left there.
  void Click(int32_t X, int32_t Y, bool Left, int Ticks = 0) {
    Hands.X = X;
    Hands.Y = Y;
    (Left ? Hands.Left : Hands.Right) = true;
    Wait(Ticks > 0 ? Ticks : ClickTicks);
    (Left ? Hands.Left : Hands.Right) = false;
    Wait(15);
  }

  // The trainee guide's last step for every model: the driver's brake valve from train position
  // four steps to service (held 0.6 s), after six seconds back to lap; the train stops.
  void BrakeToAStop() {
    Press({trainee_keys::Quote}, 25);
    WaitSeconds(6);
    Press({trainee_keys::Semicolon}, 8);
    EXPECT_TRUE(WaitFor([] { return Train.SpeedKmh < 0.1; }, 180)) << Train.SpeedKmh;
    WaitSeconds(2);
  }

  static inline TTraineeHands Hands;
  static inline std::vector<std::string> Pictures;
  int PressTicks = 6, ClickTicks = 6, AnswerTicks = 9;
  bool AnswerAlarms = true;
  int64_t Ticked = 0;
  int AnswerLeft = 0;
  double TopSpeed = 0;
};

}  // namespace run_test

#endif
