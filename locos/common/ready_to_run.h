// The instructor's ready-to-run preset (Ctrl+Delete) as the ChS4 family, the ChS8 and the VL82 make
// it, each with its own table: the main reservoir filled, every breaker on and latched but a few
// left off, every door and its interlock closed, the hand brakes released, the cocks set for
// running, a few controls set, and some indicators no longer forced by a click. An id the model
// did not register is passed over.
//
// Engine thread. A door is the cab's own record (the cab mouse toggles it on this thread) and is
// closed at once; everything else a running stage B reads or writes is posted as one request, in
// the preset's order, which the next stage B applies whole.
#pragma once

#include <cstdint>
#include <span>

struct TPresetControl {
  int32_t Id;
  int8_t Position;
};

struct TReadyToRun {
  int32_t MainReservoir;
  float MainReservoirPressure;
  std::span<const int32_t> KeptCocks;    // keep their positions; every other cock opens
  std::span<const int32_t> ClosedCocks;  // then closed
  std::span<const TPresetControl> Controls;
  std::span<const int32_t> UnforcedIndicators;  // indicators bound to these elements follow them again
  std::span<const int32_t> BreakersLeftOff = {};  // switched off again after all were switched on
};

// Preset must outlive the request (the models pass constant tables).
void PrepareToRun(const TReadyToRun& Preset);
