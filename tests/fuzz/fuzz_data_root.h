// A data root for fuzz targets that read their input from files, as the simulator does: one
// throw-away folder for the whole run, and a helper that writes the input into it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/paths.h"

inline const std::filesystem::path& FuzzDataRoot() {
  // Never destroyed: the handler that removes the folder at exit runs after the statics made
  // before it are gone.
  static const std::filesystem::path* const root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "cabsim-fuzz-XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (folder == nullptr) {
      std::perror("cabsim fuzz: no folder for the data root");
      std::abort();
    }
    const auto* made = new std::filesystem::path(folder);
    SetDataRoot(*made);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(FuzzDataRoot(), ignored);
    });
    return made;
  }();
  return *root;
}

inline void WriteFuzzFile(const std::string& RelPath, std::string_view Bytes) {
  const std::filesystem::path file = FuzzDataRoot() / RelPath;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << Bytes;
}

// The input cut in two at its first form feed (the second part is empty without one), so that
// seeds of two files stay text.
inline std::pair<std::string_view, std::string_view> SplitInTwo(const uint8_t* Data, size_t Size) {
  const std::string_view all(reinterpret_cast<const char*>(Data), Size);
  const size_t cut = all.find('\f');
  if (cut == std::string_view::npos) return {all, {}};
  return {all.substr(0, cut), all.substr(cut + 1)};
}
