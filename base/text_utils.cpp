/*
 * Stateless conversions between text and values. The parsers report bad input through their
 * result, with no exception or error flag, so a caller cannot tell a failed number from a real 0.
 * The only progress kept between calls is the caller's Pos in GetToken.
 */
#include "base/text_utils.h"

#include <charconv>
#include <cmath>

#include "base/pascal.h"

std::string GetToken(std::string_view S, char Delim, int32_t& Pos) {
  const int64_t len = static_cast<int64_t>(S.size());
  const int64_t start = Pos < 1 ? 0 : static_cast<int64_t>(Pos) - 1;
  if (start >= len) {
    // Differs from the Length(S) + 1 left by a trailing delimiter: "a;" gives "a" with Pos 3, then
    // an empty token with Pos 4.
    Pos = static_cast<int32_t>(len + 2);
    return {};
  }
  const size_t found = S.find(Delim, static_cast<size_t>(start));
  if (found == std::string_view::npos) {
    Pos = static_cast<int32_t>(len + 2);
    return std::string(S.substr(static_cast<size_t>(start)));
  }
  Pos = static_cast<int32_t>(found) + 2;
  return std::string(S.substr(static_cast<size_t>(start), found - static_cast<size_t>(start)));
}

int32_t BinToInt(std::string_view S) {
  uint32_t result = 0;
  // "011" gives 6; a '1' in the 32nd place sets the sign bit, and later characters are ignored.
  for (size_t i = 0; i < S.size() && i < 32; ++i)
    if (S[i] == '1') result |= 1u << i;
  return static_cast<int32_t>(result);
}

std::string TimeToText(double T) {
  // floor keeps the fraction non-negative before day zero: -0.25 becomes 0.75, shown as "18.00".
  const double dayFraction = T - std::floor(T);
  const int64_t ms = Round(dayFraction * 86400000.0);
  // Rounding can reach a full 86400000 ms; % 24 turns that into hour 0.
  const int64_t hours = (ms / 3600000) % 24;
  const int64_t minutes = (ms / 60000) % 60;
  std::string text = std::to_string(hours) + ".";
  if (minutes < 10) text += '0';
  return text + std::to_string(minutes);
}

int32_t TextToInt(std::string_view S) {
  // from_chars rejects a leading plus.
  if (!S.empty() && S.front() == '+') S.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), value);
  if (ec != std::errc() || end != S.data() + S.size()) return 0;
  return value;
}

double TextToFloat(std::string_view S) {
  if (!S.empty() && S.front() == '+') S.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), value);
  // from_chars accepts "inf" and "nan", so these are turned into 0 here.
  if (ec != std::errc() || end != S.data() + S.size() || !std::isfinite(value)) return 0.0;
  return value;
}

std::string EscapedControls(std::string_view Text) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Text.size());
  for (const char c : Text) {
    // With a signed char, UTF-8 bytes from 0x80 up would compare below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string SizeText(int64_t Bytes) {
  constexpr int64_t Megabyte = int64_t{1} << 20;
  // Zero also divides evenly, so Bytes > 0 keeps it in bytes.
  if (Bytes > 0 && Bytes % Megabyte == 0) return std::to_string(Bytes / Megabyte) + " МБ";
  return std::to_string(Bytes) + " байт";
}
