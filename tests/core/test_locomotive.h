// The test locomotive: a small model that exercises every table the two threads share, for whole
// runs (tests/core/run_fixture.h) and the real-time ThreadSanitizer run. It installs its hooks in
// place of one model's hooks (the fixture restores the table after the test).
//
// Two sections with a battery, a charger, a main switch and one pantograph each; two bogies with
// two wheelsets each (motor type 202) on the traction motor element; a netlist of a control switch,
// a relay with a delay, a lamp, a breaker, an overload relay and a far circuit that a jumper joins;
// air volumes with an electro-pneumatic valve behind a cock, the end cock first; a machine that
// heats and burns; gauges on a pressure and a bogie current; fault candidates.
//
// The engine thread side (controls, drawing, the ready-to-run preset) reads what the stages write
// and changes the tables only through TShared fields and stage requests, as a model must.
#pragma once

#include <cstdint>

#include "core/loco_hooks.h"

namespace test_loco {

// Element ids of the netlist.
inline constexpr int32_t Battery = 10;
inline constexpr int32_t ControlContact = 20;  // follows control 1 (closed in position 1)
inline constexpr int32_t RelayCoil = 30;       // also the valve's coil and own air volume
inline constexpr int32_t RelayContact = 40;    // closed by the coil, held 3 solves after it
inline constexpr int32_t Breaker = 45;
inline constexpr int32_t OverloadRelay = 46;
inline constexpr int32_t Lamp = 50;
inline constexpr int32_t MainSwitch = 60;      // the sections' feed element
inline constexpr int32_t Motor = 61;           // the traction motors, and the machine that burns
inline constexpr int32_t Charger = 62;
inline constexpr int32_t FarLoad = 70;         // reached only through a jumper
inline constexpr int32_t Pantograph = 80;
inline constexpr int32_t Ground = 999;

// Terminals: on the relay contact's wire, on the far circuit.
inline constexpr int32_t TerminalNear = 1;
inline constexpr int32_t TerminalFar = 2;

// Air volumes and cocks.
inline constexpr int32_t MainReservoir = 902;
inline constexpr int32_t BrakeCylinder = 905;
inline constexpr int32_t EndCock = 1;
inline constexpr int32_t ValveCock = 2;

// Control 1, the switch the key script moves; its hot key.
inline constexpr int32_t ControlSwitch = 1;

// Keys the test locomotive's controls read (Windows virtual-key codes): the control switch on and
// off, the tap position up and down, the jumper tool (place from the near terminal, finish on the
// far one, remove the last), the walk page.
inline constexpr uint8_t KeySwitchOn = 'S';
inline constexpr uint8_t KeySwitchOff = 'X';
inline constexpr uint8_t KeyTapUp = 'A';
inline constexpr uint8_t KeyTapDown = 'Z';
inline constexpr uint8_t KeyJumperPlace = 'J';
inline constexpr uint8_t KeyJumperFinish = 'K';
inline constexpr uint8_t KeyJumperRemove = 'L';
inline constexpr uint8_t KeyPage = 'P';

// Puts the test locomotive's hooks in place of Slot's (whose LocomotiveType the run then uses).
void InstallTestLocomotive(TLocoSlot Slot = slChs4);

// What the engine-thread side read, summed, so the reads are not optimised away.
double EngineReadSum();

}  // namespace test_loco
