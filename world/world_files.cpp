/*
 * Brings the game's text data in from disk and cuts it into fields and numbers. ReadTextLines
 * resolves, checks and decodes a file, and LoadTextLines wraps it to turn the fault code into a
 * load error. The field cutters and number parsers work on the text they are given and keep no
 * state. Bad input comes back as nullopt, except in ParseLeadingInt, which returns a number for
 * whatever it gets.
 */
#include "world/world_files.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <algorithm>

#include "base/cp1251.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "base/text_utils.h"

namespace fs = std::filesystem;

// The stream is opened only as a probe and closes on return, so a later open by the caller can
// still fail.
std::optional<fs::path> OpenableFile(std::string_view Path) {
  const std::optional<fs::path> file = ResolvePath(Path);
  if (!file) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*file, ec)) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  return file;
}

std::uintmax_t MaxTextFileBytes = DefaultMaxTextFileBytes;

std::optional<std::vector<std::string>> ReadTextLines(std::string_view Path, TTextFault* Fault) {
  TTextFault ignored;
  TTextFault& fault = Fault != nullptr ? *Fault : ignored;
  // Fault is set before each check to the reason that check would fail with, so an early return
  // already carries the right code. Keep each assignment ahead of its check.
  fault = TTextFault::Missing;
  const std::optional<fs::path> file = ResolvePath(Path);
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
  fault = TTextFault::Unreadable;
  const std::uintmax_t size = fs::file_size(*file, ec);
  std::ifstream in(*file, std::ios::binary);
  // ec is tested before the size is compared, because a failed file_size returns the largest value
  // and would pass for TooLarge.
  if (ec || !in) return std::nullopt;
  fault = TTextFault::TooLarge;
  if (size > MaxTextFileBytes) return std::nullopt;
  // No more than the cap is read even from a file that grows meanwhile.
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank since file_size gives fewer bytes; cutting to gcount keeps the zero padding
  // out of the last line. Such a short read sets eof and fail but not bad, so it is not a fault.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) {
    fault = TTextFault::Unreadable;
    return std::nullopt;
  }
  fault = TTextFault::None;

  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    // "a\r\n\r\nb" gives "a", an empty line and "b". The end > start test stops an empty line from
    // looking at the byte before it.
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.push_back(Cp1251ToUtf8(std::string_view(bytes).substr(start, end - start)));
    start = next;
  }
  return lines;
}

std::optional<std::vector<std::string>> LoadTextLines(std::string_view Path) {
  TTextFault fault = TTextFault::None;
  std::optional<std::vector<std::string>> lines = ReadTextLines(Path, &fault);
  const std::string file(Path);
  switch (fault) {
    case TTextFault::None: break;
    case TTextFault::Missing: AddLoadError("не найден файл " + file); break;
    case TTextFault::Unreadable: AddLoadError("не удалось прочитать файл " + file); break;
    case TTextFault::TooLarge:
      AddLoadError("файл больше " + SizeText(static_cast<int64_t>(MaxTextFileBytes)) + ": " + file);
      break;
  }
  return lines;
}

bool IsSafeDataName(std::string_view Name) {
  if (Name.empty() || Name.front() == '\\' || Name.front() == '/') return false;
  size_t start = 0;
  // With <=, a trailing separator still hands an empty last component to IsPlainComponent.
  while (start <= Name.size()) {
    size_t end = Name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = Name.size();
    if (!IsPlainComponent(Name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> RouteFolder() {
  if (!IsPlainComponent(Cfg.RoutePath)) {
    AddLoadError("недопустимое имя маршрута " + Cfg.RoutePath);
    return std::nullopt;
  }
  return "routes\\" + Cfg.RoutePath;
}

void AddLineError(std::string_view File, size_t Line, std::string_view What) {
  AddLoadError(std::string(File) + ", строка " + std::to_string(Line) + ": " + std::string(What));
}

// Empty fields are kept so positions hold: "a,,b;" gives "a", "" and "b".
std::vector<std::string> SplitTerminatedFields(std::string_view Line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i < Line.size(); ++i) {
    if (Line[i] == ',' || Line[i] == ';') {
      fields.emplace_back(Line.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

namespace {

// from_chars takes no leading "+"; a second sign after it is not a number.
std::string_view WithoutPlus(std::string_view Text) {
  if (Text.size() > 1 && Text.front() == '+' && Text[1] != '-') Text.remove_prefix(1);
  return Text;
}

}  // namespace

std::optional<double> ParseReal(std::string_view Text) {
  Text = WithoutPlus(Text);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  // from_chars accepts "inf" and "nan", hence the isfinite test; comparing end refuses trailing
  // text such as "1.5m".
  if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// A value outside 32 bits gives nullopt here, while ParseLeadingInt saturates.
std::optional<int32_t> ParseInt(std::string_view Text) {
  Text = WithoutPlus(Text);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
  return value;
}

std::vector<std::string> SplitTabFields(std::string_view Line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i <= Line.size(); ++i) {
    // The end of the line closes the last field, so "a\t" gives "a" and an empty field. Testing it
    // first keeps Line[i] in range.
    if (i == Line.size() || Line[i] == '\t') {
      fields.emplace_back(Line.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

int32_t ParseLeadingInt(std::string_view Text) {
  size_t i = 0;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  int base = 10;
  if (i < Text.size() && Text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  int64_t value = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    // The cap at 2^32 keeps the next multiplication within 64 bits however many digits follow, yet
    // stays beyond int32_t, so "99999999999" still ends as 2147483647.
    value = std::min<int64_t>(value * base + digit, int64_t{1} << 32);
  }
  return SatCast<int32_t>(static_cast<double>(negative ? -value : value));
}
