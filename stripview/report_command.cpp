/*
 * Takes the decoding options out of the arguments, then decodes the single file left and writes
 * the result to the given streams. TakeDecodingOptions runs first, so that an option's value is
 * gone before the remaining arguments are counted as files. A wrong command line ends the run
 * before the file is read.
 */
#include "stripview/report_command.h"

#include <charconv>
#include <cmath>

namespace {

constexpr const char* ReportOption = "--report";
constexpr const char* Usage =
    "использование: stripview --report [--tolerance КМ/Ч] [--brake-test-km КМ] ФАЙЛ";

// A number option's value: a plain decimal within [0, Max].
bool OptionValue(const std::string& Text, double Max, double& Value) {
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, Value, std::chars_format::fixed);
  // The whole text must be consumed: "2.5" passes, while "5km", "2,5" and "1e3" stop short of the
  // end and are refused.
  return !Text.empty() && ec == std::errc() && ptr == end && std::isfinite(Value) && Value >= 0.0 && Value <= Max;
}

}  // namespace

bool TakeDecodingOptions(std::vector<std::string>& Args, TDecodingSettings& Settings, std::string& Error) {
  struct TOption {
    const char* Name;
    // Points into Settings: a number outside the range is stored there before it is refused, so
    // Settings counts only after a true result.
    double* Value;
    double Max;
  };
  // Bounds that no run reaches, so that a slip of the keyboard is said rather than obeyed.
  const TOption options[] = {{"--tolerance", &Settings.OverspeedToleranceKmh, 100.0},
                             {"--brake-test-km", &Settings.BrakeTestWithinKm, 1000.0}};
  std::vector<std::string> rest;
  for (size_t k = 0; k < Args.size(); ++k) {
    const TOption* option = nullptr;
    for (const TOption& o : options)
      if (Args[k] == o.Name) option = &o;
    if (!option) {
      rest.push_back(Args[k]);
      continue;
    }
    if (k + 1 >= Args.size() || !OptionValue(Args[k + 1], option->Max, *option->Value)) {
      Error = std::string(option->Name) + ": нужно число от 0 до " + std::to_string(static_cast<int>(option->Max));
      return false;
    }
    // Steps over the value just used; a repeated option overwrites the earlier value.
    ++k;
  }
  // Args changes only on success; a failure leaves it whole.
  Args = std::move(rest);
  return true;
}

bool AsksForReport(const std::vector<std::string>& Args) {
  for (const std::string& a : Args)
    if (a == ReportOption) return true;
  return false;
}

int RunReport(std::vector<std::string> Args, std::ostream& Out, std::ostream& Err) {
  TDecodingSettings settings;
  std::string error;
  if (!TakeDecodingOptions(Args, settings, error)) {
    Err << error << "\n" << Usage << "\n";
    return 2;
  }
  std::vector<std::string> files;
  for (const std::string& a : Args)
    if (a != ReportOption) files.push_back(a);
  // A leftover beginning with two dashes is taken as an unknown option, not a file.
  if (files.size() != 1 || files[0].starts_with("--")) {
    Err << Usage << "\n";
    return 2;
  }
  try {
    const TStripDecoding decoding = DecodeStrip(ReadStripFile(files[0]), settings);
    for (const std::string& line : DecodingReport(decoding)) Out << line << "\n";
    Out.flush();
  } catch (const EStripError& e) {
    // The platform's texts name no file; the reader's own ones do.
    const std::string text = e.what();
    Err << (text.find(files[0]) == std::string::npos ? files[0] + ": " + text : text) << "\n";
    return 1;
  }
  return 0;
}
