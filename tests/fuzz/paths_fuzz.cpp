// Any name a data file may give, resolved under the data root: the result, when there is one,
// never lies outside it.
#include "tests/fuzz/fuzz_data_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool made = [] {
    WriteFuzzFile("Data/Loc/kran.jpg", "x");
    WriteFuzzFile("routes/Sample/route1.trk", "x");
    std::filesystem::create_directories(FuzzDataRoot().parent_path() / "outside");
    return true;
  }();
  (void)made;
  const std::string_view name(reinterpret_cast<const char*>(Data), Size);
  (void)IsPlainComponent(name);
  const std::optional<std::filesystem::path> path = ResolvePath(name);
  if (path) {
    const std::string root = std::filesystem::weakly_canonical(FuzzDataRoot()).string();
    const std::string resolved = std::filesystem::weakly_canonical(*path).string();
    if (resolved != root && resolved.rfind(root + "/", 0) != 0) __builtin_trap();
  }
  return 0;
}
