// The test locomotive: a small model standing in for one model's hooks, used by the whole runs
// (tests/app/run_fixture.h), the real-time ThreadSanitizer run, the cab's tests and the cab frame
// benchmark. It exercises every table the two threads share and every kind of clickable cab item.
// Its pictures are written at known sizes (WriteTestLocomotivePictures) so that hit boxes can be
// worked out by hand.
//
// One section with a charged battery and a pantograph; one bogie with two wheelsets on the traction
// motor element. A netlist of a source, a door interlock and a lamp, and beside them a control
// switch, a relay with a delay, a breaker, a cab lamp, an overload relay, the contact wire through
// the pantograph and the main switch to the motors and the charger, and a far circuit that a jumper
// joins. Air volumes with an electro-pneumatic valve behind a cock, the end cock first; a machine
// that heats and burns; gauges; three fault candidates.
//
// Page 1, the plan, is entered from the cab; page 2, the machine room, from the plan. The room holds
// push buttons with and without hot key, a stepping and a rotary control, the hand brake, a settable
// indicator, a door with interlock, an air valve, two terminals, a breaker of each kind, an aux
// machine, a gauge and a cock; the plan holds the running gear, the pantograph, a machine and, at its
// right, the thread run's own items. One schematic sheet with every shape kind and two overlapping
// hover areas. The view defaults, and a cab drawing that sways.
//
// The engine thread side (controls, drawing, the ready-to-run preset) reads what the stages write
// and changes the tables only through TShared fields and stage requests, as a model must.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/loco_hooks.h"

namespace test_loco {

// Page 1, the plan: 1200 x 600; page 2, the machine room: 800 x 1000; the sheet: 1200 x 900.
inline constexpr int PlanWidth = 1200, PlanHeight = 600, RoomWidth = 800, RoomHeight = 1000;
inline constexpr int SheetWidth = 1200, SheetHeight = 900;

// The room's control ids (pictures 40 x 40) and their hot keys.
inline constexpr int PushWithKey = 101, PushPlain = 102, Stepping = 103, Rotary = 104;
inline constexpr int HotKeyPush = 'B', HotKeyStep = 'K', HotKeyRotary = 'R';

// Element ids of the netlist. The source is the section's battery; the door interlock hangs on it
// and the lamp on the interlock.
inline constexpr int32_t ElementSource = 1, ElementDoor = 2, ElementLamp = 3;
inline constexpr int32_t ControlContact = 20;  // follows control 1 (closed in position 1)
inline constexpr int32_t RelayCoil = 30;       // also the valve's coil and own air volume
inline constexpr int32_t RelayContact = 40;    // closed by the coil, held 3 solves after it
inline constexpr int32_t Breaker = 45;
inline constexpr int32_t OverloadRelay = 46;
inline constexpr int32_t CabLamp = 50;
inline constexpr int32_t MainSwitch = 60;      // the section's feed element
inline constexpr int32_t Motor = 61;           // the traction motors, and the machine that burns
inline constexpr int32_t Charger = 62;
inline constexpr int32_t FarLoad = 70;         // reached only through a jumper
inline constexpr int32_t Pantograph = 80;
inline constexpr int32_t Ground = 999;

// Terminals 1 and 2 in the room, on the source's and the lamp's wires; 3 and 4 on the plan, on the
// relay contact's wire and on the far circuit.
inline constexpr int32_t TerminalNear = 3;
inline constexpr int32_t TerminalFar = 4;

// Air volumes and cocks: the wheelsets' brake cylinders (the first one's is the room's valve's
// source), the main reservoir, the pantograph's reservoir (filled while control 1 is on, so the
// pantograph stays down until then); the end cock is the room's cock.
inline constexpr int32_t WheelBrakeCylinder = 7;
inline constexpr int32_t MainReservoir = 902;
inline constexpr int32_t PantographReservoir = 903;
inline constexpr int32_t BrakeCylinder = 905;
inline constexpr int32_t EndCock = 1;
inline constexpr int32_t ValveCock = 2;

// Control 1, the switch the key script moves; its hot key.
inline constexpr int32_t ControlSwitch = 1;

// Keys the test locomotive's controls read (Windows virtual-key codes), none of them a cab key or a
// room control's hot key: the control switch on and off, the tap position up and down, the jumper
// tool (place from the near terminal, finish on the far one, remove the last), the plan, the
// electro-pneumatic valve held open.
inline constexpr uint8_t KeySwitchOn = 'S';
inline constexpr uint8_t KeySwitchOff = 'X';
inline constexpr uint8_t KeyTapUp = 'A';
inline constexpr uint8_t KeyTapDown = 'D';
inline constexpr uint8_t KeyJumperPlace = 'J';
inline constexpr uint8_t KeyJumperFinish = 'H';
inline constexpr uint8_t KeyJumperRemove = 'L';
inline constexpr uint8_t KeyPage = 'P';
inline constexpr uint8_t KeyValve = 'V';

// Writes every picture the locomotive and the core's common textures need under Root.
void WriteTestLocomotivePictures(const std::filesystem::path& Root);

// The load hook; registers everything above.
void LoadTestLocomotive();

// Puts the test locomotive's hooks in place of Slot's (whose LocomotiveType the run then uses; the
// caller keeps and restores LocoModels).
void InstallTestLocomotive(TLocoSlot Slot = slChs4);

// What the engine-thread side read, summed, so the reads are not optimised away.
double EngineReadSum();

// The room gauge's value (a global, as loaders pass).
extern float GaugeValue;

}  // namespace test_loco
