// Network updates as the receive thread hands them over: the first input byte is the signal count
// the link logged in with (the route's own count is the second byte), the rest is cut into updates
// of that count plus 16 bytes, each applied in turn, and a short tail too (which must be dropped).
// The other train's status line is made after each.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/world_state.h"
#include "devices/network.h"
#include "world/signals.h"
#include "world/traffic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  ResetSignalState();
  const int32_t linkCount = Data[0];
  Signalling.SignalCount = Data[1];
  const std::span<const uint8_t> rest(Data + 2, Size - 2);
  const size_t frame = static_cast<size_t>(linkCount) + 16;
  for (size_t at = 0; at < rest.size(); at += frame) {
    ApplyNetUpdateBytes(rest.subspan(at, std::min(frame, rest.size() - at)), linkCount);
    (void)NetOtherTrainText();
  }
  return 0;
}
