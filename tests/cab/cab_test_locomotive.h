// A small locomotive for the cab tests, standing in for the ChS4's hooks: one section with a
// pantograph, the plan and one sub-page, every kind of clickable item, a three-element netlist,
// one schematic sheet with every shape kind and two overlapping hover areas, three fault
// candidates, the view defaults and a cab drawing that sways. Its pictures are written at known
// sizes (CabTestPictures) so that hit boxes can be worked out by hand.
#pragma once

#include <filesystem>
#include <string>

namespace cab_test {

// Page 1, the plan: 1200 x 600; page 2, the machine room: 800 x 1000; the sheet: 1200 x 900.
inline constexpr int PlanWidth = 1200, PlanHeight = 600, RoomWidth = 800, RoomHeight = 1000;
inline constexpr int SheetWidth = 1200, SheetHeight = 900;

// Control ids and their page-2 positions (pictures 40 x 40).
inline constexpr int PushWithKey = 101, PushPlain = 102, Stepping = 103, Rotary = 104;
inline constexpr int HotKeyPush = 'B', HotKeyStep = 'K', HotKeyRotary = 'R';

// The netlist: 1 the source (closed), 2 the door interlock (parent 1), 3 a lamp load (parent 2).
inline constexpr int ElementSource = 1, ElementDoor = 2, ElementLamp = 3;

// Writes every picture the locomotive and the core's common textures need under Root.
void WriteCabTestPictures(const std::filesystem::path& Root);

// The load hook; registers everything above.
void CabTestLoad();
// The cab drawing hook: places the cab and sways it.
void CabTestDrawCab(int32_t ViewYaw, int32_t ViewPitch);

// Puts the hooks in place of the ChS4's (the caller keeps and restores LocoModels).
void InstallCabTestLocomotive();

// The gauge's value (a global, as loaders pass).
extern float CabTestGaugeValue;

}  // namespace cab_test
