/*
 * Closes the doors at once, then posts the remaining writes to queue B as a single request. Within
 * that request later writes override earlier ones: breakers all go on before the exceptions go
 * off, and cocks open before the listed ones close.
 */
#include "locos/common/ready_to_run.h"

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_requests.h"

namespace {

// Not forced: the picture follows its element again. (A forcing byte left at -1 or 255 would show
// one picture for good, and the click could no longer toggle it.)
constexpr uint8_t IndicatorNotForced = 0;

// Compares table indexes, not ids. An unregistered id has no index above 0, so it matches none of
// the cocks, which are counted from 1.
bool KeptCock(const TReadyToRun& P, int32_t Index) {
  for (int32_t id : P.KeptCocks)
    if (Air.CockIndex[id] == Index) return true;
  return false;
}

void PresetRecords(const TReadyToRun& P) {
  VolumeById(P.MainReservoir).Pressure = P.MainReservoirPressure;
  for (TBreaker& b : Cab.Breakers) b.On = 1;
  for (TBreaker& b : Cab.Breakers) b.Latched = 1;
  // Clears On alone, so these breakers stay latched.
  for (int32_t id : P.BreakersLeftOff)
    if (Cab.BreakerIndex[id] > 0) BreakerById(id).On = 0;
  for (const TDoor& d : Cab.Doors) SetElementClosed(d.InterlockElement, 1);
  for (THandBrake& h : Gear.HandBrakes) h.Applied = 0;
  for (int32_t i = 1; i <= Air.Cocks.Count(); ++i)
    if (!KeptCock(P, i)) Air.Cocks[i].Position = 1;
  // Runs last for the cocks, so an id in both lists ends closed.
  for (int32_t id : P.ClosedCocks)
    if (Air.CockIndex[id] > 0) CockById(id).Position = 0;
  for (const TPresetControl& c : P.Controls)
    if (Cab.SwitchIndex[c.Id] > 0) SwitchById(c.Id).Position = c.Position;
  for (int32_t id : P.UnforcedIndicators)
    for (TIndicator& ind : Cab.Indicators)
      if (ind.ElementId == id) ind.UserState = IndicatorNotForced;
}

}  // namespace

void PrepareToRun(const TReadyToRun& Preset) {
  for (TDoor& d : Cab.Doors) d.Closed = 1;
  PostStageRequest(TStageQueue::B, [&Preset] { PresetRecords(Preset); });
}
