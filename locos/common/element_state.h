// Element and control states by id, as the models' steps and drawings read and set them. A read
// of an id the model did not register gives the zero record's state; a write to one writes nothing.
#pragma once

#include <cstdint>
#include <span>

#include "core/cab_tables.h"
#include "core/circuit_tables.h"

// Live: the element's potential is 1.
inline bool Fed(int32_t Id) { return ElementById(Id).Potential == 1; }
inline uint8_t PotentialOf(int32_t Id) { return ElementById(Id).Potential; }
inline uint8_t ReturnOf(int32_t Id) { return ElementById(Id).ReturnState; }
// Load current flows through it.
inline bool CarriesLoad(int32_t Id) { return ElementById(Id).ReturnState == rsLoad; }
inline uint8_t ClosedOf(int32_t Id) { return ElementById(Id).Closed; }
inline bool IsClosed(int32_t Id) { return ElementById(Id).Closed == 1; }

inline void SetClosed(int32_t Id, bool Closed) { SetElementClosed(Id, Closed ? 1 : 0); }
inline void SetGroup(std::span<const int32_t> Ids, bool Closed) {
  for (int32_t id : Ids) SetClosed(id, Closed);
}

inline int32_t ControlPosition(int32_t Id) { return SwitchById(Id).Position; }
