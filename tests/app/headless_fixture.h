// Whole runs on the headless engine, driven by a key script or by a model's driver
// (tests/drivers): the engine runs init, the ticks with their frames and free in its own loop, and
// the console's lines arrive as a user would type them.
#pragma once

#ifdef CABSIM_HEADLESS_ENGINE

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/pascal.h"
#include "run_fixture.h"
#include "tests/drivers/driver.h"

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
    SetRandomizeFixedSeed(false);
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

  // Runs the engine loop with Driver at the keys and the mouse (through the program's own input
  // entry points) until its script is done, or Limit ticks; AfterTick, when set, watches each tick
  // before the driver moves on. Returns the ticks run.
  int64_t DriveEngine(drivers::TDriver& Driver, int32_t Limit) {
    drivers::BindDriverInput(&Driver);
    // What the driver sees: the frames this engine records while the driver looks.
    drivers::BindDrawnFrames({[this](bool On) { Export<void (*)(int32_t)>("HeadlessRecordDraws")(On ? 1 : 0); },
                              [this] { return std::string(Export<const char* (*)()>("HeadlessDrawLog")()); },
                              [this] { Export<void (*)()>("HeadlessClearDrawLog")(); }, {}});
    Driver.Tick();  // the keys of the first tick
    const std::function<void(int64_t)> watch = AfterTick;
    AfterTick = [watch, &Driver](int64_t Tick) {
      if (watch) watch(Tick);
      Driver.Tick();
      if (Driver.Finished()) QuitEngine();
    };
    const int64_t ticks = RunEngine("", Limit);
    drivers::BindDriverInput(nullptr);
    drivers::BindDrawnFrames({});
    return ticks;
  }

#ifdef CABSIM_SAMPLE_WORLD_TOOL
  // The sample world under Root with the model of LocomotiveType (its real hooks in Slot, not the
  // fixture's stand-in), a strip written, and the random starts and events from a fixed seed, so a
  // driven run is the same every time.
  void StartOnSample(int32_t LocomotiveType, TLocoSlot Slot) {
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app)
        << "LocomotiveType=" << LocomotiveType << "\r\nIsWriteStrip=1\r\n";  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    if (GetSetting("IsWriteStrip").IntValue == 1) ::Run.StripEnabled = 1;
    LocoModels[Slot].Hooks = SavedModels[Slot].Hooks;
    SetRandomizeFixedSeed(true, 20261215);
  }
#endif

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
