// The shared model tables as a whole: what a locomotive's load hook fills and every core step
// reads. Each family has its own header (circuit_tables, cab_tables, gear_tables, air_tables,
// fault_tables) with its records, its one global instance and its registries.
//
// Rules the registries share:
// - Tables are indexed from 1; index 0 is a zero record that every unknown id or index reaches.
// - An id outside its map's range, or a record beyond a fixed table's capacity, is not
//   registered: the registry adds a load error and writes nothing into any table.
// - A registry returns the record it filled, so that a loader can set the fields it sets "right
//   after the call" (pictures, pressure switches, position masks). The reference is good until
//   the next registration in the same table. A refused registration returns a scratch record,
//   so those follow-up writes land nowhere.
#pragma once

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"

// Every model table back to the start of a run: empty tables, empty id maps, zeroed fixed tables.
void ResetModelTables();
