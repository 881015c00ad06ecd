// Whole runs without a window: a small world in a throw-away data root, an engine whose every
// entry point does nothing (models and textures load as handle 1), no audio device, and the
// simulation thread in lockstep, so a run is deterministic tick by tick. `RealTimeRun` runs the
// thread in real time instead, its stages overlapping the ticks and frames as in a real run, with
// the keys a script or a model's driver holds (the real-time ThreadSanitizer run,
// tests/core/realtime_run_test.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/engine_procs.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "core/loco_hooks.h"
#include "locos/loco_models.h"
#include "core/model_tables.h"
#include "engine/paths.h"
#include "core/resources.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "app/sim_thread.h"
#include "app/strip_writer.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "core/air.h"
#include "core/brake_valves.h"
#include "core/breakers.h"
#include "core/circuit_solver.h"
#include "core/traction.h"
#include "devices/sound.h"
#include "world/instructor_events.h"
#include "world/scenario.h"
#include "world/traffic.h"
#include "world/world_draw.h"
#include "core/world_state.h"
#include "cab/input.h"
#include "cab/overlays.h"
#include "tests/app/noop_engine.h"
#include "tests/drivers/driver.h"
#include "tests/drivers/noop_frames.h"

namespace run_test {

using noop_engine::BindNoOpEngine;
using noop_engine::NoAudioDevice;

// Keys held during a scripted run: each hold keeps its keys down from tick From up to, not
// including, tick To (ticks counted from 0 after the start).
struct TKeyHold {
  int From = 0;
  int To = 0;
  std::vector<uint8_t> Keys;
};

struct TKeyScriptState {
  std::vector<TKeyHold> Script;
  int Tick = 0;
};
inline TKeyScriptState KeyScript;
// The simulation thread asks for keys too (as the engine allows: its key state is atomic), so the
// script is read and changed under a lock.
inline std::mutex KeyScriptLock;

inline int32_t ScriptedKeyPressed(int32_t VirtualKey) {
  const std::lock_guard<std::mutex> lock(KeyScriptLock);
  for (const TKeyHold& h : KeyScript.Script) {
    if (KeyScript.Tick < h.From || KeyScript.Tick >= h.To) continue;
    for (uint8_t k : h.Keys)
      if (k == VirtualKey) return 1;
  }
  return 0;
}

inline void UnbindEngine() {
#define RUN_TEST_UNBIND(ret, name, params) name = nullptr;
  TESSAROTH_ENTRY_POINTS(RUN_TEST_UNBIND)
#undef RUN_TEST_UNBIND
}

inline void ResetEverything() {
  ResetRunState();
  Cfg = TConfig{};
  ResetRunValues();
  Settings.Reset();
  ClearLoadErrors();
  ResetTrainState();
  ResetWorldState();
  ResetModelTables();
  ResetSimState();
  ResetViewState();
  ResetCabControls();
  ResetCabIndications();
  ResetCabInput();  // the cab's own input and overlay state
  ResetOverlayState();
  ResetResources();
  ResetStripState();
  ResetStageStates();
  ResetTrafficState();
  ResetObstacles();
  ResetScenarioState();
  ResetAirState();
  ResetCircuitState();
  ResetBreakerState();
  ResetBrakeValveState();
  ResetTractionState();
  ResetSoundSlots();
  ResetInstructorKeys();
}

inline std::string ReadBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows of the one strip file of the run (between the header and the trailer).
inline std::vector<std::string> StripRows(const std::filesystem::path& Root) {
  std::vector<std::string> rows;
  for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) {
    const std::string bytes = ReadBytes(e.path());
    size_t start = 0;
    for (int line = 0; start < bytes.size(); ++line) {
      const size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) break;
      const std::string text = bytes.substr(start, end - start);
      const auto first = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
      if (line >= 6 && first != 0xD0 && first != 0xCD) rows.push_back(text);
      start = end + 2;
    }
  }
  return rows;
}

// A straight route along +X: Count segments of 100 m falling by PerMille, track 2 beside it.
struct TTestTrack {
  int Count = 30;
  double PerMille = 0.0;
  std::vector<std::pair<int, std::string>> Radii;  // segment, radius text
};

class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEverything();
    InstallLocoHooks();  // as the program main does
    SavedModels = LocoModels;
    // The ChS4 stands in as a plain one-section locomotive without a cab, so a run's tables and
    // frames hold only what the test puts there (the sample-world tests put the real one back).
    LocoModels[slChs4].Hooks.Load = [] { AddSection(2, 0, 0, 0, 0, 0, 0); };
    LocoModels[slChs4].Hooks.Free = nullptr;
    LocoModels[slChs4].Hooks.DrawCab = nullptr;
    LocoModels[slChs4].Hooks.DrawPageOverlays = nullptr;
    BindNoOpEngine();
    SetSoundBackend(&NoAudioDevice);
    SetRunThreadMode(TSimThreadMode::Lockstep);
    std::string pattern = (std::filesystem::temp_directory_path() / "cabsim-run-XXXXXX").string();
    Root = mkdtemp(pattern.data());
    SetDataRoot(Root);
  }

  void TearDown() override {
    StopSimulationThread();
    SetRandomizeFixedSeed(false);
    SetRunThreadMode(TSimThreadMode::RealTime);
    SetSoundBackend(nullptr);
    UnbindEngine();
    LocoModels = SavedModels;
    ResetEverything();
    SetDataRoot(".");
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }

  void WriteText(const std::string& RelPath, const std::string& Utf8) const {
    const std::filesystem::path file = Root / RelPath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Utf8ToCp1251(Utf8);
  }

  // A world in which every file the run loads exists, except what a test leaves out.
  void WriteWorld(const TTestTrack& Track, bool WithCupWagon = true) const {
    for (int t = 1; t <= 2; ++t) {
      std::string lines;
      for (int i = 1; i <= Track.Count; ++i) {
        const double x1 = (i - 1) * 100.0, x2 = i * 100.0;
        const double z1 = 100 - (i - 1) * Track.PerMille / 10, z2 = 100 - i * Track.PerMille / 10;
        std::string radius = "0";
        for (const auto& [seg, text] : Track.Radii)
          if (seg == i) radius = text;
        const double y = t == 1 ? 0.0 : 4.1;
        char line[256];
        std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%s,25,%d,\r\n", x1, y, z1, x2, y, z2,
                      i == 1 ? -1 : i - 1, i == Track.Count ? -2 : i + 1, radius.c_str(), 100000 + (i - 1) * 100);
        lines += line;
      }
      WriteText("routes/t/route" + std::to_string(t) + ".trk", lines);
    }
    WriteText("routes/t/route1.map", "");
    // The signal kinds, and signal files without signals unless a test writes its own.
    std::string signalKinds;
    for (const char* kind : {"signal_enter", "signal_exit", "signal_line", "signal_pred"})
      signalKinds += std::string(kind) + "\tsignal.dmd\tsignal.bmp\r\n";
    WriteText("routes/t/objects.ref", signalKinds);
    WriteText("routes/t/signal.dmd", "o mast\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    // A 1 x 1 picture of 24 bits: the file header, the 40-byte info header and one padded row.
    std::string bmp = std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30);
    bmp.append(24, '\0');
    bmp.append("\x80\x80\x80\0", 4);
    std::ofstream(Root / "routes/t/signal.bmp", std::ios::binary) << bmp;
    // The sky and the signal lamps the init procedure looks for.
    for (const char* model : {"models/sky.dmd", "models/siglight.dmd"})
      WriteText(std::string("routes/t/") + model, "o m\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    std::filesystem::create_directories(Root / "routes/t/textures");
    for (const char* picture : {"sky_night", "sky_sunrise", "sky_day", "sky_sunset", "redlight", "yellowlight",
                                "greenlight", "whitelight"})
      std::ofstream(Root / "routes/t/textures" / (std::string(picture) + ".bmp"), std::ios::binary) << bmp;
    if (!std::filesystem::exists(Root / "routes/t/svetofor1.dat")) WriteText("routes/t/svetofor1.dat", "");
    if (!std::filesystem::exists(Root / "routes/t/svetofor2.dat")) WriteText("routes/t/svetofor2.dat", "");
    std::string kinds = "plac_wagon\twagon.dmd\twagon.bmp\r\n";
    for (const char* unit : {"er9_gol", "er9_pric", "er9_hv"}) kinds += std::string(unit) + "\twagon.dmd\twagon.bmp\r\n";
    if (WithCupWagon) kinds += "cup_wagon\twagon.dmd\twagon.bmp\r\n";
    WriteText("data/traffic/traffic.ref", kinds);
    WriteText("data/traffic/wagon.dmd", "o car\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    std::ofstream(Root / "data/traffic/wagon.bmp", std::ios::binary) << bmp;
    for (const char* wav : {"395_1", "395_2", "epk_svistok", "curve", "395_5", "skorostemer", "ezda", "Petarda",
                            "Polzun", "Perestuk", "relay", "brake_slipp", "brake_scr", "395_vypusk", "395_vpusk"})
      WriteText(std::string("Data/sound/") + wav + ".wav", "RIFF");
  }

  // Reads the settings (plus the lines every run needs) and runs the init procedure.
  void Start(const std::string& ExtraSettings) {
    WriteText("Settings.ini",
              "LocomotiveType=523\r\nRoutePath=t\r\nRoute=1\r\nWheelDiametr=1250\r\nScreenWidth=1024\r\n"
              "ScreenHeight=768\r\nstudent=Петров\r\n" +
                  ExtraSettings);
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    if (GetSetting("IsWriteStrip").IntValue == 1) ::Run.StripEnabled = 1;
    InitProc();
  }

  // Ticks of the engine loop: process, then a frame.
  void Ticks(int N) {
    for (int i = 0; i < N; ++i) {
      ProcessProc();
      DrawProc();
    }
  }

  // Ticks with the keys of Script held: before each tick the locomotive's controls hook runs (the
  // cab input does not call it yet), then the process tick and a frame.
  // N ticks with the keys of Script held. The scripted keys answer from here on (no key held
  // once the script is done), so a running simulation thread never sees the query change.
  void ScriptedTicks(const std::vector<TKeyHold>& Script, int N) {
    SetKeyScript(Script, 0);
    if (IsKeyPressed != ScriptedKeyPressed) IsKeyPressed = ScriptedKeyPressed;
    for (int i = 0; i < N; ++i) {
      SetKeyScript(i);
      ProcessProc();
      DrawProc();
      if (TickPause.count() > 0) std::this_thread::sleep_for(TickPause);
    }
    SetKeyScript({}, 0);
  }
  // N ticks with Driver at the keys and the mouse (bound with drivers::BindDriverInput before the
  // start): the driver moves on before each tick, Watch looks at the run after it. Each frame is
  // what the driver sees when he looks (drivers::SeeNoOpEngineFrames).
  template <class F>
  void DrivenTicks(drivers::TDriver& Driver, int N, F&& Watch) {
    for (int i = 0; i < N; ++i) {
      Driver.Tick();
      ProcessProc();
      drivers::NoOpFrameBegins();
      DrawProc();
      Watch();
      if (TickPause.count() > 0) std::this_thread::sleep_for(TickPause);
    }
  }
  // ScriptedTicks that lets After look at the run at the end of each tick (its number from 0), on
  // the engine thread, as a real-time run goes.
  void WatchedTicks(const std::vector<TKeyHold>& Script, int N, const std::function<void(int)>& After) {
    SetKeyScript(Script, 0);
    if (IsKeyPressed != ScriptedKeyPressed) IsKeyPressed = ScriptedKeyPressed;
    for (int i = 0; i < N; ++i) {
      SetKeyScript(i);
      ProcessProc();
      DrawProc();
      After(i);
      if (TickPause.count() > 0) std::this_thread::sleep_for(TickPause);
    }
    SetKeyScript({}, 0);
  }
  static void SetKeyScript(const std::vector<TKeyHold>& Script, int Tick) {
    const std::lock_guard<std::mutex> lock(KeyScriptLock);
    KeyScript = {Script, Tick};
  }
  static void SetKeyScript(int Tick) {
    const std::lock_guard<std::mutex> lock(KeyScriptLock);
    KeyScript.Tick = Tick;
  }

  std::filesystem::path Root;
  decltype(LocoModels) SavedModels;
  // A pause after each scripted tick, so that in real time the stages keep pace with the ticks
  // (a fraction of the 25 ms of a real tick).
  std::chrono::microseconds TickPause{0};
};

// The same whole run with the simulation thread in real time: its stages run while the ticks and
// frames run, as they do in cabsim.
class RealTimeRun : public WholeRun {
 protected:
  void SetUp() override {
    WholeRun::SetUp();
    SetRunThreadMode(TSimThreadMode::RealTime);
    // One fixed seed for the random starts: some leave a locomotive with a fault for the trainee to
    // find, which no driver's script here looks for.
    SetRandomizeFixedSeed(true, 20261215);
    IsKeyPressed = ScriptedKeyPressed;  // before the simulation thread starts; no key held yet
    TickPause = std::chrono::microseconds(250);
  }
};

}  // namespace run_test
