// What the VL80t's load registers on its finished netlist: the circuit breakers, the jumper
// terminals of the machine-room pages and the random-fault candidates (engine thread, once, in the
// load hook right after the netlist).
#pragma once

#include <cstdint>
#include <span>

#include "locos/common/load_rows.h"

// The 28 breakers, all off; seven name no element and drive nothing.
void Vl80tLoadBreakers();
// The 1,024 terminal points: each section-1 group, then its section-2 twin on the next page.
void Vl80tLoadTerminals();
// A break candidate for every element worked by a coil or bound to a control, in table order.
void Vl80tRegisterFaults();

// The rows, for the tests.
std::span<const TBreakerRow> Vl80tBreakerRows();
// The section-1 terminal groups in registration order (each followed by its twin on page + 1).
std::span<const std::span<const TTerminalRow>> Vl80tTerminalGroups();
// The wire of a section-2 terminal point whose section-1 twin carries Wire.
int32_t Vl80tTwinWire(int32_t Wire);
