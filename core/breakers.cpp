#include "core/breakers.h"

#include <algorithm>

#include "core/cab_boxes.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "base/tessaroth_header.h"
#include "core/cab_controls.h"

TFireState FireState;

void ResetBreakerState() { FireState = TFireState{}; }

void StepBreakers() {
  int32_t x = 0;
  int32_t y = 0;
  if (GetMousePos) GetMousePos(&x, &y);
  const int32_t page = CabControls.CurrentPage;
  const bool pressed =
      IsLeftMouseButtonPressed && IsLeftMouseButtonPressed() != 0 && CabControls.PressPage == page;
  const TOffsets offsets = PageOffsets(page);

  for (TBreaker& b : Cab.Breakers) {
    // The box the page drawing highlights.
    const bool inside = Inside(BreakerBox(b, offsets), x, y);
    if (pressed && b.Page == page && inside && b.ClickDelay == 0) {
      b.ClickDelay = 3;
      if (b.On == 0) {
        if (b.Heat < 40) b.On = 1;  // a hot breaker cannot be switched on
      } else {
        b.On = 0;
      }
      if (b.On == 0) b.Latched = 1;
    }
    if (b.ClickDelay > 0) --b.ClickDelay;

    // A breaker without an element carries no current: the zero record's state is not its own.
    if (ElementExists(b.ElementId) && ElementById(b.ElementId).ReturnState == rsLoad) {
      // A breaker kept shorted keeps heating; the counter must not wrap to cold.
      b.Heat = static_cast<int16_t>(std::min<int32_t>(b.Heat + 3, INT16_MAX));
    } else if (b.Heat > 0) {
      --b.Heat;
    }

    // A breaker whose element the netlist lacks switches nothing (the zero record stays as it is).
    if (b.Kind == 2) {
      SetElementClosed(b.ElementId, b.On == 1 && b.Latched == 1 ? 1 : 0);
      if (b.On == 0) b.Latched = 1;  // switching a tripped breaker off resets it
    } else {
      SetElementClosed(b.ElementId, b.On);
    }

    if (b.Heat > 120) {
      if (b.Kind == 2) {
        b.Latched = 0;  // the handle stays on, the contact opens
      } else {
        b.On = 0;
      }
    }
  }
}

void StepFires() {
  TFireState& f = FireState;
  for (TMachine& m : Cab.Machines) {
    TCircuitElement& e = ElementById(m.ElementId);
    const bool idle = m.FireState == 0 || m.FireState == 2;
    if (e.Potential == 1 && m.Heat <= 100.0f && m.FireState == 0) {
      m.Heat += m.HeatRate;
      if (e.ReturnState == rsReturn && m.HeatRate > 0.0f) m.Heat += 4.0f;
    } else if (m.Heat > 0.0f && idle) {
      m.Heat -= 0.5f;
    }
    if (m.CoolingElement > 0 && m.Heat > 0.0f && ElementById(m.CoolingElement).Potential == 1 &&
        idle) {
      m.Heat -= m.CoolRate;
    }
    if (m.Heat >= 100.0f && m.FireState == 0) m.FireState = 1;
    if (e.Potential == 1 && (m.FireState == 1 || m.FireState == 2)) {
      // The burning machine shows as an earth fault until the next solve.
      e.ReturnState = rsReturn;
      m.FireState = 1;
    }
    if (m.FireState == 1 && f.AlarmCount < UINT16_MAX) ++f.AlarmCount;
  }
  if (f.AlarmLevel > f.SmokeLevel) {
    f.SmokeLevel += 10;
  } else if (f.AlarmLevel < f.SmokeLevel) {
    f.SmokeLevel -= 10;
  }
}
