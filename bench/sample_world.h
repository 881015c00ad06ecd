// The sample world as the benchmarks that run the whole program use it: written under the
// temporary directory, read as the program's settings, with the engine's entry points doing
// nothing and no audio device, so what is measured is the simulator itself.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/paths.h"
#include "base/settings.h"
#include "devices/sound.h"
#include "tests/app/noop_engine.h"

namespace bench_world {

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
  noop_engine::BindNoOpEngine();
  SetSoundBackend(&noop_engine::NoAudioDevice);
  return true;
}

}  // namespace bench_world
