// A strip file as any bytes: read completely or refused with its error, never more.
#include "stripview/strip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    (void)ReadStripBytes(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const EStripError&) {
  }
  return 0;
}
