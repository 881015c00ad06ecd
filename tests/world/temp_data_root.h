// A throw-away data root for tests that read files: a fresh folder that the path resolver maps
// every data path into, removed again with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/cp1251.h"
#include "engine/paths.h"

class TempDataRoot {
 public:
  TempDataRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cabsim-test-XXXXXX").string();
    Root = mkdtemp(pattern.data());
    SetDataRoot(Root);
  }
  ~TempDataRoot() {
    SetDataRoot(".");
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }
  TempDataRoot(const TempDataRoot&) = delete;
  TempDataRoot& operator=(const TempDataRoot&) = delete;

  // Writes Text (UTF-8) as the Windows-1251 file RelPath ("routes/r/route1.trk").
  void WriteText(const std::string& RelPath, std::string_view Text) const {
    WriteBytes(RelPath, Utf8ToCp1251(Text));
  }
  void WriteBytes(const std::string& RelPath, std::string_view Bytes) const {
    const std::filesystem::path file = Root / RelPath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Bytes;
  }
  const std::filesystem::path& Path() const { return Root; }

 private:
  std::filesystem::path Root;
};
