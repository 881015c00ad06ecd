// The VL82's netlist ready for the real solver, for the netlist, breaker and terminal tests: the
// cab controls its contacts name, two sections with charged batteries, the core's contact wire.
#pragma once

#include <cstdint>

#include "base/load_errors.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/world_state.h"
#include "locos/vl82/vl82_netlist.h"
#include "tests/core/physics_fixture.h"
#include "tests/locos/circuit_oracle.h"

// The cab controls whose contacts the circuits name.
inline constexpr int32_t Vl82CircuitControls[] = {21, 22, 340, 341, 461, 462, 1501, 1512, 2234, 2238, 2244,
                                    2248, 2282, 2284, 2286, 8192, 12158, 12159, 15011, 15012,
                                    17181, 17182, 22310, 22312, 22314, 22316, 22318, 22410, 22412,
                                    22414, 22416, 22418, 22712, 22714, 22716, 22718, 22722, 22724,
                                    22726, 22728, 121510, 121511, 227110, 227210};

class Vl82Circuits : public PhysicsTest {
 protected:
  // The netlist as the load builds it, before the core appends the contact wire.
  static void BuildOnly() {
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    Vl82BuildCircuit();
  }
  // Ready to solve: the contact wire the core appends, the controls in position 0, two sections
  // with charged batteries (battery and charger elements as the load names them; the pantograph
  // elements are left to the cases), no contact-wire voltage.
  static void BuildForSolving() {
    BuildOnly();
    const TSectionElements sections[] = {{11, 15011, 142101}, {12, 15012, 142102}};
    ReadyForSolving(Vl82CircuitControls, sections);
  }
  static int32_t IndexOf(int32_t Id) { return Circuit.ElementIndex[Id]; }
};

