#include "base/load_errors.h"

#include <fstream>
#include <mutex>

#include "base/cp1251.h"

namespace {
std::mutex Lock;
std::vector<std::string> LoadErrors;
}  // namespace

void AddLoadError(std::string_view Text) {
  std::string line = Utf8Left(Text, 100);
  std::lock_guard lock(Lock);
  if (!LoadErrors.empty() && LoadErrors.back() == line) return;
  LoadErrors.push_back(std::move(line));
}

std::vector<std::string> LoadErrorList() {
  std::lock_guard lock(Lock);
  return LoadErrors;
}

void ClearLoadErrors() {
  std::lock_guard lock(Lock);
  LoadErrors.clear();
}

bool WriteLoadErrors(const std::string& FileName) {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& line : LoadErrorList()) out << Utf8ToCp1251(line) << "\r\n";
  return static_cast<bool>(out.flush());
}
