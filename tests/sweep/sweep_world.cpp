#include "tests/sweep/sweep_world.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace sweep {

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path SampleWorld(bool Afresh) {
  const std::filesystem::path world = CABSIM_SWEEP_WORLD;
  std::error_code ec;
  if (Afresh) std::filesystem::remove_all(world, ec);
  if (std::filesystem::exists(world / "Settings.ini")) return world;
  std::string pattern = world.string() + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + pattern + " > /dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::filesystem::rename(pattern, world, ec);
  if (ec) std::filesystem::remove_all(pattern, ec);  // another run's copy came first
  return std::filesystem::exists(world / "Settings.ini") ? world : std::filesystem::path();
}

bool RunFolder(const std::filesystem::path& World, const std::filesystem::path& Root, int32_t Model,
               const std::string& Settings) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(World, ec)) {
    const std::string name = e.path().filename().string();
    if (name == "Settings.ini") {
      std::filesystem::copy_file(e.path(), Root / name, ec);
    } else if (name != "strips" && name != "errors.log") {
      std::filesystem::copy(e.path(), Root / name,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links,
                            ec);
    }
    if (ec) return false;
  }
  std::ofstream(Root / "Settings.ini", std::ios::app)
      << "LocomotiveType=" << Model << "\r\nIsWriteStrip=1\r\n" << Settings;  // the last line wins
  return true;
}

std::filesystem::path NewRunFolder(const std::filesystem::path& World, int32_t Model, const std::string& Settings) {
  std::string pattern = (World.parent_path() / "sweep-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path root = pattern;
  return RunFolder(World, root, Model, Settings) ? root : std::filesystem::path();
}

}  // namespace sweep
