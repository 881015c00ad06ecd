// Small strip files for the tests: texts written in UTF-8 here and stored as the writer stores them.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/cp1251.h"

// The six header lines of a run, each with its CR LF.
inline std::string HeaderText() {
  return "Дата 14.03.2024 10.21.07\r\n"
         "Курсант Иванов\r\n"
         "Локомотив ЧС4\r\n"
         "12 Вагонов,Вес 720,48 осей\r\n"
         "Sample,нечётное\r\n"
         "Начало 12500 Сц.:НЕТ\r\n";
}

inline constexpr std::string_view EnergyText = "Расход эл.эн. 287 кВт/ч";
inline constexpr std::string_view FaultsText = "Неисправности:разрыв 2151; Перемычки:1045x1078;";

// Header, then each line with CR LF.
inline std::string StripText(std::initializer_list<std::string_view> lines) {
  std::string text = HeaderText();
  for (std::string_view line : lines) (text += line) += "\r\n";
  return text;
}

// A folder of its own for one test, removed afterwards.
class TTempFolder {
 public:
  TTempFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? test->name() : "test";
    for (char& c : name)
      if (c == '/') c = '_';
    Path = std::filesystem::temp_directory_path() / ("stripview-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Writes the UTF-8 text as Windows-1251 bytes.
  std::filesystem::path Write(const std::string& name, std::string_view utf8) const {
    const std::filesystem::path file = Path / name;
    std::ofstream(file, std::ios::binary) << Utf8ToCp1251(utf8);
    return file;
  }

  std::filesystem::path Path;
};
