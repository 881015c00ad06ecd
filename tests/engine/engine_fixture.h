// The engine library a test program binds once, through the same binding cabsim uses, and a scratch
// folder that is the current directory (the data root) while a test runs.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/tessaroth_header.h"

template <class F>
F EngineExtra(const char* name) {
  return reinterpret_cast<F>(dlsym(EngineHandle, name));
}

inline void BindEngineOnce(const char* file) {
  static const bool bound = LoadEngineFile(file);
  ASSERT_TRUE(bound) << file;
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    Previous = std::filesystem::current_path();
    Root = std::filesystem::temp_directory_path() /
           ("tessaroth_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root);
    std::filesystem::current_path(Root);
  }
  void TearDown() override {
    std::filesystem::current_path(Previous);
    std::filesystem::remove_all(Root);
  }
  void Write(const std::string& name, const std::string& bytes) {
    const auto path = Root / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path Root, Previous;
};
