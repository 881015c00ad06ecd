#include "stripview/strip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/cp1251.h"
#include "base/text_utils.h"

namespace {

constexpr unsigned char EnergyLineByte = 0xD0;  // "Р" of "Расход эл.эн."
constexpr unsigned char FaultsLineByte = 0xCD;  // "Н" of "Неисправности:"
constexpr int RowFieldCount = 8;
constexpr int32_t SecondsPerDay = 86400;  // the writer's clock turns over after it
constexpr std::string_view StripFirstLineStart = "\xC4\xE0\xF2\xE0 ";  // "Дата " in Windows-1251

// The input-output error texts, by the reason the system gives, in the viewer's language.
std::string InOutErrorText(int error) {
  switch (error) {
    case ENOENT: return "Файл не найден";
    case ENOTDIR: return "Путь не найден";
    case EACCES:
    case EPERM: return "Нет доступа к файлу";
    case EISDIR: return "Это папка, а не файл";
    case EMFILE:
    case ENFILE: return "Слишком много открытых файлов";
    case ENAMETOOLONG: return "Слишком длинное имя файла";
    default: return "Ошибка ввода-вывода " + std::to_string(error);
  }
}

// A chosen name that is a pipe, a device or a socket: no strip, and reading it could wait forever.
constexpr const char* NotAFileText = "Это не обычный файл (канал или устройство)";
constexpr const char* TooLargeText = "Файл слишком велик для ленты";
// A quoted field is cut to this many characters.
constexpr size_t MaxQuotedChars = 40;

class TFileHandle {
 public:
  explicit TFileHandle(int fd) : Fd(fd) {}
  ~TFileHandle() {
    if (Fd >= 0) ::close(Fd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Get() const { return Fd; }

 private:
  int Fd;
};

std::string ReadWholeFile(const std::filesystem::path& FileName) {
  // Non-blocking open: a FIFO chosen by mistake must not hang the window waiting for a writer.
  TFileHandle file(::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) throw EStripError(InOutErrorText(errno));
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) throw EStripError(InOutErrorText(errno));
  if (S_ISDIR(info.st_mode)) throw EStripError(InOutErrorText(EISDIR));
  if (!S_ISREG(info.st_mode)) throw EStripError(NotAFileText);
  if (static_cast<std::uintmax_t>(info.st_size) > MaxStripFileBytes)
    throw EStripError(TooLargeText);

  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  // A run may still be writing the file: read what is there by now, within the limit.
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EStripError(InOutErrorText(errno));
    if (got == 0) break;
    if (bytes.size() + static_cast<size_t>(got) > MaxStripFileBytes) throw EStripError(TooLargeText);
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

// Lines end at LF; the CR before it is part of the line end. The last line may lack its line end.
class TLineReader {
 public:
  explicit TLineReader(std::string_view bytes) : Rest(bytes) {}

  bool AtEnd() const { return Rest.empty(); }

  // Next line without its line end; Terminated tells whether a line end followed it.
  std::string_view Next(bool& Terminated) {
    const size_t lf = Rest.find('\n');
    std::string_view line = Rest.substr(0, lf);
    Terminated = lf != std::string_view::npos;
    Rest.remove_prefix(Terminated ? lf + 1 : Rest.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view Rest;
};

// A field's bytes in quotes for a message: control bytes (a NUL among them, which would end the
// text where it is read back as a C string) written as \xNN, and a long field cut.
std::string QuotedField(std::string_view field) {
  const std::string text = Cp1251ToUtf8(field);
  const std::string more = Utf8Length(text) > MaxQuotedChars ? "…" : "";
  return "'" + EscapedControls(Utf8Left(text, MaxQuotedChars)) + more + "'";
}

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

[[noreturn]] void FailInteger(std::string_view field) {
  throw EStripError(QuotedField(field) + " не является целым числом");
}

// A decimal 32-bit integer with optional leading blanks and sign, and nothing else.
int32_t StrictInteger(std::string_view field) {
  std::string_view s = SkipBlanks(field);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Unsigned parsing takes digits only, so no second sign gets through.
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || magnitude > limit)
    FailInteger(field);
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

// The integer that the text starts with; anything unreadable counts as 0, and nothing is reported.
int64_t LenientInteger(std::string_view field) {
  std::string_view s = SkipBlanks(field);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  std::from_chars(s.data(), s.data() + s.size(), magnitude);  // leaves 0 when there is no digit
  // Out of range (or over 2^63) saturates: only the low 16 bits are kept anyway.
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const int64_t value = static_cast<int64_t>(std::min(magnitude, limit));
  return negative ? -value : value;
}

// The real number the text starts with, "." as decimal point whatever the locale; unreadable or
// non-finite text counts as 0.
double LenientReal(std::string_view field) {
  std::string_view s = SkipBlanks(field);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars would also take "inf" and "nan"; a strip holds plain numbers only.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return 0.0;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

// The same for a field held in single precision: a value beyond its range counts as 0 too, as it
// would otherwise become an infinity.
float LenientSingle(std::string_view field) {
  const double value = LenientReal(field);
  return std::abs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

// The low bits of an integer, as the record's field holds them.
template <class T>
T LowBits(int64_t value) {
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(value)));
}

// Whether the whole field, after leading blanks and a sign, is one number: what a lenient field of
// a strip the simulator wrote always holds.
bool IsWholeNumber(std::string_view field, bool real) {
  std::string_view s = SkipBlanks(field);
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || (real && s.front() == '.'))) return false;
  const char* end = nullptr;
  if (real) {
    double value = 0.0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return false;
    end = result.ptr;
  } else {
    uint64_t value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec != std::errc()) return false;
    end = result.ptr;
  }
  return end == s.data() + s.size();
}

// The fields of a row as the writer fills them: every one there and a number, the codes in their
// ranges. The text says what is wrong, empty when nothing is. Only the strict fields are known to
// be integers here (ReadRow has converted them).
std::string RowDoubt(std::string_view line, const std::string (&fields)[RowFieldCount], const TStripPoint& row,
                     const int32_t (&codes)[3]) {
  int32_t present = 0;
  while (present < RowFieldCount && !fields[present].empty()) ++present;
  if (present < RowFieldCount) {
    const int32_t given = static_cast<int32_t>(std::count(line.begin(), line.end(), ';')) +
                          (line.empty() || line.back() == ';' ? 0 : 1);
    if (given < RowFieldCount) return "полей в строке " + std::to_string(given) + " из " + std::to_string(RowFieldCount);
    return "поле " + std::to_string(present + 1) + " пустое";
  }
  constexpr struct {
    int Field;
    bool Real;
  } numberFields[] = {{0, true}, {1, false}, {5, true}, {7, false}};
  for (const auto& f : numberFields)
    if (!IsWholeNumber(fields[f.Field], f.Real)) return QuotedField(fields[f.Field]) + " не является числом";
  constexpr struct {
    int Field, Max;
  } codeFields[] = {{2, 1}, {3, 5}, {6, 2}};
  for (int k = 0; k < 3; ++k)
    if (codes[k] < 0 || codes[k] > codeFields[k].Max)
      return "поле " + std::to_string(codeFields[k].Field + 1) + ": " + std::to_string(codes[k]) + " вне пределов 0.." +
             std::to_string(codeFields[k].Max);
  if (row.Time < 0 || row.Time > SecondsPerDay)
    return "поле 5: " + std::to_string(row.Time) + " вне пределов 0.." + std::to_string(SecondsPerDay);
  return {};
}

// Reads one row into Row; returns what a decoding would doubt in it (RowDoubt).
std::string ReadRow(std::string_view line, TStripPoint& row) {
  int32_t pos = 1;
  std::string fields[RowFieldCount];
  for (std::string& field : fields) field = GetToken(line, ';', pos);

  row.Distance = LenientReal(fields[0]);
  row.Speed = LowBits<int16_t>(LenientInteger(fields[1]));
  const int32_t hold = StrictInteger(fields[2]);
  row.EpkHold = LowBits<int8_t>(hold);
  const int32_t lamp = StrictInteger(fields[3]);
  row.AlsnLamp = LowBits<uint8_t>(lamp);
  row.Time = StrictInteger(fields[4]);
  row.Pressure = LenientSingle(fields[5]);
  const int32_t mark = StrictInteger(fields[6]);
  row.Mark = LowBits<int8_t>(mark);
  const int16_t limit = LowBits<int16_t>(LenientInteger(fields[7]));
  row.SpeedLimit = static_cast<int16_t>(std::trunc(limit / 5.0) * 5.0);
  return RowDoubt(line, fields, row, {hold, lamp, mark});
}

bool IsTrailerLine(std::string_view line, unsigned char firstByte) {
  return !line.empty() && static_cast<unsigned char>(line.front()) == firstByte;
}

// A run that died while writing leaves its last row cut short: no line end and not all eight
// fields closed by their ";". That row is dropped; the strip reads as one without trailer.
bool IsCutShortRow(std::string_view line, bool terminated, bool last) {
  return last && !terminated && std::count(line.begin(), line.end(), ';') < RowFieldCount;
}

// Every strip the simulator writes opens with its date line; an empty file, a program or a picture
// chosen by mistake does not.
bool StartsLikeAStrip(std::string_view bytes) { return bytes.starts_with(StripFirstLineStart); }

}  // namespace

TStrip ReadStripBytes(std::string_view Bytes, const std::string& FileName) {
  if (!StartsLikeAStrip(Bytes)) throw EStripError(NotAStripText(FileName));
  TStrip strip;
  TLineReader lines(Bytes);
  bool terminated = false;
  int32_t lineNumber = 0;
  for (std::string& header : strip.Header) {
    if (lines.AtEnd()) break;
    header = Cp1251ToUtf8(lines.Next(terminated));
    ++lineNumber;
  }
  while (!lines.AtEnd()) {
    const std::string_view line = lines.Next(terminated);
    ++lineNumber;
    if (IsTrailerLine(line, EnergyLineByte)) {
      strip.EnergyLine = Cp1251ToUtf8(line);
    } else if (IsTrailerLine(line, FaultsLineByte)) {
      strip.FaultsLine = Cp1251ToUtf8(line);
    } else if (!IsCutShortRow(line, terminated, lines.AtEnd())) {
      std::string doubt;
      try {
        doubt = ReadRow(line, strip.StripPoints.Append());
      } catch (const EStripError& error) {
        throw EStripError(RowErrorText(FileName, lineNumber, error.what()));
      }
      if (!doubt.empty() && strip.UnsureRow.empty()) strip.UnsureRow = RowErrorText(FileName, lineNumber, doubt);
    }
  }
  return strip;
}

TStrip ReadStripFile(const std::filesystem::path& FileName) {
  return ReadStripBytes(ReadWholeFile(FileName), FileName.string());
}

std::string NotAStripText(const std::string& FileName) {
  return (FileName.empty() ? std::string("Файл") : "Файл " + FileName) + " не является лентой скоростемера";
}

std::string RowErrorText(const std::string& FileName, int32_t LineNumber, const std::string& Text) {
  const std::string where = "строка " + std::to_string(LineNumber) + ": " + Text;
  return FileName.empty() ? where : FileName + ", " + where;
}
