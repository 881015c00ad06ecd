// Reading a speed-recorder strip file: six header lines, data rows of eight ";"-terminated fields and
// the two trailer lines (energy use, faults and jumpers). Windows-1251 text with CR LF line ends.
//
// Free of Qt so that the reader is shared by the viewer and its tests as plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/table.h"

// One data row, in field order.
struct TStripPoint {
  double Distance = 0.0;  // m, may be negative
  int16_t Speed = 0;      // km/h as recorded
  int8_t EpkHold = 0;     // safety-device holding, 0/1
  uint8_t AlsnLamp = 0;   // cab-signal lamp code 0..5
  int32_t Time = 0;       // seconds since midnight
  float Pressure = 0.0f;  // brake pipe
  int8_t Mark = 0;        // 0 none, 1 curve, 2 signal
  int16_t SpeedLimit = 0; // km/h, a multiple of 5 (0 = no limit)

  bool operator==(const TStripPoint&) const = default;
};

// Everything one completed read yields. Texts are UTF-8.
struct TStrip {
  TTable<TStripPoint> StripPoints;  // rows 1..StripPointCount(), zero record at 0
  std::array<std::string, 6> Header;  // H1..H6: date, trainee, locomotive, train, route, start
  std::string EnergyLine;
  std::string FaultsLine;
  // The first row whose numbers the tape draws leniently but a decoding cannot trust: a field
  // missing or empty, a number field holding something else, a code outside what the simulator
  // writes. The error text names the file and the line; empty when every row is whole.
  std::string UnsureRow;

  // 0 means that no strip (or a strip without rows) is loaded.
  int32_t StripPointCount() const { return StripPoints.Count(); }
};

// A read that fails; what() is the text the user sees.
class EStripError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Two days of non-stop recording at the writer's highest row rate stay below this; anything larger
// is refused rather than read into memory.
inline constexpr std::uintmax_t MaxStripFileBytes = 64u * 1024u * 1024u;

// Reads the named file. Throws EStripError when it cannot be opened or read, when it is not a strip
// (its first line is not the date line: an empty file, a program, a picture), or when a strict field
// does not convert (the text then names the file and the line). The result is complete or not
// returned at all, so a caller that keeps its previous strip on an exception changes nothing. A strip
// with its header and no rows (a run ended at once) reads as one without rows.
TStrip ReadStripFile(const std::filesystem::path& FileName);

// The same over the bytes of a file already in memory; FileName only goes into the error texts.
TStrip ReadStripBytes(std::string_view Bytes, const std::string& FileName = {});

// The error texts: a file that is not a strip, and a row that does not convert (the reader's own
// text, after the file name and the line number, counted from 1 with the header).
std::string NotAStripText(const std::string& FileName);
std::string RowErrorText(const std::string& FileName, int32_t LineNumber, const std::string& Text);
