// Whole runs on the headless engine, driven by a key script: the engine runs init, the ticks with
// their frames and free in its own loop, and the console's lines arrive as a user would type them.
#pragma once

#ifdef CABSIM_HEADLESS_ENGINE

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "run_fixture.h"

namespace run_test {

class HeadlessRun : public WholeRun {
 protected:
  void SetUp() override {
    WholeRun::SetUp();
    UnbindEngine();
    ASSERT_TRUE(LoadEngineFile(CABSIM_HEADLESS_ENGINE));
    // The engine finds the data from the current directory, as cabsim is started in it.
    SavedDirectory = std::filesystem::current_path();
    std::filesystem::current_path(Root);
    SetDataRoot(".");
  }
  void TearDown() override {
    AfterTick = nullptr;
    std::filesystem::current_path(SavedDirectory);
    FreeEngine(false);
    WholeRun::TearDown();
  }

  template <class F>
  F Export(const char* Name) {
    return reinterpret_cast<F>(dlsym(EngineHandle, Name));
  }

  // Runs the engine loop with the key script Lines until quit or Limit ticks.
  int64_t RunEngine(const std::string& Lines, int32_t Limit) {
    WriteText("script.txt", Lines);
    Export<void (*)(int32_t)>("HeadlessSetTickLimit")(Limit);
    ProbedTicks = 0;
    EXPECT_EQ(Export<int32_t (*)(const char*)>("HeadlessLoadScript")((Root / "script.txt").c_str()), 1);
    RegProcedure(0, DrawProc);
    RegProcedure(1, ProbedProcessProc);
    RegProcedure(2, InitProc);
    RegProcedure(3, FreeProc);
    SetGameProcessInterval(25);
    StartEngine();
    return Export<int64_t (*)()>("HeadlessTicksRun")();
  }

  // Called after every process tick of RunEngine with the tick's number (from 1), to watch the run
  // as it goes; empty: nothing watched.
  static inline std::function<void(int64_t)> AfterTick;

  void ReadRunSettings(const std::string& Extra) {
    WriteText("Settings.ini",
              "LocomotiveType=523\r\nRoutePath=t\r\nRoute=1\r\nWheelDiametr=1250\r\nScreenWidth=1024\r\n"
              "ScreenHeight=768\r\nWagonsAmount=10\r\nStartMeter=10\r\nHour=10\r\n" + Extra);
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    if (GetSetting("IsWriteStrip").IntValue == 1) ::Run.StripEnabled = 1;
  }

  std::filesystem::path SavedDirectory;

 private:
  static inline int64_t ProbedTicks = 0;
  static void ProbedProcessProc() {
    ProcessProc();
    ++ProbedTicks;
    if (AfterTick) AfterTick(ProbedTicks);
  }
};

}  // namespace run_test

#endif
