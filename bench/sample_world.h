// The sample world as the benchmarks that run the whole program use it: written under the
// temporary directory, read as the program's settings, with the engine's entry points doing
// nothing and no audio device, so what is measured is the simulator itself.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/paths.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "devices/sound.h"

namespace bench_world {

template <class F>
struct TNoOp;
template <class R, class... A>
struct TNoOp<R (*)(A...)> {
  static R Call(A...) { return R(); }
};

inline const TSoundBackend NoAudioDevice{
    [] { return false; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return false; },
    [](int32_t) {},       [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

// Writes the sample world (make-sample-world, CABSIM_SAMPLE_WORLD_TOOL) into Folder under the
// temporary directory with Settings (appended, so they win) and binds the no-op engine and the
// silent sound device, ready for the init procedure.
inline bool PrepareSampleWorld(const char* Folder, const std::string& Settings) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / Folder;
  std::filesystem::remove_all(root);
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + root.string() + " > /dev/null";
  if (std::system(command.c_str()) != 0) return false;
  std::ofstream(root / "Settings.ini", std::ios::app) << Settings;
  SetDataRoot(root);
  if (!ReadSettings(root / "Settings.ini")) return false;
#define BENCH_BIND_NOOP(ret, name, params) name = &TNoOp<decltype(name)>::Call;
  TESSAROTH_ENTRY_POINTS(BENCH_BIND_NOOP)
#undef BENCH_BIND_NOOP
  GetFPS = []() -> int32_t { return 60; };
  // Models and pictures load as handle 1, as the headless engine gives a handle: with handle 0
  // every frame would look each object's kind up again by name, which no run does.
  LoadModel = [](const char*, int32_t, int32_t) -> uint32_t { return 1; };
  LoadTextureFromFile = [](const char*, int32_t, int32_t) -> uint32_t { return 1; };
  SetSoundBackend(&NoAudioDevice);
  return true;
}

}  // namespace bench_world
