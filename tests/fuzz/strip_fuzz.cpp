// A strip file as any bytes: read completely or refused with its error, never more; a strip that
// reads is decoded (its rows any numbers the reader lets through: times out of order, distances
// that jump, pressures anywhere), or refused with the reader's doubt.
#include "stripview/strip_decoding.h"
#include "stripview/strip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const TStrip strip = ReadStripBytes(std::string_view(reinterpret_cast<const char*>(Data), Size));
    (void)DecodingReport(DecodeStrip(strip));
  } catch (const EStripError&) {
  }
  return 0;
}
