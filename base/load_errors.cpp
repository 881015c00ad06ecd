/*
 * Collects error lines in memory and mirrors each distinct one to a live log as it first arrives.
 * One mutex guards the list, the counts and the stream; the final write closes the live stream,
 * then replaces the file with the folded list.
 */
#include "base/load_errors.h"

#include <fstream>
#include <mutex>
#include <unordered_map>

#include "base/cp1251.h"
#include "base/text_utils.h"

namespace {
std::mutex Lock;
std::vector<std::string> LoadErrors;
std::unordered_map<std::string, int64_t> TimesSeen;
std::ofstream Live;

// Callers hold Lock.
void WriteLive(const std::string& Line) {
  Live << Utf8ToCp1251(Line) << "\r\n";
  Live.flush();
}
}  // namespace

void AddLoadErrorWhole(std::string_view Text) {
  // A control byte a file held would cut the line where it is shown, or break errors.log's lines.
  std::string line = EscapedControls(Text);
  std::lock_guard lock(Lock);
  // An immediate repeat is dropped uncounted: A, A, B, A is stored as A, B, A with A seen twice.
  if (!LoadErrors.empty() && LoadErrors.back() == line) return;
  if (++TimesSeen[line] == 1 && Live.is_open()) WriteLive(line);
  LoadErrors.push_back(std::move(line));
}

// The cut comes before escaping, so it cannot split a \xNN.
void AddLoadError(std::string_view Text) { AddLoadErrorWhole(Utf8Left(Text, 100)); }

std::vector<std::string> LoadErrorList() {
  std::lock_guard lock(Lock);
  return LoadErrors;
}

void ClearLoadErrors() {
  std::lock_guard lock(Lock);
  LoadErrors.clear();
  TimesSeen.clear();
}

bool StartLoadErrorLog(const std::string& FileName) {
  std::lock_guard lock(Lock);
  if (Live.is_open()) Live.close();
  Live.open(FileName, std::ios::binary | std::ios::trunc);
  if (!Live) return false;
  // Counted afresh here, because TimesSeen already includes the lines stored before the log
  // opened.
  std::unordered_map<std::string, int64_t> written;
  for (const std::string& line : LoadErrors)
    if (++written[line] == 1) WriteLive(line);
  return static_cast<bool>(Live);
}

std::vector<std::string> FoldedLoadErrors() {
  std::lock_guard lock(Lock);
  std::vector<std::string> folded;
  std::unordered_map<std::string, int64_t> written;
  for (const std::string& line : LoadErrors) {
    if (++written[line] > 1) continue;
    folded.push_back(line);
    const int64_t more = TimesSeen[line] - 1;
    if (more > 0) folded.push_back("… и ещё " + std::to_string(more) + " таких же");
  }
  return folded;
}

bool WriteLoadErrors(const std::string& FileName) {
  {
    // The scope releases Lock before FoldedLoadErrors takes it again; std::mutex is not recursive,
    // so holding it would deadlock.
    std::lock_guard lock(Lock);
    if (Live.is_open()) Live.close();
  }
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& line : FoldedLoadErrors()) out << Utf8ToCp1251(line) << "\r\n";
  return static_cast<bool>(out.flush());
}
