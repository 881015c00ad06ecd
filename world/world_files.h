// Reading the world's text files: paths as the data writes them (`routes\<RoutePath>\route1.trk`),
// Windows-1251 lines, and the field cutting the track and map files share.
#pragma once

#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest text file the world's readers take (tracks, signals, object lists and maps, traffic
// lists, scenarios): far beyond the files of any real route, which stay below a few megabytes.
// Tests lower it to show what happens past it.
inline constexpr std::uintmax_t DefaultMaxTextFileBytes = std::uintmax_t{64} << 20;
extern std::uintmax_t MaxTextFileBytes;

enum class TTextFault { None, Missing, Unreadable, TooLarge };

// The lines of a Windows-1251 text file as UTF-8 texts, without their line ends (CR LF, or a
// lone LF). A last line without a line end counts; nothing follows the last line end. nullopt
// when the path does not resolve under the data root, the file cannot be read or it is larger
// than MaxTextFileBytes (it is then not read at all); Fault, when given, says which.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view Path, TTextFault* Fault = nullptr);

// ReadTextLines for a loader: a file it cannot give adds one load error naming the file, "не
// найден файл", "не удалось прочитать файл" or that it passes the cap.
std::optional<std::vector<std::string>> LoadTextLines(std::string_view Path);

// The file on disk when Path resolves and names a regular file that can be opened for reading.
std::optional<std::filesystem::path> OpenableFile(std::string_view Path);

// A file name taken from a data file, relative to that file's folder: one or more plain
// components (no "..", no root, no drive), separated by "\" or "/".
bool IsSafeDataName(std::string_view Name);

// "routes\" + RoutePath of the settings, or nullopt with a load error when RoutePath is not one
// plain folder name.
std::optional<std::string> RouteFolder();

// A load error about line Line (from 1) of File: "<File>, строка <Line>: <What>".
void AddLineError(std::string_view File, size_t Line, std::string_view What);

// The fields of a line of the track and map files: each field ends at a "," or ";"; text after
// the last separator is not a field.
std::vector<std::string> SplitTerminatedFields(std::string_view Line);

// Strict number parsing for the world files: the whole text must be the number ("." decimal
// point, an optional leading "+"), otherwise nullopt.
std::optional<double> ParseReal(std::string_view Text);
std::optional<int32_t> ParseInt(std::string_view Text);

// The TAB-separated fields of a data line; an empty line gives one empty field.
std::vector<std::string> SplitTabFields(std::string_view Line);

// The whole number at the start of Text: an optional sign, then decimal digits, or hexadecimal
// after "$" or "0x". Reading stops at the first character that does not belong to the number, so
// an empty or malformed text gives the number read before the fault, 0 when there is none. A value
// beyond 32 bits saturates.
int32_t ParseLeadingInt(std::string_view Text);
