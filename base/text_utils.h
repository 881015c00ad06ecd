// Small text functions shared by every reader of the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text of S from position Pos (1-based) up to, not including, the next Delim or the end of S.
// Pos moves past that delimiter, to Length(S) + 2 when the end was reached.
std::string GetToken(std::string_view S, char Delim, int32_t& Pos);

// A string of '0' and '1', least significant bit first; any other character counts as 0.
int32_t BinToInt(std::string_view S);

// The time of day T (a date-time: days, the fraction being the time) as hours and minutes
// separated by ".", hours without a leading zero: "9.05", "23.59".
std::string TimeToText(double T);

// Whole-text number parsing with "." as decimal point, whatever the locale. Anything that is not
// entirely a number gives 0.
int32_t TextToInt(std::string_view S);
double TextToFloat(std::string_view S);

// Text for a message that quotes what a file holds: each control byte (below 0x20, and 0x7F) written
// as \xNN, so that a NUL, which would end the text wherever it is read back as a C string (standard
// error, a message box, a drawn line), or a line break, cannot cut or break the message.
std::string EscapedControls(std::string_view Text);

// A size in bytes as the load errors write it: whole megabytes as "64 МБ", anything else as
// "1000 байт".
std::string SizeText(int64_t Bytes);
