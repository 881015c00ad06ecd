// Windows-1251 at the file edge. Every text file of the system is Windows-1251; inside the program
// texts are UTF-8. Conversions happen where a file is read or written, nowhere else.
#pragma once

#include <string>
#include <string_view>

std::string Cp1251ToUtf8(std::string_view bytes);
// Characters that Windows-1251 cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToCp1251(std::string_view text);

// Number of characters (code points) in a UTF-8 text.
size_t Utf8Length(std::string_view text);
// The first n characters of a UTF-8 text: texts are cut in characters, never in bytes.
std::string Utf8Left(std::string_view text, size_t n);
