/*
 * Makes one world folder that many program runs can share, gives a run its own folder beside it,
 * and reads files and strips back as text. The path from SampleWorld goes to NewRunFolder, which
 * makes an empty folder and has RunFolder fill it. Failures come back as an empty path, false or
 * -1, so callers check the result before using it.
 */
#include "tests/sweep/sweep_world.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace sweep {

std::string ReadFile(const std::filesystem::path& Path) {
  // Binary mode keeps CR LF as written; a file that cannot be opened gives an empty string.
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path SampleWorld() {
  std::error_code ec;
  // A negative count wraps to a large positive one, -1 to 18446744073709551615, so the name holds
  // no minus sign to fail the digit test below.
  const auto built = static_cast<unsigned long long>(  // digits only, whatever the file clock's epoch
      std::filesystem::last_write_time(CABSIM_SAMPLE_WORLD_TOOL, ec).time_since_epoch().count());
  const std::filesystem::path base = CABSIM_SWEEP_WORLD;
  const std::string prefix = base.filename().string() + "-";
  const std::filesystem::path world = base.string() + "-" + std::to_string(built);
  if (std::filesystem::exists(world / "Settings.ini")) return world;
  std::string pattern = world.string() + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + pattern + " > /dev/null";
  if (std::system(command.c_str()) != 0) return {};
  // Renaming onto a folder that already has files fails, so the slower of two runs drops its copy
  // and returns the other's world.
  std::filesystem::rename(pattern, world, ec);
  if (ec) std::filesystem::remove_all(pattern, ec);  // another run's copy came first
  // The worlds of earlier builds of the tool (a name of digits after the prefix; never a copy
  // still being written, whose name goes on with its own suffix).
  for (const auto& e : std::filesystem::directory_iterator(base.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    // Without the size check a bare prefix would pass too, as a search from the end of the name
    // finds nothing.
    if (name.size() > prefix.size() && name.starts_with(prefix) && e.path() != world &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
      std::error_code ignored;
      std::filesystem::remove_all(e.path(), ignored);
    }
  }
  return std::filesystem::exists(world / "Settings.ini") ? world : std::filesystem::path();
}

bool RunFolder(const std::filesystem::path& World, const std::filesystem::path& Root, int32_t Model,
               const std::string& Settings) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(World, ec)) {
    const std::string name = e.path().filename().string();
    if (name == "Settings.ini") {
      // Copied, not linked: the append below would otherwise write through the link into the
      // shared world.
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
  // mkdtemp fills in the X's in place, so pattern then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path root = pattern;
  return RunFolder(World, root, Model, Settings) ? root : std::filesystem::path();
}

int StripReport(const std::string& Stripview, const std::filesystem::path& Strip, std::vector<std::string>& Lines) {
  const std::string command = Stripview + " --report '" + Strip.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string out;
  char buffer[4096];
  // Read to the end first: pclose closes the pipe, and output still unread would be lost.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  const int status = ::pclose(pipe);
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    Lines.push_back(out.substr(start, end - start));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sweep
