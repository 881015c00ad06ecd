// The text helpers and the Windows-1251 codec on any bytes: conversions both ways, cutting by
// characters, tokens and the number readers.
#include <cstring>

#include "base/cp1251.h"
#include "base/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
  (void)Utf8ToCp1251(Cp1251ToUtf8(bytes));
  (void)Utf8ToCp1251(bytes);
  (void)Utf8Length(bytes);
  for (size_t n : {size_t{0}, size_t{1}, size_t{5}, size_t{20}, Size}) (void)Utf8Left(bytes, n);
  for (char delim : {',', ';', '\t'}) {
    int32_t pos = 1;
    for (int guard = 0; pos <= static_cast<int32_t>(Size) && guard <= static_cast<int32_t>(Size); ++guard)
      (void)GetToken(bytes, delim, pos);
  }
  (void)BinToInt(bytes);
  (void)TextToInt(bytes);
  (void)TextToFloat(bytes);
  if (Size >= sizeof(double)) {
    double t;
    std::memcpy(&t, Data, sizeof t);
    (void)TimeToText(t);
  }
  return 0;
}
